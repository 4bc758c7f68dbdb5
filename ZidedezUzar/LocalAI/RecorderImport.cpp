// The folder import: every recorder file read once, whole, within the recorder's limits.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "Platform/Base/FileDescriptor.h"
#include "ZidedezUzar/LocalAI/RecordedComparison.h"
#include "ZidedezUzar/LocalAI/RecorderDirectory.h"

namespace vorbel {

namespace {

using RecorderDirectory::Result;

Unexpected<RecordedRequestFailure> failure(RecordedImportError error) {
  return unexpected(RecordedRequestFailure(error));
}

// Size and modification time, to the nanosecond, stand in for comparing the bytes.
bool sameContent(const struct stat& a, const struct stat& b) {
  return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// The whole of one recorder file, its bytes taken from `budget`.
Expected<std::string, RecordedRequestFailure> readWhole(int folder, const std::string& name, std::int64_t& budget,
                                                       const std::stop_token& stop) {
  // O_NOFOLLOW refuses a link in place of a recorder file, and O_NONBLOCK keeps a pipe of that
  // name from blocking the open before the type check below.
  const FileDescriptor file(openat(folder, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
  struct stat before {};
  if (!file || fstat(file.get(), &before) != 0) return failure(RecordedImportError::invalid);
  // One oversized file is merely invalid, which load skips. Exceeding the shared budget is
  // tooLarge, which ends the import.
  if (!S_ISREG(before.st_mode) || before.st_size > RecorderDirectory::maxFileBytes) {
    return failure(RecordedImportError::invalid);
  }
  if (before.st_size > budget) return failure(RecordedImportError::tooLarge);

  std::string bytes(static_cast<std::size_t>(before.st_size), '\0');
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    if (stop.stop_requested()) return unexpected(RecordedRequestFailure(CancellationError{}));
    // Reading in chunks lets a stop request take effect between them: 150,000 bytes need at least
    // three reads, of 65,536, 65,536 and 18,928.
    const std::size_t want = std::min<std::size_t>(bytes.size() - filled, RecorderDirectory::readChunkBytes);
    const ssize_t got = read(file.get(), bytes.data() + filled, want);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return failure(RecordedImportError::invalid);  // an error, or the file ended early
    filled += static_cast<std::size_t>(got);
    // Charged as bytes arrive, so a file that is rejected later has still used up its share.
    budget -= got;
  }
  struct stat after {};
  // A file written to during the read could mix old and new content, so it is rejected.
  if (fstat(file.get(), &after) != 0 || !sameContent(before, after)) return failure(RecordedImportError::invalid);
  return bytes;
}

}  // namespace

// Reads the files one after another under a single byte budget and builds the comparison from the
// requests found. Broken files are counted, while cancellation and tooLarge end the import.
Expected<RecordedComparison, RecordedRequestFailure> RecordedComparison::load(const std::filesystem::path& folder,
                                                                             bool confirmed, std::stop_token stop) {
  if (stop.stop_requested()) return unexpected(RecordedRequestFailure(CancellationError{}));
  // The user picked this folder, so a link to a folder is followed here.
  const FileDescriptor directory(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!directory) return failure(RecordedImportError::invalid);

  std::int64_t budget = RecorderDirectory::maxTotalBytes;
  std::int64_t skipped = 0;
  std::vector<RecordedRequest> requests;
  const Result listed = RecorderDirectory::listRecorderFiles(
      directory.get(), stop, [&](const std::string& name) -> Result {
        Expected<std::string, RecordedRequestFailure> bytes = readWhole(directory.get(), name, budget, stop);
        // A read failure is passed on as the request's failure, so one place below decides about
        // both reading and parsing.
        Expected<std::optional<RecordedRequest>, RecordedRequestFailure> request =
            bytes ? RecordedRequest::read(*bytes, stop) : unexpected(std::move(bytes).error());
        if (request) {
          // A file may parse without yielding a request; it is then neither added nor counted as
          // skipped.
          if (*request) requests.push_back(std::move(**request));
          return {};
        }
        const RecordedRequestFailure& error = request.error();
        if (std::holds_alternative<CancellationError>(error) || error == RecordedRequestFailure(RecordedImportError::tooLarge)) {
          return unexpected(error);
        }
        ++skipped;  // a broken file does not stop the import
        return {};
      });
  if (!listed) return unexpected(listed.error());
  // A folder holding nothing but broken files also ends here, without reporting the skipped count.
  if (requests.empty()) return failure(RecordedImportError::noRequests);
  return RecordedComparison(std::move(requests), confirmed, skipped);
}

}  // namespace vorbel
