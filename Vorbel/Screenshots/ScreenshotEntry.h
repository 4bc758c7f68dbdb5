#pragma once
// One picture of the screenshot export: the file it is written to inside the output folder,
// the scene, and the temperature unit the scene is drawn in.
#include <optional>
#include <string>
#include <vector>

#include "Platform/ViewKit/View.h"
#include "ZidedezUzar/Snapshot/TemperatureUnit.h"

namespace vorbel {

struct ScreenshotEntry {
  std::string filename;  // one path component, ".png" included
  View view;             // drawn at its ideal size: a scene that needs a size sets its own frame
  // Set for the process while this entry is drawn; absent: the current unit, which in the
  // export is Fahrenheit, since the settings are never loaded there.
  std::optional<TemperatureUnit> temperatureUnit;
};

using ScreenshotEntries = std::vector<ScreenshotEntry>;

}  // namespace vorbel
