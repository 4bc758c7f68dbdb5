#pragma once
// Where the host finds the plug-in and the app: fixed places relative to its own program, the
// installed layout first (bin/ beside lib/vorbel/plugins/), then the build tree's.
#include <filesystem>
#include <optional>

namespace vorbel::HostPaths {

std::filesystem::path programFolder();
std::optional<std::filesystem::path> plugin(const std::filesystem::path& programFolder);
std::optional<std::filesystem::path> app(const std::filesystem::path& programFolder);

}  // namespace vorbel::HostPaths
