#pragma once
// The eight conditions the floating panel warns about while the user works, and the small
// state kept between snapshots to judge them (how long swap has been written fast, the disk's
// free-space samples).
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "Platform/Base/WallTime.h"
#include "ZidedezUzar/Board/DiskFallTracker.h"
#include "ZidedezUzar/Board/DiskFillForecast.h"
#include "ZidedezUzar/Board/HeatLevel.h"
#include "Platform/Base/RawValueEnum.h"

namespace vorbel {

struct MetricsSnapshot;

// Declared in order of precedence: a user showing one warning shows the first active one.
enum class FloatingPanelWarning {
  swapOnLowDisk, lowDisk, diskFilling, swapGrowing, nearGPULimit, heat, cpuFallback, onBattery
};

template <>
struct RawValues<FloatingPanelWarning> {
  static constexpr std::array<std::string_view, 8> values{
      "swapOnLowDisk", "lowDisk", "diskFilling", "swapGrowing", "nearGPULimit", "heat",
      "cpuFallback", "onBattery"};
};

namespace FloatingPanelWarningThreshold {
inline constexpr std::uint64_t lowDiskBytes = 20'000'000'000;
inline constexpr double swapGrowingBytesPerSecond = 1'000'000;
inline constexpr double swapGrowingSeconds = 10;
inline constexpr double gpuLimitShare = 0.9;
inline constexpr double longestGap = 5;  // seconds between snapshots before the watch forgets
}  // namespace FloatingPanelWarningThreshold

std::string_view word(FloatingPanelWarning warning);          // the warnings cell's label
std::string_view symbolName(FloatingPanelWarning warning);    // the system symbol beside it
std::string_view spokenPhrase(FloatingPanelWarning warning);  // for assistive technologies
HeatLevel level(FloatingPanelWarning warning);
// Only `heat` is shown without ever raising a notification.
bool sendsNotification(FloatingPanelWarning warning);
bool notifiesByDefault(FloatingPanelWarning warning);
const std::set<FloatingPanelWarning>& floatingPanelWarningsNotifiedByDefault();

// Every warning active for one snapshot, in declaration order; none hides another.
std::vector<FloatingPanelWarning> allActiveWarnings(const MetricsSnapshot& snapshot,
                                                    double swapWrittenFor,
                                                    const std::optional<DiskFillForecast>& diskForecast);
std::optional<FloatingPanelWarning> activeWarning(const MetricsSnapshot& snapshot,
                                                  double swapWrittenFor,
                                                  const std::optional<DiskFillForecast>& diskForecast);

struct FloatingPanelWarningWatch {
  // The first snapshot of the current unbroken stretch of fast swap writing.
  std::optional<WallTime> swapWritingSince;
  std::optional<WallTime> lastRead;
  DiskFallTracker diskFall;

  // Feeds one snapshot; a gap of more than longestGap, or a clock going back, forgets the swap
  // stretch and the disk samples first.
  std::vector<FloatingPanelWarning> updateAll(const MetricsSnapshot& snapshot);
  std::optional<FloatingPanelWarning> update(const MetricsSnapshot& snapshot);
  void reset() { *this = FloatingPanelWarningWatch(); }
  std::optional<DiskFillForecast> diskForecast() const { return diskFall.forecast(); }

  bool operator==(const FloatingPanelWarningWatch&) const = default;
};

}  // namespace vorbel
