/*
 * Turns a folder that is still being written into a series of updates. A refresh first checks the
 * directory itself, rescans its names if its modification time moved, then feeds newly appended
 * bytes to the stream of each unfinished file that is due, and last compares the outcome with what
 * it reported before. files_ keeps each file ever seen with its read position, while unfinished_
 * holds the names still to be read. A name leaves unfinished_ once its stream is complete; after
 * that, scan merely verifies that file.
 */
#include "ZidedezUzar/LocalAI/RecorderFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "ZidedezUzar/LocalAI/RecorderDirectory.h"

namespace vorbel {

namespace {

// A file unmodified for this long drops out of the active list and is looked at again only after
// quietCheckInterval.
constexpr double quietAfterSeconds = 30;
constexpr std::chrono::seconds quietCheckInterval{10};

Unexpected<RecordedRequestFailure> failure(RecordedImportError error) {
  return unexpected(RecordedRequestFailure(error));
}

Unexpected<RecordedRequestFailure> cancelled() { return unexpected(RecordedRequestFailure(CancellationError{})); }

// The count is in milliseconds: 1500 becomes 1.5.
double seconds(WallTime time) { return static_cast<double>(time.time_since_epoch().count()) / 1000.0; }

}  // namespace

Expected<std::unique_ptr<RecorderFolder>, RecordedRequestFailure> RecorderFolder::open(
    const std::filesystem::path& folder, const Clock& continuousClock) {
  // O_NOFOLLOW refuses a link as the last part of the path. Files are later reached relative to
  // this descriptor, so they come from this directory even if the path is renamed.
  FileDescriptor descriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!descriptor) return failure(RecordedImportError::invalid);
  return std::unique_ptr<RecorderFolder>(new RecorderFolder(std::move(descriptor), folder, continuousClock));
}

RecorderFolder::RecorderFolder(FileDescriptor descriptor, std::filesystem::path folder, const Clock& clock)
    : descriptor_(std::move(descriptor)), folder_(std::move(folder)), clock_(clock) {}

