#pragma once
// An exclusive, non-blocking lock on a lock file (e.g. "history-this-mac.lock" beside the
// file it guards), held while the object lives. flock(2) locks belong to an open file
// description, so a second FileLock on the same path is refused even within this process.
#include "Platform/Base/FileDescriptor.h"

#include <sys/types.h>

#include <filesystem>
#include <system_error>

namespace vorbel {

class FileLock {
 public:
  FileLock() = default;  // holds nothing

  // Opens (creating with `mode` if missing; O_NOFOLLOW, so a symbolic link is refused with
  // ELOOP) and locks `lockFile` without waiting. On failure returns a lock that holds
  // nothing and sets `error`; isHeldElsewhere(error) tells "someone else has it" apart.
  static FileLock tryAcquire(const std::filesystem::path& lockFile, std::error_code& error,
                             mode_t mode = 0644);

  // The same lock taken on an existing folder itself, so that nothing is created in it: for
  // work that replaces files in that folder. A second lock on the folder is refused alike.
  static FileLock tryAcquireFolder(const std::filesystem::path& folder, std::error_code& error);

  // The same folder lock, waiting until the holder lets go: for short edits that every program
  // makes under it, which must not fail because another is at it.
  static FileLock acquireFolder(const std::filesystem::path& folder, std::error_code& error);

  // True when `error` from tryAcquire means another holder has the lock (EWOULDBLOCK).
  static bool isHeldElsewhere(const std::error_code& error);

  bool held() const { return fd_.valid(); }
  const std::filesystem::path& path() const { return path_; }

  // Gives the lock up early; the lock file itself stays (removing it would race a new holder).
  void release();

 private:
  FileLock(FileDescriptor fd, std::filesystem::path path)
      : fd_(std::move(fd)), path_(std::move(path)) {}
  // Locks what `fd` (from open(2), negative on failure) names; `operation` says whether it waits.
  static FileLock lockOpened(int fd, const std::filesystem::path& path, std::error_code& error,
                             int operation);
  static int openFolder(const std::filesystem::path& folder);

  FileDescriptor fd_;  // closing it releases the lock
  std::filesystem::path path_;
};

}  // namespace vorbel
