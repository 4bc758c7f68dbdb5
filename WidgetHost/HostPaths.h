#pragma once
// Where the host finds the plug-in and the app: fixed places relative to its own program, the
// installed layout first (bin/ beside lib/vorbel/plugins/), then the build tree's. And where it
// keeps the lock that lets one host run per user.
#include <filesystem>
#include <optional>

namespace vorbel::HostPaths {

std::filesystem::path programFolder();
std::optional<std::filesystem::path> plugin(const std::filesystem::path& programFolder);
std::optional<std::filesystem::path> app(const std::filesystem::path& programFolder);
// "vorbel-widget-host.lock" in the folder the app keeps its own single-instance lock in, which
// no other user can enter: a lock they made could keep the host from ever starting. None
// without such a folder.
std::optional<std::filesystem::path> instanceLock();

}  // namespace vorbel::HostPaths
