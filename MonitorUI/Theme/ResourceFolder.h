#pragma once
// The view library's resource folder "Riveriv_AdivideZA" (its own symbol drawings and
// pictures), found once for the life of the process. A program without it is a broken
// installation: it says where it looked and ends with status 1.
#include <filesystem>
#include <optional>
#include <vector>

namespace vorbel {

inline constexpr const char* kResourceFolderName = "Riveriv_AdivideZA";

// Where the folder is looked for, in order: the program's data folder (<program dir>/../share/vorbel,
// installed or the build tree's copy) and the program's own folder.
std::vector<std::filesystem::path> resourceFolderCandidates(const std::filesystem::path& programDirectory);

// The first candidate that holds a readable folder of that name.
std::optional<std::filesystem::path> findResourceFolder(const std::vector<std::filesystem::path>& candidates);

// The folder for this process, looked up on first use (and handed to the view kit for
// "custom." symbols). Ends the program when no candidate holds it.
const std::filesystem::path& resourceFolder();

// The same lookup over given candidates. When none holds it: a message on standard error and
// in the log naming every folder looked in, then exit status 1.
std::filesystem::path resourceFolderOrStop(const std::vector<std::filesystem::path>& candidates);

}  // namespace vorbel
