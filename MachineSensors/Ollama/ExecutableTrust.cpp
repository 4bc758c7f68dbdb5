/*
 * Checks a program file and then each folder above it, up to the root, against the same ownership
 * and mode rule, stopping at the first that fails.
 */
#include "MachineSensors/Ollama/ExecutableTrust.h"

#include <sys/stat.h>

namespace vorbel {

namespace {

bool ownedSafely(const struct stat& info, std::uint32_t userID) {
  // Mode 0755 passes and 0775 fails on the group write bit. The sticky bit makes no difference, so
  // a folder like /tmp with mode 1777 fails too.
  return (info.st_uid == 0 || info.st_uid == userID) && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

bool isTrustedExecutable(const std::filesystem::path& path, std::uint32_t userID) {
  if (!path.is_absolute()) return false;
  std::error_code error;
  const std::filesystem::path resolved = std::filesystem::canonical(path, error);
  if (error) return false;
  struct stat info {};
  if (::lstat(resolved.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || (info.st_mode & S_IXUSR) == 0 ||
      !ownedSafely(info, userID)) {
    return false;
  }
  for (std::filesystem::path folder = resolved.parent_path();; folder = folder.parent_path()) {
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || !ownedSafely(info, userID)) {
      return false;
    }
    if (folder == folder.root_path()) return true;
  }
}

}  // namespace vorbel
