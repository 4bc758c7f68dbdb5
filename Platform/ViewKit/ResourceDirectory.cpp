/*
 * Holds one process-wide path, empty until set, and guards each read and write of it with the same
 * mutex.
 */
#include "Platform/ViewKit/ResourceDirectory.h"

#include <mutex>

namespace vorbel {
namespace {

std::mutex& directoryMutex() {
  static std::mutex m;
  return m;
}

std::string& directory() {
  static std::string dir;
  return dir;
}

}  // namespace

void setResourceDirectory(std::string path) {
  std::lock_guard lock(directoryMutex());
  directory() = std::move(path);
}

std::string resourceDirectory() {
  std::lock_guard lock(directoryMutex());
  // Copied before the lock is released, so a later set cannot change the caller's string.
  return directory();
}

bool isPlainResourceName(const std::string& name) {
  // Finds ".." anywhere, so "a..png" is refused too.
  return !name.empty() && name.find('/') == std::string::npos && name.find("..") == std::string::npos;
}

}  // namespace vorbel
