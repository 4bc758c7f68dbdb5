/*
 * Adds up, from a process's smaps text, the resident bytes of its model files and of its memory
 * shared with the GPU. The live walk passes blocks to the parser, which joins lines split between
 * blocks and reads them one at a time. A heading line chooses the total that the Rss lines after
 * it add to, so the text must arrive in order. Finishing comes last: it reads a final line that
 * has no newline and drops files with nothing resident.
 */
#include "MachineSensors/Runners/Linux/Smaps.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

#include "MachineSensors/LocalServers/PrintableText.h"
#include "MachineSensors/Sampling/Linux/KernelText.h"
#include "Platform/Base/FileDescriptor.h"
#include "Platform/Base/SafeFiles.h"

namespace vorbel {

namespace {

// No line of the file is anywhere near this long (a path is at most 4096 bytes).
constexpr std::size_t kMaxLineBytes = 64 * 1024;
constexpr std::size_t kMaxNameCharacters = 255;

// The whole text must be digits: "1f" gives 31, while "1fz" and an empty text give nothing.
// from_chars stops quietly at the first other character, hence the test of the end.
std::optional<std::uint64_t> hexNumber(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// "fd:01": major and minor number in hexadecimal.
std::optional<std::uint64_t> deviceNumber(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const auto major = hexNumber(text.substr(0, colon));
  const auto minor = hexNumber(text.substr(colon + 1));
  if (!major || !minor || *major > UINT32_MAX || *minor > UINT32_MAX) return std::nullopt;
  // "fd:01" becomes 0xfd00000001. The limits above keep the two halves from overlapping, so
  // different devices never share a number.
  return *major << 32 | *minor;
}

// A sum that would wrap round to a small number stays at the maximum instead.
void addSaturating(std::uint64_t& total, std::uint64_t more) {
  if (__builtin_add_overflow(total, more, &total)) total = UINT64_MAX;
}

}  // namespace

bool isGPUSharedMapping(std::string_view path) {
  // "/dev/nvidia" has no closing slash, so it also covers names such as /dev/nvidia0 and
  // /dev/nvidiactl.
  return path.starts_with("/dev/dri/") || path.starts_with("/dev/nvidia") || path == "/dev/kfd" ||
         path.starts_with("/dmabuf:") || path.starts_with("anon_inode:dmabuf");
}

bool SmapsParser::line(std::string_view text) {
  std::string_view rest = text;
  const std::string_view first = KernelText::nextWord(rest);
  if (first.empty()) return true;
  if (first.back() == ':') {  // a field of the current region
    if (first != "Rss:" || (!file_ && !gpu_)) return true;
    const auto kilobytes = KernelText::unsignedNumber(KernelText::nextWord(rest));
    // The upper bound keeps the multiplication by 1024 from overflowing; a line that fails here is
    // skipped and the walk goes on.
    if (!kilobytes || KernelText::nextWord(rest) != "kB" || *kilobytes > UINT64_MAX / 1024) return true;
    addSaturating(file_ ? reading_.files[*file_].residentBytes : reading_.gpuBytes, *kilobytes * 1024);
    return true;
  }
  // The heading of the next region: "start-end perms offset device inode [path]".
  if (first.find('-') == std::string_view::npos) return true;
  // Tested before counting, so the last permitted region keeps all its fields: with a limit of 2,
  // the third heading stops the walk.
  if (regions_ == maxRegions_) return false;
  ++regions_;
  // Cleared before the path is judged, or the Rss of an uninteresting region would be added to the
  // region before it.
  file_.reset();
  gpu_ = false;
  KernelText::nextWord(rest);  // permissions
  KernelText::nextWord(rest);  // offset
  const auto device = deviceNumber(KernelText::nextWord(rest));
  const auto inode = KernelText::unsignedNumber(KernelText::nextWord(rest));
  const std::string_view path = withoutDeletedMark(KernelText::trimmed(rest));
  if (isGPUSharedMapping(path)) {
    gpu_ = true;
  } else if (device && inode && *inode != 0 && path.starts_with('/')) {
    if (const auto name = modelFileName(path)) {
      file_ = MappedFileID{*device, *inode};
      // Regions with the same device and inode share one entry, so a file mapped in three pieces
      // gets the sum of all three. The first name that isn't empty stays.
      auto& file = reading_.files[*file_];
      if (file.name.empty()) file.name = printablePart(*name, kMaxNameCharacters);
    }
  }
  return true;
}

bool SmapsParser::feed(std::string_view text) {
  if (full_) return false;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) {
      if (pending_.size() + text.size() > kMaxLineBytes) pending_.clear();  // a broken line, dropped
      pending_.append(text);
      return true;
    }
    bool more = true;
    // A line that lies whole within the piece is read in place; only one split between pieces is
    // copied.
    if (pending_.empty()) {
      more = line(text.substr(0, end));
    } else {
      pending_.append(text.substr(0, end));
      more = line(pending_);
      pending_.clear();
    }
    text.remove_prefix(end + 1);
    if (!more) {
      full_ = true;
      return false;
    }
  }
  return true;
}

std::optional<RegionReading> SmapsParser::finish() {
  if (!pending_.empty() && !full_) line(pending_);
  pending_.clear();
  if (regions_ == 0) return std::nullopt;
  // A model file counts only with pages in memory.
  std::erase_if(reading_.files, [](const auto& entry) { return entry.second.residentBytes == 0; });
  return reading_;
}

std::optional<RegionReading> parseSmaps(std::string_view text, std::size_t maxRegions) {
  SmapsParser parser(maxRegions);
  // The result can be ignored: at the limit, the regions already read still count.
  parser.feed(text);
  return parser.finish();
}

std::optional<RegionReading> readMappedRegions(std::int32_t pid, const std::filesystem::path& root) {
  if (pid <= 0) return std::nullopt;
  const std::filesystem::path path = root / "proc" / std::to_string(pid) / "smaps";
  const auto refused = [](int error) { return error == EACCES || error == EPERM; };
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return refused(errno) ? std::optional(RegionReading{.denied = true}) : std::nullopt;
  SmapsParser parser;
  std::string buffer(64 * 1024, '\0');
  bool readAny = false;
  while (true) {
    const ssize_t got = ::read(fd.get(), buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // A refusal is reported as denied only while no block has been read; after that, the partial
      // walk is returned.
      if (!readAny && refused(errno)) return RegionReading{.denied = true};
      break;  // what was read so far stands
    }
    if (got == 0 || !parser.feed(std::string_view(buffer.data(), static_cast<std::size_t>(got)))) break;
    readAny = true;
  }
  return parser.finish();
}

}  // namespace vorbel
