#pragma once
// The history and throttle tile sets of the screenshot export: the CPU and GPU throttle
// spotters, the heat ribbon and today-against-yesterday line (with first-day variants), the
// load area, mirrored network and power draw tiles with their states, and the neural engine
// tile busy and idle. Every entry builds its own made-up history (seed 7).
#include "Vorbel/Screenshots/ScreenshotEntry.h"

namespace vorbel::HistoryTileScreenshots {

const ScreenshotEntries& throttleEntries();
const ScreenshotEntries& heatHistoryEntries();
const ScreenshotEntries& loadHistoryEntries();
const ScreenshotEntries& neuralEngineEntries();

// The four sets joined in that order; built once.
const ScreenshotEntries& entries();

}  // namespace vorbel::HistoryTileScreenshots
