#pragma once
// The view library's resource folder "Riveriv_AdivideZA" (its own symbol drawings and
// pictures), found once for the life of the process. A program without it is a broken
// installation and stops.
#include <filesystem>
#include <optional>
#include <vector>

namespace vorbel {

inline constexpr const char* kResourceFolderName = "Riveriv_AdivideZA";

// Where the folder is looked for, in order: the installed program's share folder
// (<program dir>/../share/vorbel), the build tree's copy made when the library was built, and
// the program's own folder.
std::vector<std::filesystem::path> resourceFolderCandidates(const std::filesystem::path& programDirectory);

// The first candidate that holds a readable folder of that name.
std::optional<std::filesystem::path> findResourceFolder(const std::vector<std::filesystem::path>& candidates);

// The folder for this process, looked up on first use (and handed to the view kit for
// "custom." symbols). Stops the program with "unable to find bundle named Riveriv_AdivideZA"
// when no candidate holds it.
const std::filesystem::path& resourceFolder();

// The same lookup over given candidates, stopping the program the same way when none holds it.
std::filesystem::path resourceFolderOrStop(const std::vector<std::filesystem::path>& candidates);

}  // namespace vorbel
