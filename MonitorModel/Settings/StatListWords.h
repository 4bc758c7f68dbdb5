#pragma once
// The fixed texts of the stat list editor and of the reset and undo buttons beside lists.
#include <string>
#include <string_view>

namespace vorbel::StatListWords {

inline constexpr std::string_view shown = "Shown";
inline constexpr std::string_view notShown = "Not shown";
inline constexpr std::string_view shownHelp = "Drag to reorder. The arrows do the same.";
inline constexpr std::string_view notShownHelp = "Add puts a stat at the end.";
inline constexpr std::string_view reset = "Reset to Default";
inline constexpr std::string_view undo = "Undo";
inline constexpr std::string_view nothingToReset = "Nothing to reset";
inline constexpr std::string_view moveUp = "Move up";
inline constexpr std::string_view moveDown = "Move down";

inline std::string remove(std::string_view name) { return "Remove " + std::string(name); }
inline std::string add(std::string_view name) { return "Add " + std::string(name); }

}  // namespace vorbel::StatListWords
