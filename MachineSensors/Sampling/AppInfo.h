#pragma once
// An app as its desktop entry describes it. On Linux an app is found through the systemd unit
// of a process's cgroup ("app-[<launcher>-]<id>-<n>.scope", "app-[<launcher>-]<id>@<n>.service",
// or a snap's "snap.<snap>.<app>-<n>.scope"); the entry "<id>.desktop" gives its name and icon.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorbel {

struct AppInfo {
  std::string bundleID;  // the desktop entry id, never empty
  std::string name;
  std::optional<std::string> icon;
  std::optional<std::string> program;  // file name of the entry's Exec program

  // The entry "<appID>.desktop" in the first folder that has it; none when missing or hidden.
  static std::optional<AppInfo> read(const std::string& appID,
                                     const std::vector<std::filesystem::path>& folders);
  // One entry's text; none without a [Desktop Entry] group.
  static std::optional<AppInfo> parse(std::string_view text, const std::string& appID);

  bool operator==(const AppInfo&) const = default;
};

// The folders holding desktop entries, most specific first: the user's data folder, the system
// data folders, and the folders flatpak and snap export into; all under `root`.
std::vector<std::filesystem::path> desktopEntryFolders(const std::filesystem::path& root,
                                                       const std::filesystem::path& home);

// Whether an id can name a desktop entry file in a folder: not empty, no "/" or NUL, not hidden.
bool isDesktopEntryID(std::string_view id);

// The systemd unit that holds a process, from /proc/PID/cgroup; none outside units.
std::optional<std::string> cgroupUnit(std::string_view cgroupText);
// The desktop entry ids a unit may name, most likely first; empty for units of no app. An id
// whose escapes decode to something no entry file can be named is left out.
std::vector<std::string> appIDCandidates(std::string_view unit);

}  // namespace vorbel
