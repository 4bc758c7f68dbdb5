/*
 * Resolves the host's paths from the running program's folder and the app's lock folder, trying
 * candidates in order and answering none when no regular file is found.
 */
#include "WidgetHost/HostPaths.h"

#include "Platform/Desktop/App/SingleInstance.h"

#include <system_error>

namespace vorbel::HostPaths {

namespace {

std::optional<std::filesystem::path> firstExisting(std::initializer_list<std::filesystem::path> candidates) {
  for (const std::filesystem::path& candidate : candidates) {
    std::error_code error;
    // The error_code form does not throw, so a candidate that cannot be examined counts as absent
    // and the next is tried.
    if (std::filesystem::is_regular_file(candidate, error)) return candidate;
  }
  return std::nullopt;
}

}  // namespace

std::filesystem::path programFolder() {
  std::error_code error;
  // The link names the running binary whatever the working directory; if it cannot be read, the
  // answer is an empty path.
  return std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
}

std::optional<std::filesystem::path> plugin(const std::filesystem::path& folder) {
  return firstExisting({folder / VORBEL_INSTALLED_PLUGIN, folder / ".." / "VorbelWidgets" / "VorbelWidgets.so"});
}

std::optional<std::filesystem::path> app(const std::filesystem::path& folder) {
  return firstExisting({folder / "vorbel", folder / ".." / "Vorbel" / "vorbel"});
}

std::optional<std::filesystem::path> instanceLock() {
  const auto folder = SingleInstance::defaultFolder();
  if (!folder) return std::nullopt;
  return *folder / "vorbel-widget-host.lock";
}

}  // namespace vorbel::HostPaths
