#pragma once
// The CPU and core tile sets of the screenshot export: the CPU section's four tiles in their
// documented states (a steady sample with round numbers, measuring, one kind of core, three
// kinds) in the card frame, and the core timeline and per-core lines (plain, with gaps, three
// kinds) in the wide frame. Every history is made up from seed 7; nothing is sampled.
#include "MockSource/MockHistory.h"
#include "Vorbel/Screenshots/ScreenshotEntry.h"

namespace vorbel::CoreTileScreenshots {

// The adjustments that shape the scenes' histories.
std::optional<MetricsSnapshot> sampleReadings(MetricsSnapshot snapshot);
std::optional<MetricsSnapshot> measuring(MetricsSnapshot snapshot);
std::optional<MetricsSnapshot> gaps(MetricsSnapshot snapshot);
std::optional<MetricsSnapshot> threeKinds(MetricsSnapshot snapshot);

// The machine with super, performance and efficiency cores, and an entry on a chip of one kind.
const MockHistory& threeKindsHistory();
const MachineEntry& threeKindsEntry();
MachineEntry oneKindEntry(const MachineEntry& entry);

// The CPU-section set then the core-tile set, in order, built once.
const ScreenshotEntries& cpuSectionEntries();
const ScreenshotEntries& coreTileEntries();
const ScreenshotEntries& entries();

}  // namespace vorbel::CoreTileScreenshots
