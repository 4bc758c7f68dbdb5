/*
 * Decides which warnings hold for a snapshot and supplies each warning's fixed texts, heat level
 * and notification flags. The watch is fed snapshots in time order: it turns the moments of fast
 * swap writing into a duration and the disk readings into a forecast, and passes both to the
 * function that tests each warning. The single-warning functions take the front of the resulting
 * list, so the enum's order decides which one wins.
 */
#include "ZidedezUzar/Layouts/FloatingPanelWarning.h"

#include <chrono>

#include "ZidedezUzar/Layouts/FloatingPanelOllamaReading.h"
#include "ZidedezUzar/Snapshot/MetricsSnapshot.h"

namespace vorbel {

namespace {

using W = FloatingPanelWarning;
namespace Threshold = FloatingPanelWarningThreshold;

struct WarningFacts {
  std::string_view word;
  std::string_view symbolName;
  std::string_view spokenPhrase;
  HeatLevel level;
  bool sendsNotification;
  bool notifiesByDefault;
};

// The one table behind the six accessors below, so a new warning gets its texts and flags in a
// single row here and its condition in isActive.
constexpr WarningFacts facts(W warning) {
  constexpr HeatLevel hot = HeatLevel::hot;
  constexpr HeatLevel warm = HeatLevel::warm;
  switch (warning) {
    case W::swapOnLowDisk:
      return {"Swap, low disk", "internaldrive.fill", "Swap is growing and the disk is nearly full",
              hot, true, true};
    case W::lowDisk: return {"Low disk", "internaldrive", "Low disk space", hot, true, true};
    case W::diskFilling:
      return {"Disk filling", "chart.line.downtrend.xyaxis", "Free disk space is falling fast", hot,
              true, true};
    case W::swapGrowing:
      return {"Swap growing", "arrow.up.arrow.down", "Swap is growing", hot, true, true};
    case W::nearGPULimit:
      return {"Near GPU limit", "gauge.with.dots.needle.100percent", "Near the GPU memory limit",
              hot, true, true};
    case W::heat:
      return {"Thermal", "flame.fill", "Thermal pressure is heavy or worse", hot, false, false};
    case W::cpuFallback:
      return {"CPU fallback", "exclamationmark.triangle.fill", "A loaded model is partly on the CPU",
              warm, true, false};
    case W::onBattery:
      return {"On battery", "battery.50percent", "On battery with a model loaded", warm, true,
              false};
  }
  return {};
}

// A missing disk reading counts as not low. The limit itself is not low either: exactly
// 20,000,000,000 free bytes gives false.
bool isLowDisk(const MetricsSnapshot& s) {
  return s.disk && s.disk->freeBytes < Threshold::lowDiskBytes;
}

// Needs both the used bytes and a limit above zero, which also guards the division. With
// 9,000,000,000 bytes used of 10,000,000,000 the share is 0.9, and that already counts as near.
bool isNearGPULimit(const MetricsSnapshot& s) {
  if (!s.gpu || !s.gpu->memoryUsedBytes || !s.gpu->memoryLimitBytes) return false;
  if (*s.gpu->memoryLimitBytes == 0) return false;
  return static_cast<double>(*s.gpu->memoryUsedBytes) /
             static_cast<double>(*s.gpu->memoryLimitBytes) >=
         Threshold::gpuLimitShare;
}

bool isActive(W warning, const MetricsSnapshot& s, double swapWrittenFor,
              const std::optional<DiskFillForecast>& forecast) {
  // Two cases share this test, and the cases are judged independently: growing swap on a low disk
  // makes swapOnLowDisk, lowDisk and swapGrowing active together.
  const bool swapGrowing = swapWrittenFor >= Threshold::swapGrowingSeconds;
  switch (warning) {
    case W::swapOnLowDisk: return isLowDisk(s) && swapGrowing;
    case W::lowDisk: return isLowDisk(s);
    case W::diskFilling: return forecast.has_value();
    case W::swapGrowing: return swapGrowing;
    case W::nearGPULimit: return isNearGPULimit(s);
    case W::heat: return s.thermalPressure && isHeavyOrWorse(*s.thermalPressure);
    case W::cpuFallback:
      return FloatingPanelOllamaReading(s.ollama, s.timestamp).anyModelPartlyOnCPU;
    case W::onBattery:
      // Running on battery is not enough: without an Ollama reading that lists at least one model
      // there is no warning.
      return s.battery && s.battery->isOnBattery == true && s.ollama && !s.ollama->models.empty();
  }
  return false;
}

}  // namespace

std::string_view word(FloatingPanelWarning warning) { return facts(warning).word; }
std::string_view symbolName(FloatingPanelWarning warning) { return facts(warning).symbolName; }
std::string_view spokenPhrase(FloatingPanelWarning warning) { return facts(warning).spokenPhrase; }
HeatLevel level(FloatingPanelWarning warning) { return facts(warning).level; }
bool sendsNotification(FloatingPanelWarning warning) { return facts(warning).sendsNotification; }
bool notifiesByDefault(FloatingPanelWarning warning) { return facts(warning).notifiesByDefault; }

const std::set<FloatingPanelWarning>& floatingPanelWarningsNotifiedByDefault() {
  // Built from the table on the first call and shared by reference afterwards; it holds the five
  // warnings from swapOnLowDisk to nearGPULimit.
  static const std::set<FloatingPanelWarning> warnings = [] {
    std::set<FloatingPanelWarning> set;
    for (W warning : allCases<W>()) {
      if (notifiesByDefault(warning)) set.insert(warning);
    }
    return set;
  }();
  return warnings;
}

std::vector<FloatingPanelWarning> allActiveWarnings(const MetricsSnapshot& snapshot,
                                                    double swapWrittenFor,
                                                    const std::optional<DiskFillForecast>& diskForecast) {
  std::vector<FloatingPanelWarning> active;
  for (W warning : allCases<W>()) {
    if (isActive(warning, snapshot, swapWrittenFor, diskForecast)) active.push_back(warning);
  }
  return active;
}

std::optional<FloatingPanelWarning> activeWarning(const MetricsSnapshot& snapshot,
                                                  double swapWrittenFor,
                                                  const std::optional<DiskFillForecast>& diskForecast) {
  const auto active = allActiveWarnings(snapshot, swapWrittenFor, diskForecast);
  if (active.empty()) return std::nullopt;
  return active.front();
}

std::vector<FloatingPanelWarning> FloatingPanelWarningWatch::updateAll(const MetricsSnapshot& snapshot) {
  using Seconds = std::chrono::duration<double>;
  const WallTime now = snapshot.timestamp;
  // This has to run before the new reading is added, so that the snapshot after a gap begins a
  // fresh stretch. A gap of exactly 5 seconds keeps the state, and the first snapshot has nothing
  // to compare with.
  if (lastRead && (Seconds(now - *lastRead).count() > Threshold::longestGap || now < *lastRead)) {
    swapWritingSince.reset();
    diskFall.reset();
  }
  lastRead = now;
  diskFall.add(snapshot.disk);
  if (snapshot.swapActivity &&
      snapshot.swapActivity->writeBytesPerSecond > Threshold::swapGrowingBytesPerSecond) {
    // Only the first fast snapshot sets the start; setting it each time would hold the duration at
    // 0. With fast snapshots at seconds 0, 2, 4, 6, 8 and 10, the last one reaches 10 seconds and
    // swapGrowing becomes active.
    if (!swapWritingSince) swapWritingSince = now;
  } else {
    // A single snapshot at or below the rate, or without a swap reading, ends the stretch.
    swapWritingSince.reset();
  }
  const double swapWrittenFor = swapWritingSince ? Seconds(now - *swapWritingSince).count() : 0;
  return allActiveWarnings(snapshot, swapWrittenFor, diskFall.forecast());
}

// This advances the watch just as updateAll does, so call only one of the two per snapshot;
// calling both hands the same disk reading to diskFall twice.
std::optional<FloatingPanelWarning> FloatingPanelWarningWatch::update(const MetricsSnapshot& snapshot) {
  const auto active = updateAll(snapshot);
  if (active.empty()) return std::nullopt;
  return active.front();
}

}  // namespace vorbel
