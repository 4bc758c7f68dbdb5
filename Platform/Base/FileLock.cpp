/*
 * Opens a file or folder and takes an exclusive flock on the descriptor, which the returned
 * FileLock then owns, so the lock lasts until that descriptor is closed.
 */
#include "Platform/Base/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

namespace vorbel {

FileLock FileLock::tryAcquire(const std::filesystem::path& lockFile, std::error_code& error,
                              mode_t mode) {
  int fd;
  do {
    fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return lockOpened(fd, lockFile, error, LOCK_EX | LOCK_NB);
}

int FileLock::openFolder(const std::filesystem::path& folder) {
  int fd;
  do {
    // Folders cannot be opened for writing, and flock needs no write access.
    fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

FileLock FileLock::tryAcquireFolder(const std::filesystem::path& folder, std::error_code& error) {
  return lockOpened(openFolder(folder), folder, error, LOCK_EX | LOCK_NB);
}

FileLock FileLock::acquireFolder(const std::filesystem::path& folder, std::error_code& error) {
  return lockOpened(openFolder(folder), folder, error, LOCK_EX);
}

FileLock FileLock::lockOpened(int fd, const std::filesystem::path& path, std::error_code& error,
                              int operation) {
  // Checked before any other system call, while errno still holds the reason open failed.
  if (fd < 0) {
    error = {errno, std::system_category()};
    return {};
  }
  // Owned from here on, so the failure return below closes the descriptor, after errno has been
  // read.
  FileDescriptor owned(fd);
  int result;
  // A signal can interrupt a waiting flock; without the retry, acquireFolder would fail with EINTR
  // instead of waiting on.
  do {
    result = ::flock(owned.get(), operation);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    error = {errno, std::system_category()};
    return {};
  }
  error.clear();
  return FileLock(std::move(owned), path);
}

bool FileLock::isHeldElsewhere(const std::error_code& error) {
  return error == std::errc::operation_would_block;
}

void FileLock::release() {
  fd_.reset();
  path_.clear();
}

}  // namespace vorbel
