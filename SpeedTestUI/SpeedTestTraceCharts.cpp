/*
 * Turns speed test results into plain chart data that a view can draw without further calculation.
 * A Trace first sorts the samples and splits them into one series per reading, with times in
 * seconds from the start of its own result. chartOf then joins one or two series with the Style of
 * their kind, which supplies wording and scale, and works out the value range, the labelled levels
 * and the spoken summary. The two constructors differ in how they pair the series: one result puts
 * CPU and GPU in one chart, two results get a chart for each.
 */
#include "SpeedTestUI/SpeedTestTraceCharts.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <fmt/format.h>

#include "ZidedezUzar/Snapshot/StatFormat.h"
#include "ZidedezUzar/Snapshot/StatName.h"

namespace vorbel {
namespace {

using Kind = SpeedTestTraceChart::Kind;
using Points = std::vector<SpeedTestTracePoint>;
using Look = SpeedTestTraceLine::Look;

// Compared in whole milliseconds: as seconds in doubles, some pairs exactly this far apart
// would come out a hair above it.
constexpr std::uint64_t kGapMs = 2500;

// Drops NaN, infinities and sizes beyond 1e12, so that the range arithmetic stays finite and
// std::llround in rounded() can't overflow.
std::optional<double> usable(std::optional<double> value) {
  if (!value || !std::isfinite(*value) || std::abs(*value) > 1e12) return std::nullopt;
  return value;
}

// Halves go away from zero: 2.5 becomes "3" and -2.5 becomes "-3".
std::string rounded(double value) { return fmt::format("{}", std::llround(value)); }

// The series of one result.
struct Trace {
  // The constructor keeps this at 1 or more, so it can be divided by.
  double lengthSeconds = 1;
  Points decode, gpuWatts, gpuClock, cpuDie, gpuDie;
  std::vector<SecondsRange> thermal;
  std::vector<double> swapWrites;

  Trace(const SpeedTestResult& result, TemperatureUnit unit) {
    std::vector<TraceSample> samples = result.trace.samples;
    // The loop below looks back at samples[i - 1] and subtracts unsigned times, which would wrap
    // if a later sample had a smaller time. The sort is stable, so samples with equal times keep
    // their order.
    std::stable_sort(samples.begin(), samples.end(),
                     [](const TraceSample& a, const TraceSample& b) { return a.elapsedMs < b.elapsedMs; });
    // Samples can run past the recorded end. Taking the later of the two keeps each sample inside
    // the axis.
    const std::uint64_t endMs = samples.empty() ? result.trace.endMs : std::max(result.trace.endMs, samples.back().elapsedMs);
    lengthSeconds = std::max(static_cast<double>(endMs) / 1000, 1.0);
    for (const SpeedTestRun& run : result.runs) {
      const double request = static_cast<double>(run.requestMs) / 1000;
      // A finished run is placed at its middle: requested at 4000 ms and done at 10000 ms, it sits
      // at 7 s. One without an end sits at its request.
      const double at = run.doneMs ? (request + static_cast<double>(*run.doneMs) / 1000) * 0.5 : request;
      // A run that is not valid keeps its place with no value, which is how lineSummary can count
      // it as one that did not count.
      decode.push_back({at, run.isValid ? usable(run.decodeTokensPerSecond) : std::nullopt});
    }
    // Readings come in Fahrenheit; 212 becomes 100 in Celsius. A missing reading stays missing in
    // either unit.
    const auto temperature = [unit](std::optional<double> fahrenheit) -> std::optional<double> {
      if (fahrenheit && unit == TemperatureUnit::celsius) return usable((*fahrenheit - 32) * 5 / 9);
      return usable(fahrenheit);
    };
    for (std::size_t i = 0; i < samples.size(); ++i) {
      const double t = static_cast<double>(samples[i].elapsedMs) / 1000;
      const MachineReadings& r = samples[i].readings;
      if (i > 0) {
        const double previous = static_cast<double>(samples[i - 1].elapsedMs) / 1000;
        // Samples at 10000 and 14000 ms are 4000 ms apart, so an empty point goes in at 12 s and
        // the line is not drawn across the hole. A distance of exactly 2500 ms still counts as
        // joined.
        if (samples[i].elapsedMs - samples[i - 1].elapsedMs > kGapMs) {
          const double middle = (previous + t) * 0.5;
          for (Points* series : {&gpuWatts, &gpuClock, &cpuDie, &gpuDie}) series->push_back({middle, std::nullopt});
        }
      }
      gpuWatts.push_back({t, usable(r.gpuWatts)});
      gpuClock.push_back({t, usable(r.gpuClockMHz)});
      cpuDie.push_back({t, temperature(r.cpuDieF)});
      gpuDie.push_back({t, temperature(r.gpuDieF)});
      if (r.thermalPressure && *r.thermalPressure != ThermalPressure::nominal) {
        // A raised reading stands for the time since the previous sample. The first sample has
        // none before it, so it is given one second, cut off at zero.
        const double start = i == 0 ? std::max(t - 1, 0.0) : static_cast<double>(samples[i - 1].elapsedMs) / 1000;
        // Joins spans that touch. With samples at 1, 2, 3 and 4 s, raised at 2 and 3 gives one
        // span from 1 to 3, while raised at 2 and 4 gives 1 to 2 and 3 to 4.
        if (!thermal.empty() && start <= thermal.back().second) {
          thermal.back().second = t;
        } else {
          thermal.push_back({start, std::max(start, t)});
        }
      }
      if (r.swapWriteBytesPerSecond && *r.swapWriteBytesPerSecond > 0) swapWrites.push_back(t);
    }
  }
};

// What sets one kind of chart apart. `label` includes the unit for display, while `spoken` gives
// the bare number so that a summary can say "40 to 50" and name the unit once, from unitWords.
struct Style {
  std::string title;
  std::string symbol;
  // In the unit of the stored values, not of the label: the GPU clock is held in megahertz and
  // labelled in gigahertz, so its 100 means 0.1 GHz.
  double minimumSpan = 2;
  bool isDecode = false;
  std::function<std::string(double)> label;
  std::function<std::string(double)> spoken;
  std::string unitWords;

