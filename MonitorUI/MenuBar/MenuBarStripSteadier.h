#pragma once
// Steadies this Mac's strip from sample to sample so numbers and colours do not flicker:
// levels rise at once and fall only with a margin of 2 or after two samples; a changed value
// shows when two samples in a row agree on it (at once when its level changes); temperatures
// are averaged over the last 3 s and held unless the level changes, the value moves by 2 °F or
// 5 s have passed. Every window is measured in the snapshots' own times; a sample dated after
// the current one (the clock was set back) no longer counts. Owned by the status item, which
// calls it for every strip it builds; all state is forgotten whenever this Mac is not live.
#include "MonitorUI/MenuBar/MenuBarStripModel.h"
#include "Platform/Base/WallTime.h"

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace vorbel {

// A heat level with hysteresis.
struct SteadyLevel {
  std::optional<HeatLevel> held;
  int samplesBelow = 0;

  // Up at once; down at once when the value is 2 or more below the held level's threshold,
  // else on the second new sample in that margin.
  HeatLevel update(bool isNewSample, double value, double warmAt, double hotAt);
  void reset() { *this = SteadyLevel{}; }
  bool operator==(const SteadyLevel&) const = default;
};

// A shown value that changes only when two new samples in a row bring the same new value, or
// at once when its level changes.
template <class T>
struct SteadySlot {
  struct Shown {
    T item;
    std::optional<HeatLevel> level;
    bool operator==(const Shown&) const = default;
  };
  struct Pending {
    T item;
    int samples = 0;
    bool operator==(const Pending&) const = default;
  };
  std::optional<Shown> shown;
  std::optional<Pending> pending;

  std::optional<T> update(const std::optional<T>& value, std::optional<HeatLevel> level, bool isNewSample) {
    if (!value) {
      shown.reset();
      pending.reset();
      return std::nullopt;
    }
    if (!shown || shown->level != level) {
      shown = Shown{*value, level};
      pending.reset();
      return value;
    }
    if (*value == shown->item) {
      pending.reset();
      return value;
    }
    if (!isNewSample) return shown->item;
    const int seen = (pending && pending->item == *value) ? pending->samples : 0;
    if (seen + 1 < 2) {
      pending = Pending{*value, 1};
      return shown->item;
    }
    shown = Shown{*value, level};
    pending.reset();
    return value;
  }
  bool operator==(const SteadySlot&) const = default;
};

struct SteadyNumber {
  SteadySlot<StripReading> slot;
  SteadyLevel level;
  bool operator==(const SteadyNumber&) const = default;
};

struct SteadyBar {
  SteadySlot<StripBar> slot;
  SteadyLevel level;
  bool operator==(const SteadyBar&) const = default;
};

struct SteadyTemperature {
  struct Sample {
    WallTime at;
    double fahrenheit = 0;
    bool operator==(const Sample&) const = default;
  };
  std::vector<Sample> samples;  // oldest first, the last 3 s
  std::optional<StatReading> shown;
  std::optional<WallTime> shownSince;
  SteadyLevel level;
  bool operator==(const SteadyTemperature&) const = default;
};

// Tells a new snapshot from the same one offered again.
struct SampleClock {
  std::optional<WallTime> last;
  // True when `date` differs from the last date seen; remembers it.
  bool advance(WallTime date) {
    const bool isNew = !last || *last != date;
    last = date;
    return isNew;
  }
  bool operator==(const SampleClock&) const = default;
};

struct SteadyMachine {
  std::map<MenuBarItem, SteadyTemperature> temperatures;
  std::map<MenuBarItem, SteadyNumber> numbers;
  std::map<MenuBarItem, SteadyBar> bars;
  std::map<std::int64_t, SteadyBar> coreBars;  // by core index
  std::vector<int> coreCounts;                 // cores per group at the last sample
  SampleClock clock;
  bool operator==(const SteadyMachine&) const = default;
};

class MenuBarStripSteadier {
 public:
  // The temperature average's window and the longest a shown temperature is held, in seconds.
  static constexpr double averageWindow = 3;
  static constexpr double temperatureHold = 5;

  // This Mac's strip model with its live slots steadied.
  MenuBarStripModel strip(const MachineBoard& board, const MenuBarLayout& layout, MenuBarLabels labels);

  const SteadyMachine& state() const { return machine_; }

 private:
  SteadyMachine machine_;
};

}  // namespace vorbel
