/*
 * Makes the note shown under an app list that has fewer rows than it can hold.
 */
#include "MonitorUI/Charts/YourAppsNote.h"

#include "Platform/ViewKit/Text.h"

namespace vorbel::YourApps {

std::optional<View> noteUnder(std::size_t rows, Color color) {
  if (rows >= listLength) return std::nullopt;
  return Text(std::string(note)).font(Font::system(12)).foregroundColor(color);
}

}  // namespace vorbel::YourApps