// The path must still name the directory we hold open (not another one, not a link to it), and
// the directory must still be readable and searchable.
Expected<RecorderFolder::DirectoryTime, RecordedRequestFailure> RecorderFolder::checkFolder() const {
  struct stat held {};
  struct stat named {};
  if (fstat(descriptor_.get(), &held) != 0 || fstatat(AT_FDCWD, folder_.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
      held.st_dev != named.st_dev || held.st_ino != named.st_ino ||
      faccessat(descriptor_.get(), ".", R_OK | X_OK, AT_EACCESS) != 0) {
    return failure(RecordedImportError::invalid);
  }
  // Nanoseconds are kept so that two changes within one second still differ.
  return DirectoryTime{held.st_mtim.tv_sec, held.st_mtim.tv_nsec};
}

// Registers new names and verifies finished files; it reads no contents.
RecorderFolder::Result RecorderFolder::scan(const std::stop_token& stop) {
  std::size_t seen = 0;
  const Result listed = RecorderDirectory::listRecorderFiles(
      descriptor_.get(), stop, [&](const std::string& name) -> Result {
        ++seen;
        const auto known = files_.find(name);
        if (known == files_.end()) {
          File file;
          // Due at once, so the refresh that discovers a file also reads it.
          file.nextCheck = clock_.now();
          files_.emplace(name, std::move(file));
          unfinished_.insert(name);
          return {};
        }
        const File& file = known->second;
        // Unfinished files get their own checks in readAppended.
        if (!file.stream.isComplete()) return {};
        // A finished file must stay exactly as it was read.
        struct stat status {};
        if (fstatat(descriptor_.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            status.st_ino != file.identity || status.st_size != file.offset) {
          return failure(RecordedImportError::invalid);
        }
        return {};
      });
  if (!listed) return listed;
  // New names are added during the listing, so the two counts match unless a known name is
  // missing. With 3 known files, one deleted and one added, seen is 3 but files_ holds 4.
  if (seen < files_.size()) return failure(RecordedImportError::invalid);  // a known file disappeared
  return {};
}

// Takes in what was added since file.offset and feeds the whole lines to the stream. The identity
// is fixed on the first call; a replaced or shrunken file fails afterwards.
RecorderFolder::Result RecorderFolder::readAppended(const std::string& name, File& file, const std::stop_token& stop) {
  struct stat status {};
  if (fstatat(descriptor_.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode) ||
      (file.identity && status.st_ino != *file.identity) || status.st_size < file.offset) {
    return failure(RecordedImportError::invalid);
  }
  file.identity = status.st_ino;
  const std::int64_t newBytes = status.st_size - file.offset;
  // Compared by subtraction against what is left of the total: after 15,900,000 bytes, 100,000
  // more still fit and 100,001 do not.
  if (status.st_size > RecorderDirectory::maxFileBytes || newBytes > RecorderDirectory::maxTotalBytes - totalBytes_) {
    return failure(RecordedImportError::tooLarge);
  }
  file.modification = status.st_mtim.tv_sec;
  if (newBytes == 0) return {};

  // The name may have changed hands since the status was taken, so the opened file is checked
  // again. O_NONBLOCK keeps the open from hanging if the name has become a pipe.
  const FileDescriptor handle(openat(descriptor_.get(), name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
  struct stat opened {};
  if (!handle || fstat(handle.get(), &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_ino != *file.identity) {
    return failure(RecordedImportError::invalid);
  }
  std::string bytes(static_cast<std::size_t>(newBytes), '\0');
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = pread(handle.get(), bytes.data() + filled, bytes.size() - filled,
                              static_cast<off_t>(file.offset + static_cast<std::int64_t>(filled)));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return unexpected(RecordedRequestFailure(std::error_code(errno, std::system_category())));
    if (got == 0) break;  // the file ended earlier than its status said
    filled += static_cast<std::size_t>(got);
  }
  // The offset has not moved, so the next check tries the same bytes again.
  if (filled == 0) return {};
  bytes.resize(filled);
  totalBytes_ += static_cast<std::int64_t>(filled);
  // The offset counts bytes read, not bytes fed. From offset 100 with nothing pending, 50 new
  // bytes whose last LF is the 40th move it to 150 and leave 10 bytes pending.
  file.offset += static_cast<std::int64_t>(filled);
  file.pending += bytes;

  // Whole lines are fed where they lie; what they took is dropped from the buffer once, so a
  // large read costs time in proportion to its size.
  // Nearly every line of a long recording is a sample: room for them all is made at once.
  std::vector<RecordedRequest::Sample>& samples = file.stream.samples;
  samples.reserve(samples.size() + static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')));
  std::size_t consumed = 0;
  for (std::size_t lineEnd; (lineEnd = file.pending.find('\n', consumed)) != std::string::npos;) {
    if (stop.stop_requested()) return cancelled();
    // The view points into pending, which must therefore stay unchanged until the loop ends.
    const std::string_view line(file.pending.data() + consumed, lineEnd - consumed);
    consumed = lineEnd + 1;
    if (Result fed = file.stream.feed(line, stop); !fed) return fed;
    // Stopping here leaves whatever follows the last line in pending, where the check below finds
    // it.
    if (file.stream.isComplete()) break;
  }
  file.pending.erase(0, consumed);
  if (!file.stream.isComplete()) return {};

  // Nothing may follow the LF of the last line, not even another LF.
  if (!file.pending.empty()) return failure(RecordedImportError::invalid);
  if (const std::optional<RecordedRequest>& request = file.stream.finished) {
    // The finish is set one second early, but not before the start: 5400 ms gives a lag of 4.4 s,
    // 800 ms gives 0. For a start at 1000 s, interruptedCount then counts an unfinished request
    // begun at 1004.4 s, but not one begun at 1004.8 s.
    const double finishLag = std::max(0.0, static_cast<double>(request->completionMs) / 1000.0 - 1);
    latestFinish_ = std::max(latestFinish_, seconds(request->start) + finishLag);
    finishedChanged_ = true;
  }
  return {};
}

std::vector<RecorderFolder::Progress> RecorderFolder::activeList(double nowSeconds) const {
  std::vector<Progress> active;
  for (const std::string& name : unfinished_) {
    const File& file = files_.at(name);
    const RecordedRequestStream& stream = file.stream;
    // A stream must be under way before its start and requestMs are dereferenced below.
    if (!(nowSeconds - static_cast<double>(file.modification) < quietAfterSeconds) || !stream.isUnderWay()) continue;
    Progress progress;
    if (stream.visibleMs) progress.visibleWaitMs = *stream.visibleMs - *stream.requestMs;
    progress.completing = stream.completion.has_value();
    progress.start = *stream.start;
    active.push_back(progress);
  }
  // unfinished_ is sorted by name and the sort is stable, so equal starts keep name order and the
  // comparison with lastActive_ sees no false change.
  std::stable_sort(active.begin(), active.end(),
                   [](const Progress& a, const Progress& b) { return a.start < b.start; });
  return active;
}

// Requests still unfinished although a later-started one already completed: the recorder
// stopped writing them.
std::int64_t RecorderFolder::interruptedCount() const {
  return std::count_if(unfinished_.begin(), unfinished_.end(), [&](const std::string& name) {
    const RecordedRequestStream& stream = files_.at(name).stream;
    // Until a first request finishes, latestFinish_ lies in the distant past and nothing counts as
    // interrupted.
    return stream.isUnderWay() && seconds(*stream.start) <= latestFinish_;
  });
}

std::vector<RecordedRequest> RecorderFolder::finishedRequests() const {
  std::vector<RecordedRequest> requests;
  for (const auto& [name, file] : files_) {
    if (file.stream.finished) requests.push_back(*file.stream.finished);
  }
  return requests;
}

Expected<std::optional<RecorderFolder::Update>, RecordedRequestFailure> RecorderFolder::refresh(WallTime now,
                                                                                              std::stop_token stop) {
  const Expected<DirectoryTime, Failure> directoryTime = checkFolder();
  if (!directoryTime) return unexpected(directoryTime.error());
  // Adding, removing or renaming an entry moves a directory's time; appending to a file does not,
  // so growth alone costs no scan. The first refresh has no stored time and scans.
  if (directoryTime_ != *directoryTime) {
    if (Result scanned = scan(stop); !scanned) return unexpected(std::move(scanned).error());
    // This time was taken before the scan, so that a change made during it can still show up as a
    // new time at the next refresh.
    directoryTime_ = *directoryTime;
  }

  const double nowSeconds = seconds(now);
  for (auto name = unfinished_.begin(); name != unfinished_.end();) {
    if (stop.stop_requested()) return cancelled();
    File& file = files_.at(*name);
    if (file.nextCheck > clock_.now()) {
      ++name;
      continue;
    }
    if (Result read = readAppended(*name, file, stop); !read) return unexpected(std::move(read).error());
    if (file.stream.isComplete()) {
      name = unfinished_.erase(name);
      continue;
    }
    if (nowSeconds - static_cast<double>(file.modification) >= quietAfterSeconds) {
      // Quiet files are put off by the continuous clock, so changes to the wall time do not
      // disturb the interval.
      file.nextCheck = clock_.now() + quietCheckInterval;
    }
    ++name;
  }

  Update update;
  update.active = activeList(nowSeconds);
  const std::int64_t interrupted = interruptedCount();
  // A new comparison is needed when a request finished or the interrupted count moved. Otherwise a
  // changed active list alone is sent, without measured. lastActive_ starts out empty, so the
  // first refresh reports even an empty list.
  if (finishedChanged_ || interrupted != lastInterrupted_) {
    update.measured = RecordedComparison(finishedRequests(), true, interrupted);
  } else if (lastActive_ == update.active) {
    return std::optional<Update>();
  }
  lastInterrupted_ = interrupted;
  lastActive_ = update.active;
  finishedChanged_ = false;
  return std::optional<Update>(std::move(update));
}

}  // namespace vorbel
