#pragma once
// Where a program finds the files that come with it. An installed program keeps its data in
// <prefix>/share/vorbel beside <prefix>/bin; the build tree mirrors that layout (its programs sit
// one folder below the build folder, which holds share/vorbel), so both find their files the
// same way and no build path is written into a program.
#include <filesystem>

namespace vorbel {

// The folder of the running program; empty when /proc cannot tell.
std::filesystem::path runningProgramFolder();

// The data folder that comes with a program in `programFolder`: ../share/vorbel.
std::filesystem::path programDataFolder(const std::filesystem::path& programFolder);

}  // namespace vorbel
