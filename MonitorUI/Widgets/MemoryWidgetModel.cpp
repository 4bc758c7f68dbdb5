/*
 * Adds to the shared memory pressure stat what the gauge, breakdown and swap row need. It reads
 * one live snapshot and hands its memory and swap figures to the models of the matching tiles,
 * then copies their results. Without a live snapshot those models are given empty input.
 */
#include "MonitorUI/Widgets/MemoryWidgetModel.h"

#include "MonitorUI/MemoryTiles/Tile21Reading.h"
#include "MonitorUI/MemoryTiles/Tile23Swap.h"
#include "ZidedezUzar/Snapshot/StatFormat.h"

#include <algorithm>

namespace vorbel {

MemoryWidgetModel::MemoryWidgetModel(const MachineCardModel& card,
                                     const std::optional<std::vector<std::optional<double>>>& lastHour)
    : stat(WidgetStat::memoryPressure, card, lastHour) {
  const MetricsSnapshot* snapshot = liveSnapshot(card);
  std::optional<MemoryStats> memory = snapshot ? snapshot->memory : std::nullopt;
  std::optional<SwapStats> swapStats = snapshot ? snapshot->swap : std::nullopt;
  if (memory) {
    // The gauge needs a fraction, so an unusable pressure leaves it empty and a value such as 1.2
    // is held at 1.
    if (auto p = saneWidgetNumber(memory->pressure)) pressure = std::clamp(*p, 0.0, 1.0);
    std::string used = Tile21Reading::usedTextFor(memory->usedBytes, memory->totalBytes);
    if (used != StatFormat::missing) usedText = std::move(used);
  }
  Tile22MemoryBreakdownModel breakdown(memory);
  total = breakdown.total;
  parts = breakdown.parts;

  Tile23SwapModel swapModel(swapStats ? std::optional<std::uint64_t>(swapStats->usedBytes) : std::nullopt,
                            memory ? memory->pressureLevel : std::nullopt);
  swap = swapModel.value;
  // An old reading keeps its swap value but gets no state or word.
  if (card.isOldReading || !swapModel.level) return;
  swapState = swapModel.pressureIsUp ? StateStyle::of(*swapModel.level, ColorScheme::dark) : StateStyle::plain(ColorScheme::dark);
  // Calm swap has a state but no word, and the swap row needs both to show a mark.
  if (*swapModel.level != HeatLevel::calm) swapWord = swapModel.pillWord;
}

std::string MemoryWidgetModel::spoken() const {
  return usedText ? stat.spoken() + ", " + *usedText : stat.spoken();
}

}  // namespace vorbel
