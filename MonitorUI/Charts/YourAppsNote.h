#pragma once
// The top-app lists read only the user's own processes (other users' and the system's need
// root), so an empty list, and one with room to spare, says whose apps it lists: the disk or the
// GPU may be busy for someone else.
#include <cstddef>
#include <optional>
#include <string_view>

#include "Platform/ViewKit/View.h"

namespace vorbel::YourApps {

// The rows a top-app list has room for.
inline constexpr std::size_t listLength = 5;
inline constexpr std::string_view note = "Only your apps are listed.";

// The note under a list of `rows` rows, in `color`; none under a full list.
std::optional<View> noteUnder(std::size_t rows, Color color);

}  // namespace vorbel::YourApps
