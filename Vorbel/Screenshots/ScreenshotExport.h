#pragma once
// The "-exportScreenshots <folder>" mode: every scene of the screenshot sets drawn, offscreen
// and before any window exists, in one fixed environment (dark, en_US, the made-up history's
// calendar and time zone) at two pixels per point, and written as PNG files into the folder.
// The same build always writes the same bytes. Main thread only.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/ViewKit/Environment.h"
#include "Vorbel/Screenshots/ScreenshotEntry.h"
#include "Vorbel/Screenshots/ScreenshotSets.h"

namespace vorbel {

inline constexpr double kScreenshotScale = 2;

// The environment every scene is drawn in.
EnvironmentValues screenshotEnvironment();

// Looks for "-exportScreenshots" among the launch arguments (program path first). None: the
// flag is absent and start-up goes on. Otherwise the export ran into the folder that follows
// the flag: 0 when every picture was written, 1 when one failed, 2 when no folder follows.
// "wrote" lines go to `output`, problems to `error`. Makes the offscreen platform's
// application object when the process has none yet. `entries` is asked for the pictures only
// once the folder is known.
std::optional<std::int32_t> exportScreenshotsIfRequested(const std::vector<std::string>& arguments,
                                                         std::ostream& output, std::ostream& error,
                                                         ScreenshotSet entries = allScreenshotEntries);

// Creates the folder (and its parents) and writes one PNG per entry, in order; a failed entry
// does not stop the others. True when every entry was written.
bool exportScreenshots(const ScreenshotEntries& entries, const std::filesystem::path& folder, std::ostream& output,
                       std::ostream& error);

// Draws one entry in its temperature unit and writes it to `location`; the error text when
// that failed. The process's temperature unit is the same afterwards as before.
std::optional<std::string> renderScreenshot(const ScreenshotEntry& entry, const std::filesystem::path& location);

// "screenshots: <problem>" as one line.
void printScreenshotProblem(std::ostream& error, std::string_view problem);

}  // namespace vorbel
