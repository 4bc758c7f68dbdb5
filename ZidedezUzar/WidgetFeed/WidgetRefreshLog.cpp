/*
 * Appends one line per widget request to a text log shared between processes, and renders the feed
 * file and that log as a plain report. An append opens and locks the log, writes its line, and
 * rewrites the file under the same lock once it has grown too large. Because a trim puts a new
 * file at the path, a lock may turn out to belong to a file no longer there, so the path is
 * checked again after each lock is obtained. The report works only on the values passed in and
 * reads no file itself.
 */
#include "ZidedezUzar/WidgetFeed/WidgetRefreshLog.h"

#include "Platform/Base/AtomicFile.h"
#include "Platform/Base/DateText.h"
#include "Platform/Base/FileDescriptor.h"
#include "Platform/Base/SafeFiles.h"
#include "ZidedezUzar/WidgetFeed/WidgetReloadPolicy.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <sstream>
#include <vector>

namespace vorbel {
namespace {

// Has to be called right after the failing call, before another one overwrites errno.
std::error_code lastError() { return {errno, std::generic_category()}; }

// "a\n\nb" gives "a" and "b": the second newline is found at its own start position, so that empty
// piece is dropped. A last line without a newline is kept, because a failed find is cut back to
// the text's size.
std::vector<std::string> nonEmptyLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    if (end > start) lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The whole content of an open file.
std::optional<std::string> readAll(int fd) {
  // The append has left the file position at the end, so reading must start by going back to the
  // beginning.
  if (::lseek(fd, 0, SEEK_SET) < 0) return std::nullopt;
  std::string text;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return text;
    text.append(buffer, static_cast<std::size_t>(n));
  }
}

// Whether `fd` is still the file at `path`: a trim may have put another file in its place.
bool isFileAt(int fd, const std::filesystem::path& path) {
  struct stat open {}, named {};
  // Device and inode together identify a file. If nothing is at the path any more, stat fails and
  // the answer is false, so openLocked goes round again and creates the file.
  return ::fstat(fd, &open) == 0 && ::stat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

// The log opened for appending and locked, so that an append and a trim never overlap, also
// across processes. A file that a trim replaced while this one waited for its lock is opened
// again: a line written into the replaced one would be lost.
FileDescriptor openLocked(const std::filesystem::path& path, std::error_code& error) {
  for (;;) {
    FileDescriptor fd(::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
    if (!fd) {
      error = lastError();
      return {};
    }
    // Each call opens the file for itself, so the lock also excludes other threads of this
    // process. A wait interrupted by a signal is simply resumed.
    while (::flock(fd.get(), LOCK_EX) != 0) {
      if (errno != EINTR) {
        error = lastError();
        return {};
      }
    }
    if (isFileAt(fd.get(), path)) return fd;
  }
}

std::string heatWord(HeatLevel level) {
  switch (level) {
    case HeatLevel::calm: return "calm";
    case HeatLevel::warm: return "warm";
    case HeatLevel::hot: return "hot";
  }
  return "";
}

}  // namespace

std::string isoTime(WallTime at, const std::string& timeZone) {
  return formatDateWithPattern(at, "yyyy-MM-dd'T'HH:mm:ssxxx", "en_US_POSIX", timeZone);
}

std::string WidgetRefreshLog::line(WidgetRefreshCall call, const std::string& kind, const std::string& family, double width,
                                   double height, WallTime at) const {
  // Rounds down before the epoch as well: half a second before it gives -1, where a plain cast
  // would give 0.
  const auto seconds = std::chrono::floor<std::chrono::seconds>(at.time_since_epoch()).count();
  std::ostringstream out;
  out << seconds << ' ' << isoTime(at, timeZone) << ' ' << rawValue(call) << ' ' << kind << ' ' << family << ' '
      << std::llround(width) << 'x' << std::llround(height) << '\n';
  return out.str();
}

std::error_code WidgetRefreshLog::append(WidgetRefreshCall call, const std::string& kind, const std::string& family,
                                         double width, double height, WallTime at) const {
  // Checked before the file is touched, because llround has no defined result for NaN or infinity.
  // line() does not check, so its direct callers must pass finite sizes.
  if (!std::isfinite(width) || !std::isfinite(height)) return std::make_error_code(std::errc::invalid_argument);
  if (std::error_code error = createFolders(url.parent_path(), 0700)) return error;
  std::error_code error;
  const FileDescriptor fd = openLocked(url, error);
  if (!fd) return error;
  const std::string text = line(call, kind, family, width, height, at);
  // The line goes out in one call; a partial write is returned as an I/O error and not continued.
  const ssize_t written = ::write(fd.get(), text.data(), text.size());
  if (written != static_cast<ssize_t>(text.size())) return written < 0 ? lastError() : std::make_error_code(std::errc::io_error);
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return lastError();
  if (static_cast<std::uintmax_t>(info.st_size) <= trimAboveBytes) return {};
  const std::optional<std::string> whole = readAll(fd.get());
  if (!whole) return lastError();
  const std::vector<std::string> lines = nonEmptyLines(*whole);
  std::string kept;
  // The subtraction is made only when there are more lines than the maximum, since the unsigned
  // difference would otherwise wrap around.
  for (std::size_t i = lines.size() > maxLines ? lines.size() - maxLines : 0; i < lines.size(); ++i) kept += lines[i] + '\n';
  // Replaced while the lock is held: an appender waiting for it finds the new file in place
  // once it has the lock, and appends there.
  return AtomicFile(url, 0644).replaceContent(kept);
}

namespace WidgetFeedReport {

std::string text(const std::optional<SharedSnapshotFile>& file, const std::filesystem::path& fileURL,
                 const std::optional<std::string>& log, const std::filesystem::path& logURL, WallTime now,
                 const std::string& timeZone) {
  std::vector<std::string> lines{"shared file: " + fileURL.string()};
  if (!file) {
    lines.push_back("written: never (missing or unreadable), widgets show waiting");
  } else {
    const double age = std::chrono::duration<double>(now - file->writtenAt).count();
    // A write time in the future gives a negative age, and the absolute value makes one too far
    // ahead count as old as well. An age of exactly maxAge is already old.
    const bool fresh = std::abs(age) < static_cast<double>(SharedSnapshotFile::maxAge.count());
    lines.push_back("written: " + isoTime(file->writtenAt, timeZone) + " (" + std::to_string(std::llround(age)) + " s ago, " +
                    (fresh ? "fresh" : "old, widgets show offline") + ")");
    // Built without an earlier key, so the heat words show the raw levels, not ones held up by the
    // margin. Machines that are not live have no heat in the key and get no word.
    const WidgetReloadKey key = WidgetReloadKey::make(*file, std::nullopt, {});
    for (const SharedMachine& m : file->machines) {
      std::string row = "  " + m.info.name + " " + std::string(rawValue(m.status));
      const auto found = key.machines.find(m.info.id);
      if (found != key.machines.end() && found->second.heat) row += " " + heatWord(*found->second.heat);
      lines.push_back(row);
    }
  }
  // A missing log is reported like an empty one, as 0 calls.
  const std::vector<std::string> logLines = log ? nonEmptyLines(*log) : std::vector<std::string>{};
  lines.push_back("refresh log: " + logURL.string() + " (" + std::to_string(logLines.size()) + " calls)");
  lines.insert(lines.end(), logLines.begin(), logLines.end());
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? "\n" : "") + lines[i];
  return out;
}

}  // namespace WidgetFeedReport

}  // namespace vorbel
