/*
 * Turns the stored history of one part into what the throttle charts draw and say. A series copies
 * the window out of the history store as lists that share one index per second; the model converts
 * them, gives each second a slowdown reason or none, and joins equal neighbours into spans. Bands,
 * pill, hover text and spoken summary all come from those spans, so they agree with each other.
 * The live reading is taken separately from the machine's current snapshot, and the readout joins
 * it with the model's totals for the window.
 */
#include "MonitorUI/HistoryTiles/Tile09ThrottleModel.h"

#include "ZidedezUzar/Board/HeatBand.h"
#include "ZidedezUzar/History/HistoryLevel.h"
#include "ZidedezUzar/History/HistoryStore.h"
#include "ZidedezUzar/Snapshot/StatFormat.h"
#include "ZidedezUzar/Snapshot/TemperatureUnit.h"
#include "ZidedezUzar/Snapshot/ThermalPressure.h"

#include <algorithm>
#include <cmath>

namespace vorbel {

namespace {

using Key = SeriesKey::Case;
using Values = std::vector<std::optional<double>>;

// The value at an index when the list has one there.
std::optional<double> at(const Values& list, std::size_t i) { return i < list.size() ? list[i] : std::nullopt; }

// Present, finite and within 1e12.
std::optional<double> sane(const Values& list, int i) {
  // An index outside the list on either side gives none, so callers can use one index on lists of
  // different lengths.
  return i < 0 ? std::nullopt : StatFormat::sane(at(list, std::size_t(i)));
}

// Searches from the end, so a gap in the latest second does not hide an earlier value.
std::optional<double> newestPresent(const Values& list) {
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if (*it) return *it;
  return std::nullopt;
}

// Gaps stay in place as gaps, so an index still means the same second as in the source list.
Values scaled(const Values& list, double by) {
  Values out;
  out.reserve(list.size());
  for (const auto& v : list) out.push_back(v ? std::optional(*v * by) : std::nullopt);
  return out;
}

const char* word(Tile09ThrottlePart part) { return part == Tile09ThrottlePart::cpu ? "CPU" : "GPU"; }

// Wording alone; the span read from the history is set by windowSeconds, so the two have to change
// together.
constexpr const char* windowText = "5 min";

bool anySane(const Values& list) {
  return std::any_of(list.begin(), list.end(), [](const auto& v) { return StatFormat::sane(v).has_value(); });
}

std::string noReadingsText(Tile09ThrottlePart part) {
  return std::string("No ") + word(part) + " speed or temperature readings in the last " + windowText;
}

}  // namespace

// The plot is count - 2 steps wide, because the oldest sample lies one step left of it. 302
// samples on a width of 600 give a step of 2. Fewer than three samples use the whole width, which
// also avoids dividing by zero.
double tile09Step(int count, double width) { return count < 3 ? width : width / (count - 2); }

// Counts back from the newest sample at the right edge. With 302 samples on a width of 600, index
// 301 is at 600, index 1 at 0 and index 0 at -2.
double tile09SampleX(int index, int count, double width) {
  // Two samples take the two edges; a single one falls through to the formula and lands at the
  // right edge.
  if (count == 2) return index == 0 ? 0 : width;
  return width + tile09Step(count, width) * (index - (count - 1));
}

Tile09ThrottleSeries::Tile09ThrottleSeries(const HistoryStore& history, Tile09ThrottlePart part,
                                           const std::optional<ChipProfile>& chip) {
  const bool cpu = part == Tile09ThrottlePart::cpu;
  const auto seconds = [&](Key key) { return history.lastSecondValues(windowSeconds, SeriesKey(key)); };
  // Times and clock come from the same points, so these two lists are equally long.
  for (const TimedValue& p : history.lastSeconds(windowSeconds, SeriesKey(cpu ? Key::cpuThrottleClockMHz : Key::gpuClockMHz))) {
    times.push_back(p.time);
    clockMHz.push_back(p.value);
  }
  // The chip's own figure goes before the recorded one for the CPU and is repeated for each clock
  // entry, which gives a level full-speed line. The GPU uses the recorded values.
  if (cpu && chip && chip->superFullSpeedMHz)
    fullSpeedMHz.assign(clockMHz.size(), chip->superFullSpeedMHz);
  else
    fullSpeedMHz = seconds(cpu ? Key::cpuThrottleFullSpeedMHz : Key::gpuFullSpeedMHz);
  load = seconds(cpu ? Key::cpuThrottleLoad : Key::gpuLoad);
  dieF = seconds(cpu ? Key::cpuDieF : Key::gpuDieF);
  thermalLevel = seconds(Key::thermalState);
  pressureLevel = seconds(Key::thermalPressure);
  lowPowerMode = seconds(Key::lowPowerMode);
}

// The spans are built from the member reasons, so reasons must be declared before spans in the
// class: members are initialised in the order of declaration, not of this list.
Tile09ThrottleModel::Tile09ThrottleModel(const Tile09ThrottleSeries& series, Tile09ThrottlePart part,
                                         std::optional<HeatThresholds> thresholds)
    : part(part),
      times(series.times),
      clockGHz(scaled(series.clockMHz, 1.0 / 1000)),
      fullSpeedGHz(scaled(series.fullSpeedMHz, 1.0 / 1000)),
      tempF(series.dieF),
      thresholds(thresholds),
      reasons(reasonsOf(series, thresholds)),
      spans(spansOf(reasons, minimumSpanLength)) {
  for (const auto& [lower, upper] : spans) {
    // Both ends belong to the span, so 10 to 14 counts as 5 seconds.
    slowedSeconds += upper - lower + 1;
    for (int i = lower; i <= upper; ++i) {
      const std::optional<double> mhz = at(series.clockMHz, std::size_t(i));
      if (mhz && (!lowestSlowedMHz || *mhz < *lowestSlowedMHz)) lowestSlowedMHz = mhz;
    }
  }
}

std::vector<std::optional<ClockSlowdown>> Tile09ThrottleModel::reasonsOf(const Tile09ThrottleSeries& s,
                                                                        const std::optional<HeatThresholds>& thresholds) {
  std::vector<std::optional<ClockSlowdown>> out(s.clockMHz.size());
  // Without thresholds every second stays without a reason, so there are no spans, no pill and no
  // slowed seconds.
  if (!thresholds) return out;
  for (std::size_t j = 0; j < s.clockMHz.size(); ++j) {
    const std::optional<double> load = at(s.load, j), clock = s.clockMHz[j], full = at(s.fullSpeedMHz, j);
    // Load, clock and full speed are all required. A second that lacks one gets no reason and so
    // ends a running span.
    if (!load || !clock || !full) continue;
    const std::optional<double> pressure = at(s.pressureLevel, j), state = at(s.thermalLevel, j),
                                lowPower = at(s.lowPowerMode, j);
    // Pressure, thermal state and Low Power mode may be missing and are then passed on as none.
    // Low Power mode is recorded as a number, and 0.5 or more counts as on.
    const auto verdict = ChipProfile::slowdown(
        load, clock, full, pressure ? thermalPressureFromHistoryLevel(*pressure) : std::nullopt,
        state ? thermalStateFromHistoryLevel(*state) : std::nullopt,
        lowPower ? std::optional(*lowPower >= 0.5) : std::nullopt);
    if (verdict) out[j] = shown(*verdict);
  }
  return out;
}

// Collects runs of one reason as inclusive index pairs and drops runs shorter than the minimum.
// For none, heat, heat, heat, none and a minimum of 3 the result is one span, 1 to 3.
std::vector<Tile09Span> Tile09ThrottleModel::spansOf(const std::vector<std::optional<ClockSlowdown>>& reasons,
                                                    int minimumLength) {
  std::vector<Tile09Span> out;
  const int n = int(reasons.size());
  int s = 0;
  // Goes one step past the end so that a run reaching the newest second is closed too.
  for (int i = 0; i <= n; ++i) {
    // Compared with the run's first entry, so a change from one reason to another splits the run.
    // The bounds test must stay first because i reaches n.
    const bool continues = i < n && reasons[std::size_t(i)] && reasons[std::size_t(i)] == reasons[std::size_t(s)];
    if (continues) continue;
    // The test i > s comes first because with an empty list there is no entry at s to read.
    if (i > s && reasons[std::size_t(s)] && i - s >= minimumLength) out.emplace_back(s, i - 1);
    s = i;
  }
  return out;
}

// Values that are present but unusable do not count as readings.
bool Tile09ThrottleModel::hasReadings() const { return anySane(clockGHz) || anySane(tempF); }

// The earliest span wins a tie. A span holds a single reason, so its first second speaks for all
// of it.
std::optional<ClockSlowdown> Tile09ThrottleModel::longestReason() const {
  const Tile09Span* longest = nullptr;
  for (const Tile09Span& span : spans)
    if (!longest || span.second - span.first > longest->second - longest->first) longest = &span;
  return longest ? reasons[std::size_t(longest->first)] : std::nullopt;
}

// Looks in the spans, not straight in the reasons: a run too short to become a span has no band,
// and its seconds report none here as well.
std::optional<ClockSlowdown> Tile09ThrottleModel::reason(int index) const {
  for (const auto& [lower, upper] : spans)
    if (index >= lower && index <= upper) return reasons[std::size_t(index)];
  return std::nullopt;
}

// The newest full speed sets the decimals for the note, the hover lines and the summary, so their
// figures match in precision.
int Tile09ThrottleModel::clockDecimals() const {
  const std::optional<double> full = newestPresent(fullSpeedGHz);
  return full ? StatFormat::clockDecimals(*full * 1000) : 1;
}

// None when the window holds no full speed; the clock header then has no legend.
std::optional<std::string> Tile09ThrottleModel::fullSpeedNote() const {
  const std::optional<double> full = newestPresent(fullSpeedGHz);
  if (!full) return std::nullopt;
  return "Full speed " + StatFormat::gigahertz(*full * 1000, clockDecimals());
}

// A full speed of 4 GHz gives 0 to 4.4, which leaves a tenth above the line. Without a usable one
// each part has a fixed range.
std::pair<double, double> Tile09ThrottleModel::clockRange() const {
  const std::optional<double> full = newestPresent(fullSpeedGHz);
  if (full && *full > 0) return {0, 1.1 * *full};
  return part == Tile09ThrottlePart::cpu ? std::pair(3.0, 6.0) : std::pair(0.3, 3.5);
}

// Each band reaches half a step beyond its outer samples, so its width matches its seconds. With
// 302 samples on a width of 600, the span 10 to 14 has samples at 18 and 26 and a band from 17 to
// 27.
std::vector<std::pair<double, double>> Tile09ThrottleModel::bandRanges(double width) const {
  const int n = int(reasons.size());
  const double step = tile09Step(n, width);
  std::vector<std::pair<double, double>> out;
  for (const auto& [lower, upper] : spans)
    out.emplace_back(tile09SampleX(lower, n, width) - step / 2, tile09SampleX(upper, n, width) + step / 2);
  return out;
}

std::string Tile09ThrottleModel::spokenSummary() const {
  if (!hasReadings()) return noReadingsText(part);
  const std::optional<ClockSlowdown> longest = longestReason();
  if (slowedSeconds <= 0 || !longest) return std::string(word(part)) + " not slowed in the last " + windowText;
  // The phrase comes from the longest span, while the count and the seconds cover all spans.
  std::string text = std::string(word(part)) + " " + spokenPhrase(*longest) + " " +
                     (spans.size() == 1 ? std::string("once") : std::to_string(spans.size()) + " times") + ", " +
                     std::to_string(slowedSeconds) + " s in the last " + windowText;
  if (lowestSlowedMHz) text += ", lowest " + StatFormat::gigahertz(*lowestSlowedMHz, clockDecimals());
  return text;
}

std::optional<ChartHoverReadout> Tile09ThrottleModel::hoverReadout(int index, Tile09PlateKind kind) const {
  if (index < 0 || index >= int(times.size())) return std::nullopt;
  const auto moment = ChartHoverReadout::Moment::second(times[std::size_t(index)]);
  if (kind == Tile09PlateKind::temp) {
    const std::optional<double> t = sane(tempF, index);
    if (!t) return std::nullopt;
    return ChartHoverReadout(moment, StatFormat::temperature(t, currentTemperatureUnit()));
  }
  const std::optional<double> clock = sane(clockGHz, index);
  // A second without a clock value has no hover text at all, even if its full speed is known.
  if (!clock) return std::nullopt;
  const int decimals = clockDecimals();
  std::vector<ChartHoverReadout::Value> lines{{std::nullopt, StatFormat::gigahertz(*clock * 1000, decimals)}};
  if (const std::optional<double> full = sane(fullSpeedGHz, index))
    lines.push_back({std::nullopt, "Full speed " + StatFormat::gigahertz(*full * 1000, decimals)});
  if (const std::optional<ClockSlowdown> why = reason(index)) lines.push_back({std::nullopt, std::string(phrase(*why))});
  return ChartHoverReadout(moment, std::move(lines));
}

Tile09LiveReading::Tile09LiveReading(const std::optional<MachineEntry>& entry, Tile09ThrottlePart part) {
  const bool cpu = part == Tile09ThrottlePart::cpu;
  const SnapshotHandle snapshot = entry ? entry->liveSnapshot() : SnapshotHandle();
  // Without a machine or a live snapshot, sampled stays false and the readout shows the clock as
  // missing.
  if (!snapshot) return;
  sampled = true;
  const ThrottleSignals signals = snapshot->throttle();
  // The chip's own figure goes first here too, as in the history series, so the column and the
  // plate prefer the same full speed.
  fullSpeedMHz = cpu ? (entry->info.chip.superFullSpeedMHz ? entry->info.chip.superFullSpeedMHz : signals.cpuFullSpeedMHz)
                     : signals.gpuFullSpeedMHz;
  clockMHz = cpu ? signals.cpuClockMHz : signals.gpuClockMHz;
  if (snapshot->temperatures) temperatureF = cpu ? snapshot->temperatures->cpuDieF : snapshot->temperatures->gpuDieF;
}

// Clock, temperature and full speed are the live ones, while the slowed seconds, the lowest clock
// and the reason describe the window. The two can differ: a part at full speed now may still show
// slowed seconds.
Tile09ThrottleReadout::Tile09ThrottleReadout(const Tile09LiveReading& reading, Tile09ThrottlePart part,
                                             const Tile09ThrottleModel& model) {
  const std::optional<double>& full = reading.fullSpeedMHz;
  const int decimals = StatFormat::clockDecimals(full);
  clock = reading.sampled ? StatFormat::gigahertzText(reading.clockMHz, decimals) : StatText::missing();
  if (StatFormat::sane(full)) fullSpeedNote = "Full speed " + StatFormat::gigahertz(full, decimals);
  const std::optional<double> t = StatFormat::sane(reading.temperatureF);
  const TemperatureUnit unit = currentTemperatureUnit();
  temp = StatFormat::temperatureText(t, unit);
  if (t && model.thresholds) tempHeat = heatOfTemperature(*t, *model.thresholds);
  if (model.thresholds) hotNote = "Hot at " + StatFormat::temperature(model.thresholds->hotAt, unit);
  slowedText = std::to_string(model.slowedSeconds) + " s";
  hasReadings = model.hasReadings();
  // The order matters: a window without readings also has no lowest slowed clock, and would
  // otherwise be reported as not slowed.
  if (!hasReadings)
    calloutNote = noReadingsText(part) + ".";
  else if (model.lowestSlowedMHz)
    calloutNote = std::string("Slowed in the last ") + windowText + " \u00B7 lowest " +
                  StatFormat::gigahertz(model.lowestSlowedMHz, decimals);
  else
    calloutNote = std::string("Not slowed by heat in the last ") + windowText + ". A lower speed while idle is normal.";
  isSlowed = model.slowedSeconds > 0;
  reason = model.longestReason();
}

}  // namespace vorbel