  Style(Kind kind, TemperatureUnit unit) {
    const bool celsius = unit == TemperatureUnit::celsius;
    switch (kind) {
      case Kind::decode:
        title = "Decode speed";
        symbol = StatName::tokensPerSecond.symbol();
        isDecode = true;
        label = [](double v) { return fmt::format("{:.1f} tok/s", v); };
        spoken = [](double v) { return fmt::format("{:.1f}", v); };
        unitWords = "tokens per second";
        return;
      case Kind::gpuWatts:
        title = "GPU power";
        symbol = StatName::chipPower.symbol();
        label = [](double v) { return StatFormat::watts(v); };
        spoken = [](double v) { return StatFormat::wattsText(v).number; };
        unitWords = "watts";
        return;
      case Kind::gpuClock:
        title = StatName::gpuClock.full();
        symbol = StatName::gpuClock.symbol();
        minimumSpan = 100;
        label = [](double v) { return StatFormat::gigahertz(v, 2); };
        spoken = [](double v) { return StatFormat::gigahertzText(v, 2).number; };
        unitWords = "gigahertz";
        return;
      case Kind::temperature:
      case Kind::cpuTemperature:
      case Kind::gpuTemperature:
        title = kind == Kind::temperature ? "Temperature"
                : kind == Kind::cpuTemperature ? StatName::cpuTemp.full()
                                               : StatName::gpuTemp.full();
        symbol = StatName::cpuTemp.symbol();
        minimumSpan = celsius ? 3 : 5;
        label = [celsius](double v) { return rounded(v) + (celsius ? "\u00b0C" : "\u00b0F"); };
        spoken = [](double v) { return rounded(v); };
        unitWords = celsius ? "degrees Celsius" : "degrees Fahrenheit";
        return;
    }
  }
};

// A decode line reads like "3 runs, 41.2 to 44.0 tokens per second, 1 did not count". For other
// kinds the empty points may be mere gaps, so they are left out of the text.
std::string lineSummary(const SpeedTestTraceLine& line, const Style& style) {
  std::vector<double> counted;
  for (const SpeedTestTracePoint& point : line.points) {
    if (point.value) counted.push_back(*point.value);
  }
  const std::size_t missing = line.points.size() - counted.size();
  std::string range = "not measured";
  if (!counted.empty()) {
    const auto [low, high] = std::minmax_element(counted.begin(), counted.end());
    range = *low == *high ? style.spoken(*low) + " " + style.unitWords
                          : style.spoken(*low) + " to " + style.spoken(*high) + " " + style.unitWords;
  }
  std::string text = range;
  if (style.isDecode) {
    text = fmt::format("{} run{}, {}", counted.size(), counted.size() == 1 ? "" : "s", range);
    if (missing > 0) text += fmt::format(", {} did not count", missing);
  }
  return line.name ? *line.name + ", " + text : text;
}

// All lines of a chart share one range, so two compared results are drawn to the same scale. With
// no value at all, range and levels stay empty, and the view has to check for that.
SpeedTestTraceChart chartOf(Kind kind, std::vector<SpeedTestTraceLine> lines, const std::vector<const Trace*>& traces,
                            TemperatureUnit unit) {
  const Style style(kind, unit);
  SpeedTestTraceChart chart{kind, style.title, style.symbol, std::move(lines)};
  std::vector<double> values;
  for (const SpeedTestTraceLine& line : chart.lines) {
    for (const SpeedTestTracePoint& point : line.points) {
      if (point.value) values.push_back(*point.value);
    }
  }
  if (!values.empty()) {
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    const double middle = (*low + *high) * 0.5;
    // Leaves room above and below the values and keeps the range from being zero high. Values from
    // 40 to 50 give a middle of 45, a half of 8 and a range of 37 to 53; a single decode speed of
    // 45 gives 43.4 to 46.6.
    const double half = std::max(style.minimumSpan, *high - *low) * 0.8;
    chart.range = SecondsRange{middle - half, middle + half};
    chart.levels.push_back({*low, style.label(*low)});
    if (*high != *low) chart.levels.push_back({*high, style.label(*high)});
  }
  std::string summary = style.title;
  // Only a lone line can name a length, as two compared results may have different ones.
  if (style.isDecode && chart.lines.size() == 1 && !traces.empty()) {
    summary += " over " + rounded(traces.front()->lengthSeconds) + " seconds";
  }
  summary += ".";
  for (const SpeedTestTraceLine& line : chart.lines) summary += " " + lineSummary(line, style) + ".";
  chart.summary = summary;
  return chart;
}

SpeedTestTraceEvents eventsOf(std::optional<std::string> name, const Trace& trace) {
  // Names the start of the first span only; the spans are in time order because the samples were
  // sorted.
  const std::string thermal = trace.thermal.empty()
                                  ? "Thermal pressure stayed nominal"
                                  : "Thermal pressure rose above nominal at " + rounded(trace.thermal.front().first) + " seconds";
  const std::size_t writes = trace.swapWrites.size();
  const std::string swap = writes == 0 ? "no swap written" : fmt::format("swap written in {} sample{}", writes, writes == 1 ? "" : "s");
  std::string summary = thermal + ", " + swap + ".";
  if (name) summary = *name + ": " + summary;
  // The name is moved out here, so the summary that uses it has to be complete before.
  return {std::move(name), trace.thermal, trace.swapWrites, summary};
}

}  // namespace

SpeedTestTraceCharts::SpeedTestTraceCharts(const SpeedTestResult& result, TemperatureUnit unit) {
  const Trace trace(result, unit);
  const std::vector<const Trace*> traces{&trace};
  lengthSeconds = trace.lengthSeconds;
  // Only decode marks its points: each is a separate run, and a run between two that did not count
  // would have no line to show it.
  charts = {chartOf(Kind::decode, {{std::nullopt, Look::first, trace.decode, true}}, traces, unit),
            chartOf(Kind::gpuWatts, {{std::nullopt, Look::first, trace.gpuWatts, false}}, traces, unit),
            chartOf(Kind::gpuClock, {{std::nullopt, Look::first, trace.gpuClock, false}}, traces, unit),
            chartOf(Kind::temperature,
                    {{"CPU", Look::first, trace.cpuDie, false}, {"GPU", Look::second, trace.gpuDie, false}}, traces, unit)};
  // The shading belongs to one result's thermal spans, so the comparison below leaves it out and
  // shows them in its events alone.
  for (SpeedTestTraceChart& chart : charts) chart.shaded = trace.thermal;
  events = {eventsOf(std::nullopt, trace)};
}

SpeedTestTraceCharts::SpeedTestTraceCharts(const SpeedTestResult& first, const SpeedTestResult& second,
                                           TemperatureUnit unit) {
  const Trace a(first, unit), b(second, unit);
  const std::vector<const Trace*> traces{&a, &b};
  // Takes the same member from both traces, so A and B can't end up with different series in one
  // chart.
  const auto pair = [&](Points Trace::*series, bool marks) {
    return std::vector<SpeedTestTraceLine>{{"A", Look::first, a.*series, marks}, {"B", Look::second, b.*series, marks}};
  };
  // Both results start at zero on a shared axis; the shorter one simply ends earlier.
  lengthSeconds = std::max(a.lengthSeconds, b.lengthSeconds);
  charts = {chartOf(Kind::decode, pair(&Trace::decode, true), traces, unit),
            chartOf(Kind::gpuWatts, pair(&Trace::gpuWatts, false), traces, unit),
            chartOf(Kind::gpuClock, pair(&Trace::gpuClock, false), traces, unit),
            chartOf(Kind::cpuTemperature, pair(&Trace::cpuDie, false), traces, unit),
            chartOf(Kind::gpuTemperature, pair(&Trace::gpuDie, false), traces, unit)};
  events = {eventsOf("A", a), eventsOf("B", b)};
}

}  // namespace vorbel
