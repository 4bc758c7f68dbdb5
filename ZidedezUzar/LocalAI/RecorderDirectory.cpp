/*
 * Walks a recorder folder given as an open descriptor and hands the name of each recorder file to
 * a callback, in whatever order the system lists them. Limits on entries and files are checked
 * during the walk, so the callback may already have run for earlier names when the listing fails.
 */
#include "ZidedezUzar/LocalAI/RecorderDirectory.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace vorbel::RecorderDirectory {

namespace {

Unexpected<RecordedRequestFailure> failure(RecordedImportError error) {
  return unexpected(RecordedRequestFailure(error));
}

struct DirectoryCloser {
  void operator()(DIR* directory) const { closedir(directory); }
};

}  // namespace

// The ending is matched with letter case, and hidden names are left out, including a file called
// just ".jsonl".
bool isRecorderFileName(std::string_view name) { return !name.starts_with('.') && name.ends_with(".jsonl"); }

Result listRecorderFiles(int folder, const std::stop_token& stop, const std::function<Result(const std::string&)>& each) {
  // A listing of its own: reading through `folder` itself would move its shared position.
  const int listingDescriptor = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listingDescriptor < 0) return failure(RecordedImportError::invalid);
  const std::unique_ptr<DIR, DirectoryCloser> directory(fdopendir(listingDescriptor));
  if (!directory) {
    // `fdopendir` takes over the descriptor only when it succeeds, so here it must be closed by
    // hand. Otherwise `closedir` closes it.
    close(listingDescriptor);
    return failure(RecordedImportError::invalid);
  }
  std::int64_t entries = 0;
  std::int64_t files = 0;
  for (;;) {
    if (stop.stop_requested()) return unexpected(RecordedRequestFailure(CancellationError{}));
    // `readdir` returns null both at the end and on an error. Only errno tells them apart, so it
    // is cleared before each call and tested after the loop.
    errno = 0;
    const dirent* entry = readdir(directory.get());
    if (entry == nullptr) break;
    const std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    // Counts other files too, which bounds the walk even in a folder with few recordings.
    if (++entries > maxEntries) return failure(RecordedImportError::tooLarge);
    if (!isRecorderFileName(name)) continue;
    if (files == maxFiles) return failure(RecordedImportError::tooLarge);
    ++files;
    // The first failure of the callback ends the walk and is returned unchanged.
    if (Result handled = each(std::string(name)); !handled) return handled;
  }
  if (errno != 0) return failure(RecordedImportError::invalid);
  return {};
}

}  // namespace vorbel::RecorderDirectory
