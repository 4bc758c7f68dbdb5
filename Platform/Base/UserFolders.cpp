/*
 * Finds per-user folders by trying the environment first and the password database last, passing
 * over each candidate that is not absolute.
 */
#include "Platform/Base/UserFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace vorbel {
namespace {

std::optional<std::filesystem::path> absolute(const char* path) {
  if (!path || path[0] != '/') return std::nullopt;
  return std::filesystem::path(path);
}

std::optional<std::filesystem::path> accountHomeFolder() {
  const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf answers -1 when it has no limit to give, so 4096 bytes is the least used.
  std::vector<char> buffer(static_cast<std::size_t>(std::max(size, 4096L)));
  passwd entry{};
  passwd* result = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result) != 0 || !result) return std::nullopt;
  // `pw_dir` points into `buffer`, so the path has to be built before this returns.
  return absolute(result->pw_dir);
}

}  // namespace

std::optional<std::filesystem::path> userHomeFolder() {
  if (auto home = absolute(std::getenv("HOME"))) return home;
  return accountHomeFolder();
}

std::optional<std::filesystem::path> xdgBaseFolder(const char* variable, const std::filesystem::path& inHome) {
  if (auto base = absolute(std::getenv(variable))) return base;
  if (auto home = userHomeFolder()) return *home / inHome;
  return std::nullopt;
}

}  // namespace vorbel
