/*
 * Checks how speed test results become chart data: line points, gaps, axis ranges, level labels,
 * shaded spans and text summaries. The tests build results by hand from timed runs and machine
 * samples, both in milliseconds, hand one or two of them to SpeedTestTraceCharts and read the
 * finished charts from its fields, which are in seconds. Charts are picked by index, so a change
 * in chart order fails these checks just as a change in the numbers does.
 */
#include "SpeedTestUI/SpeedTestTraceCharts.h"

#include <gtest/gtest.h>

#include "SpeedTestEngine/SpeedTestFakes.h"

namespace vorbel {
namespace {

using Kind = SpeedTestTraceChart::Kind;

// Passes on as many fields as a test gives, so the trailing flag is written just for runs that do
// not count.
const auto run = [](auto... fields) { return testing::timedRun(fields...); };

TraceSample sample(std::uint64_t ms, std::optional<double> gpuWatts, std::optional<ThermalPressure> pressure = std::nullopt,
                   std::optional<double> swap = std::nullopt) {
  MachineReadings r;
  r.gpuWatts = gpuWatts;
  // The same in each sample, and in Fahrenheit, so that a Celsius chart has to convert it: (212 -
  // 32) * 5 / 9 = 100.
  r.cpuDieF = 212;
  r.thermalPressure = pressure;
  r.swapWriteBytesPerSecond = swap;
  return {ms, r};
}

TEST(SpeedTestTraceChartsTests, OneResultsSeriesGapsSpansAndSummaries) {
  SpeedTestResult result;
  // A run with both times is drawn at its middle, (10 + 20) / 2 = 15 s; the one without an end is
  // drawn at its start, 20 s. The run that does not count keeps its place at 35 s but has no value
  // there.
  result.runs = {run(10'000, 20'000, 40.0), run(20'000, std::nullopt, 50.0), run(30'000, 40'000, 99, false)};
  const auto heavy = ThermalPressure::heavy;
  // The first two samples are out of time order on purpose, so the points come out right only if
  // the charts sort them.
  result.trace = {0, 95'000,
                  {sample(2000, 10, std::nullopt, 5), sample(1000, 12), sample(3000, std::nullopt, heavy),
                   sample(7000, 14, heavy), sample(8000, 15), sample(9000, 15, ThermalPressure::moderate)}};
  const SpeedTestTraceCharts charts(result, TemperatureUnit::celsius);
  EXPECT_EQ(charts.lengthSeconds, 95);
  ASSERT_EQ(charts.charts.size(), 4u);

  const SpeedTestTraceChart& decode = charts.charts[0];
  EXPECT_EQ(decode.lines[0].points, (std::vector<SpeedTestTracePoint>{{15, 40.0}, {20, 50.0}, {35, std::nullopt}}));
  // The uncounted 99 does not stretch the axis: 40 to 50 gets 3 more at both ends.
  EXPECT_EQ(decode.range, (SecondsRange{37, 53}));
  EXPECT_EQ(decode.levels, (std::vector<SpeedTestTraceChart::Level>{{40, "40.0 tok/s"}, {50, "50.0 tok/s"}}));
  EXPECT_EQ(decode.summary, "Decode speed over 95 seconds. 2 runs, 40.0 to 50.0 tokens per second, 1 did not count.");

  // Sorted by time, one gap point between 3 s and 7 s.
  const auto& watts = charts.charts[1].lines[0].points;
  EXPECT_EQ(watts, (std::vector<SpeedTestTracePoint>{
                       {1, 12.0}, {2, 10.0}, {3, std::nullopt}, {5, std::nullopt}, {7, 14.0}, {8, 15.0}, {9, 15.0}}));
  EXPECT_EQ(charts.charts[3].lines[0].points[0].value, 100) << "in the chosen unit";
  EXPECT_EQ(charts.charts[3].summary, "Temperature. CPU, 100 degrees Celsius. GPU, not measured.");

  // A span starts one sample interval before its first raised sample; a calm sample splits spans.
  EXPECT_EQ(charts.events[0].thermal, (std::vector<SecondsRange>{{2, 7}, {8, 9}}));
  // The first raised sample is at 3 s, so its span opens at 2 s and runs on to 7 s across the gap.
  // The sample at 8 s has no pressure reading and ends it; the raised one at 9 s opens the next
  // span at 8 s.
  EXPECT_EQ(charts.charts[2].shaded, charts.events[0].thermal);
  EXPECT_EQ(charts.events[0].swapWrites, std::vector<double>{2});
  EXPECT_EQ(charts.events[0].summary, "Thermal pressure rose above nominal at 2 seconds, swap written in 1 sample.");
}

// Two samples more than 2.5 s apart get a gap point between them; exactly 2.5 s apart they are
// joined, whatever their times (seconds as doubles would put some such pairs a hair above).
TEST(SpeedTestTraceChartsTests, AGapNeedsMoreThanTwoAndAHalfSecondsBetweenSamples) {
  struct Case {
    std::uint64_t firstMs, secondMs;
    bool gap;
  };
  const Case cases[] = {
      {1000, 3500, false}, {1900, 4400, false}, {5800, 8300, false}, {125'502, 128'002, false},
      {1000, 3501, true},  {1900, 4401, true},  {3000, 7000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.firstMs << " ms and " << c.secondMs << " ms");
    SpeedTestResult result;
    result.trace = {0, 130'000, {sample(c.firstMs, 10), sample(c.secondMs, 11)}};
    const SpeedTestTraceCharts charts(result, TemperatureUnit::celsius);
    // Three points are the two samples and the gap point between them.
    EXPECT_EQ(charts.charts[1].lines[0].points.size(), c.gap ? 3u : 2u);
  }
}

TEST(SpeedTestTraceChartsTests, AComparisonNamesItsLinesAndSharesItsAxis) {
  SpeedTestResult a, b;
  a.runs = {run(0, 1000, 45.0), run(1000, 2000, 45.0), run(2000, 3000, 45.0)};
  b.runs = {run(0, 1000, 40.0), run(1000, 2000, 40.0), run(2000, 3000, 1, false)};
  a.trace.endMs = 30'000;
  b.trace.endMs = 60'000;
  const SpeedTestTraceCharts charts(a, b, TemperatureUnit::fahrenheit);
  // The longer trace, 60 s against 30 s, sets the length for both.
  EXPECT_EQ(charts.lengthSeconds, 60);
  std::vector<Kind> kinds;
  for (const auto& chart : charts.charts) kinds.push_back(chart.kind);
  EXPECT_EQ(kinds, (std::vector{Kind::decode, Kind::gpuWatts, Kind::gpuClock, Kind::cpuTemperature, Kind::gpuTemperature}));
  EXPECT_EQ(charts.charts[0].summary,
            "Decode speed. A, 3 runs, 45.0 tokens per second. B, 2 runs, 40.0 tokens per second, 1 did not count.");
  EXPECT_FALSE(charts.charts[1].range) << "no readings: no range";
  EXPECT_EQ(charts.events[1].summary, "B: Thermal pressure stayed nominal, no swap written.");

  SpeedTestResult same;
  same.runs = {run(0, 1000, 45.0), run(1000, 2000, 45.0), run(2000, 3000, 45.0)};
  // Held by value, because the charts it comes from are a temporary that is gone after this
  // statement.
  const SpeedTestTraceChart decode = SpeedTestTraceCharts(same, TemperatureUnit::celsius).charts[0];
  // Equal speeds would give an axis of no height, so 45 gets 1.6 on both sides.
  EXPECT_DOUBLE_EQ(decode.range->first, 43.4);
  EXPECT_DOUBLE_EQ(decode.range->second, 46.6);
  EXPECT_EQ(decode.levels.size(), 1u);
  // The trace has no end set here, and the runs, which end at 3 s, do not lengthen it.
  EXPECT_EQ(SpeedTestTraceCharts(same, TemperatureUnit::celsius).lengthSeconds, 1) << "at least a second";
}

}  // namespace
}  // namespace vorbel
