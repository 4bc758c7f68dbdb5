#pragma once
// The floating-panel set of the screenshot export: the panel in its four built-in layouts and
// seven layouts made for the pictures, at its smallest and largest size, as a column, filtered
// to hot cells, with each panel warning, with the local runners' states, with the Ollama part
// loaded, split, empty and off, and under heat and power conditions; six scenes also in
// Celsius. Every scene is made up (seed 7); nothing is sampled.
#include "Vorbel/Screenshots/FloatingPanelSheets.h"
#include "Vorbel/Screenshots/ScreenshotEntry.h"

namespace vorbel::FloatingPanelScreenshots {

// The layouts made for the pictures.
const FloatingPanelLayout& hotOnlyLayout();
const FloatingPanelLayout& generalHotOnlyLayout();
const FloatingPanelLayout& warningRowLayout();
const FloatingPanelLayout& everythingLayout();
const FloatingPanelLayout& ollamaLayout();
const FloatingPanelLayout& runnerRowLayout();
const FloatingPanelLayout& heatAndPowerLayout();

// A panel sheet of the scene in the layout, with the warning the first row raises (judged
// without swap writing or a disk forecast).
FloatingPanelSheet panelSheet(const FloatingPanelLayout& layout, const Scene& scene);

// The twenty-nine entries, in order, built once.
const ScreenshotEntries& entries();

}  // namespace vorbel::FloatingPanelScreenshots
