#pragma once
// Was a chip part held below its full clock in the last five minutes, and why: the last 300
// seconds of its clock, full speed, load and temperature and the machine's thermal and power
// signals, each sample judged by the shared slowdown rule, judged samples joined into spans,
// and the totals, readouts and texts the throttle spotter shows.
#include "MonitorUI/Charts/ChartHoverReadout.h"
#include "Platform/Base/WallTime.h"
#include "ZidedezUzar/Board/ChipProfile.h"
#include "ZidedezUzar/Board/HeatThresholds.h"
#include "ZidedezUzar/Board/MachineEntry.h"
#include "ZidedezUzar/Snapshot/ClockSlowdown.h"
#include "ZidedezUzar/Snapshot/StatText.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vorbel {

class HistoryStore;

enum class Tile09ThrottlePart { cpu, gpu };
enum class Tile09PlateKind { clock, temp };

// The raw inputs, oldest first, one entry per second of the window.
struct Tile09ThrottleSeries {
  std::vector<WallTime> times;
  std::vector<std::optional<double>> clockMHz;
  std::vector<std::optional<double>> fullSpeedMHz;
  std::vector<std::optional<double>> load;
  std::vector<std::optional<double>> dieF;
  std::vector<std::optional<double>> thermalLevel;
  std::vector<std::optional<double>> pressureLevel;
  std::vector<std::optional<double>> lowPowerMode;

  static constexpr int windowSeconds = 300;
  static const Tile09ThrottleSeries empty;  // every list empty

  Tile09ThrottleSeries() = default;
  // An observed read of the store: the view that builds it is drawn again at each sample.
  Tile09ThrottleSeries(const HistoryStore& history, Tile09ThrottlePart part, const std::optional<ChipProfile>& chip);

  bool operator==(const Tile09ThrottleSeries&) const = default;
};

inline const Tile09ThrottleSeries Tile09ThrottleSeries::empty{};

// A closed range of sample indexes.
using Tile09Span = std::pair<int, int>;

struct Tile09ThrottleModel {
  static constexpr int minimumSpanLength = 3;

  Tile09ThrottlePart part = Tile09ThrottlePart::cpu;
  std::vector<WallTime> times;
  std::vector<std::optional<double>> clockGHz;
  std::vector<std::optional<double>> fullSpeedGHz;
  std::vector<std::optional<double>> tempF;
  std::optional<HeatThresholds> thresholds;
  std::vector<std::optional<ClockSlowdown>> reasons;
  std::vector<Tile09Span> spans;
  int slowedSeconds = 0;
  std::optional<double> lowestSlowedMHz;

  Tile09ThrottleModel() = default;
  Tile09ThrottleModel(const Tile09ThrottleSeries& series, Tile09ThrottlePart part,
                      std::optional<HeatThresholds> thresholds);

  // The verdict of each clock sample: heat, Low Power mode or none (a busy chip below full
  // speed for no known reason counts as not slowed). All none without thresholds.
  static std::vector<std::optional<ClockSlowdown>> reasonsOf(const Tile09ThrottleSeries& series,
                                                           const std::optional<HeatThresholds>& thresholds);
  // The maximal runs of one present verdict at least `minimumLength` long, in order.
  static std::vector<Tile09Span> spansOf(const std::vector<std::optional<ClockSlowdown>>& reasons, int minimumLength);

  // Whether the window holds any clock or temperature reading; without one nothing can be said
  // about slowdowns, not even that there were none.
  bool hasReadings() const;
  // The reason of the longest span; the earliest of equals wins.
  std::optional<ClockSlowdown> longestReason() const;
  // The reason of a sample inside a span, else none.
  std::optional<ClockSlowdown> reason(int index) const;
  // The decimals of clock texts, from the newest present full speed.
  int clockDecimals() const;
  // "Full speed " and the newest present full speed.
  std::optional<std::string> fullSpeedNote() const;
  // The clock plate's scale in GHz: up to 1.1 times the newest full speed, else a fixed scale.
  std::pair<double, double> clockRange() const;
  // One x-range per span in a plot of this width, half a step beyond the span's end samples.
  std::vector<std::pair<double, double>> bandRanges(double width) const;
  std::string spokenSummary() const;
  std::optional<ChartHoverReadout> hoverReadout(int index, Tile09PlateKind kind) const;

  bool operator==(const Tile09ThrottleModel&) const = default;
};

// Where sample i of n lies on a live plot of width w: the newest on the right edge, one step
// apart, the step being w / (n - 2) for three or more samples.
double tile09SampleX(int index, int count, double width);
double tile09Step(int count, double width);

// Of a machine's live sample, what the readout shows of one part. The detail window builds the
// tiles again with every sample and compares them with the ones before: they keep this, not the
// whole entry with its process lists.
struct Tile09LiveReading {
  bool sampled = false;  // a live sample was read
  std::optional<double> fullSpeedMHz;
  std::optional<double> clockMHz;
  std::optional<double> temperatureF;

  Tile09LiveReading() = default;
  Tile09LiveReading(const std::optional<MachineEntry>& entry, Tile09ThrottlePart part);
  bool operator==(const Tile09LiveReading&) const = default;
};

// The right-hand column: the live clock and temperature and a sentence about the window.
struct Tile09ThrottleReadout {
  StatText clock;
  std::optional<std::string> fullSpeedNote;
  StatText temp;
  std::optional<double> tempHeat;
  std::optional<std::string> hotNote;
  std::string slowedText;
  std::string calloutNote;
  bool hasReadings = true;  // false: the callout says only that the window has no readings
  bool isSlowed = false;
  std::optional<ClockSlowdown> reason;

  Tile09ThrottleReadout(const Tile09LiveReading& reading, Tile09ThrottlePart part, const Tile09ThrottleModel& model);

  bool operator==(const Tile09ThrottleReadout&) const = default;
};

}  // namespace vorbel
