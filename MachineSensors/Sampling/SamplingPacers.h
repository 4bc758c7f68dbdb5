#pragma once
// The pacers that decide, tick by tick, whether a costly read runs, and hold the last result
// in between so every snapshot stays complete.
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "MachineSensors/Sampling/IOReportReading.h"
#include "Platform/Base/WallClock.h"
#include "ZidedezUzar/Snapshot/DiskStats.h"
#include "ZidedezUzar/History/IOReportParts.h"

namespace vorbel {

class IOReportDemand;

// A read due on every `every`-th tick, on the ticks of `alsoOn`, when forced, and whenever
// the last read gave nothing.
template <class T>
struct EveryNthTick {
  std::int64_t every = 1;
  std::set<std::int64_t> alsoOn;
  std::optional<T> value;

  template <class Read>
  const std::optional<T>& update(std::int64_t tick, bool forced, Read&& read) {
    if (!value || forced || tick % every == 0 || alsoOn.contains(tick)) value = read();
    return value;
  }
};

// The root volume's capacity: a full read every 60 ticks, and while free space is falling a
// cheap raw free-space read every 5 ticks that shifts the last full read by the change.
struct DiskReadPacer {
  static constexpr std::uint64_t fallBytes = 20'000'000;
  static constexpr std::int64_t calmReadsToSettle = 6;

  std::optional<DiskStats> value;
  std::optional<DiskStats> anchor;
  bool isFalling = false;
  std::int64_t calmReads = 0;

  void update(std::int64_t tick, const std::function<std::optional<DiskStats>()>& disk,
              const std::function<std::optional<std::uint64_t>()>& diskFreeRaw,
              const WallClock& wallClock = SystemWallClock::shared());
  void readCapacity(const std::function<std::optional<DiskStats>()>& disk);
  void readRawFree(const std::function<std::optional<std::uint64_t>()>& diskFreeRaw,
                   const WallClock& wallClock);

 private:
  void applyFallingRule(std::uint64_t previousRaw, std::uint64_t newRaw);
};

// One IOReport reader as the tick sees it.
struct IOReportSource {
  IOReportParts parts;
  std::function<std::optional<IOReportReading>()> read;
};

struct IOReportPacer {
  std::optional<IOReportReading> last;
};

struct PacedIOReport {
  std::optional<IOReportReading> reading;
  IOReportParts held;  // parts whose values repeat an earlier tick's

  bool operator==(const PacedIOReport&) const = default;
};

// Reads each source when a viewer wants it (always without a demand box), when it has no last
// reading, or on every fifth tick; otherwise carries its last reading over.
PacedIOReport readIOReport(const std::vector<IOReportSource>& sources,
                           std::vector<IOReportPacer>& pacers, const IOReportDemand* demand,
                           std::int64_t tick);

}  // namespace vorbel
