#pragma once
// Where the user's own files go. Each folder is absolute or absent: a relative one would put
// settings and data into whatever folder the program was started from.
#include <filesystem>
#include <optional>

namespace vorbel {

// $HOME when it is an absolute path, else the home the password database gives this user;
// none when neither is absolute.
std::optional<std::filesystem::path> userHomeFolder();

// An XDG base folder: the variable's value when it is an absolute path, else `inHome` inside
// userHomeFolder(); none without either. ("XDG_CONFIG_HOME", ".config") gives the config home.
std::optional<std::filesystem::path> xdgBaseFolder(const char* variable, const std::filesystem::path& inHome);

}  // namespace vorbel
