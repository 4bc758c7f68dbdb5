#include "MachineSensors/Sampling/ProcessSystem.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <array>
#include <ctime>

#include "MachineSensors/Sampling/Linux/KernelFile.h"
#include "MachineSensors/Sampling/Linux/KernelText.h"

namespace vorbel {

namespace fs = std::filesystem;

namespace {

// A whole small /proc file into `buffer`; the view is empty when it cannot be read.
template <std::size_t N>
std::string_view readInto(const std::string& path, std::array<char, N>& buffer) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::size_t size = 0;
  while (size < buffer.size()) {
    const ssize_t got = ::read(fd, buffer.data() + size, buffer.size() - size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    size += static_cast<std::size_t>(got);
  }
  ::close(fd);
  return std::string_view(buffer.data(), size);
}

std::uint64_t ticksToNanoseconds(std::uint64_t ticks) {
  static const std::uint64_t perSecond = [] {
    const long hz = ::sysconf(_SC_CLK_TCK);
    return hz > 0 ? static_cast<std::uint64_t>(hz) : 100;
  }();
  return ticks / perSecond * 1'000'000'000 + ticks % perSecond * 1'000'000'000 / perSecond;
}

std::uint64_t pageSize() {
  static const std::uint64_t size = [] {
    const long bytes = ::sysconf(_SC_PAGESIZE);
    return bytes > 0 ? static_cast<std::uint64_t>(bytes) : 4096;
  }();
  return size;
}

std::optional<std::string> readLink(const fs::path& path) {
  std::error_code error;
  const fs::path target = fs::read_symlink(path, error);
  if (error || target.empty()) return std::nullopt;
  std::string text = target.string();
  // A replaced executable reads "/usr/bin/foo (deleted)".
  if (text.ends_with(" (deleted)")) text.resize(text.size() - 10);
  return text;
}

fs::path homeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
  return "/";
}

}  // namespace

std::optional<ProcessCounters> parseProcessCounters(std::string_view stat, std::string_view statm,
                                                    std::string_view io) {
  // The name in parentheses may hold anything, spaces and parentheses included.
  const std::size_t close = stat.rfind(')');
  if (close == std::string_view::npos) return std::nullopt;
  stat.remove_prefix(close + 1);
  // Fields after the name, from field 3 (state): utime is the 14th, stime the 15th and
  // starttime the 22nd field of the line.
  std::optional<std::uint64_t> utime, stime, start;
  for (int field = 3; field <= 22; ++field) {
    const std::string_view word = KernelText::nextWord(stat);
    if (word.empty()) return std::nullopt;
    if (field == 14) utime = KernelText::unsignedNumber(word);
    if (field == 15) stime = KernelText::unsignedNumber(word);
    if (field == 22) start = KernelText::unsignedNumber(word);
  }
  if (!utime || !stime || !start) return std::nullopt;
  ProcessCounters counters;
  counters.cpuNanoseconds = ticksToNanoseconds(*utime + *stime);
  counters.startTime = *start;

  KernelText::nextWord(statm);  // size
  const auto resident = KernelText::unsignedNumber(KernelText::nextWord(statm));
  const auto shared = KernelText::unsignedNumber(KernelText::nextWord(statm));
  if (!resident || !shared) return std::nullopt;
  counters.physFootprint = (*resident > *shared ? *resident - *shared : 0) * pageSize();

  // Disk bytes only when the kernel lets us see them.
  counters.diskReadBytes = KernelText::keyedNumber(io, "read_bytes:").value_or(0);
  counters.diskWriteBytes = KernelText::keyedNumber(io, "write_bytes:").value_or(0);
  return counters;
}

std::optional<ProcessCounters> readProcessCounters(const fs::path& root, std::int32_t pid) {
  const std::string folder = (root / "proc" / std::to_string(pid)).string() + "/";
  std::array<char, 1024> statBuffer{}, statmBuffer{}, ioBuffer{};
  const std::string_view stat = readInto(folder + "stat", statBuffer);
  if (stat.empty()) return std::nullopt;  // ended or not ours to read
  return parseProcessCounters(stat, readInto(folder + "statm", statmBuffer),
                              readInto(folder + "io", ioBuffer));
}

ProcessSystem ProcessSystem::live(const fs::path& root) {
  ProcessSystem system;
  system.listPIDs = [root] { return ownUserPIDs(root); };
  system.owners = [root](std::int32_t pid) { return processOwner(pid, root); };
  system.counters = [root](std::int32_t pid) { return readProcessCounters(root, pid); };
  system.path = [root](std::int32_t pid) {
    return readLink(root / "proc" / std::to_string(pid) / "exe");
  };
  system.name = [root](std::int32_t pid) -> std::optional<std::string> {
    const auto text = readKernelText(root / "proc" / std::to_string(pid) / "comm");
    if (!text) return std::nullopt;
    return std::string(KernelText::trimmed(*text));
  };
  system.appInfo = [folders = desktopEntryFolders(root, homeFolder())](const std::string& id) {
    return AppInfo::read(id, folders);
  };
  system.now = [] {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000 +
           static_cast<std::uint64_t>(now.tv_nsec);
  };
  system.unit = [root](std::int32_t pid) -> std::optional<std::string> {
    const auto text = readKernelText(root / "proc" / std::to_string(pid) / "cgroup");
    return text ? cgroupUnit(*text) : std::nullopt;
  };
  return system;
}

}  // namespace vorbel
