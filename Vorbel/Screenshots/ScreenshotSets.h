#pragma once
// The screenshot sets in the order the export writes them. A set is a function that builds its
// entries once, on first use, on the main thread; a new set joins by taking its place in the
// list. A later entry with the file name of an earlier one overwrites that picture.
#include <vector>

#include "Vorbel/Screenshots/ScreenshotEntry.h"

namespace vorbel {

using ScreenshotSet = const ScreenshotEntries& (*)();

const std::vector<ScreenshotSet>& screenshotSets();

// Every set's entries joined in order; built once, on first use.
const ScreenshotEntries& allScreenshotEntries();

}  // namespace vorbel
