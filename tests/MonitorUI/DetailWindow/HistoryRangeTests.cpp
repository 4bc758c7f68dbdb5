// History ranges: the series query over a machine's history, time labels, hover precision,
// range notes, the range picker and the chart-size shortcuts.
#include "MonitorUI/DetailWindow/DetailChartSizeControl.h"
#include "MonitorUI/DetailWindow/HistoryRange.h"
#include "MonitorUI/DetailWindow/HistoryRangeNote.h"
#include "MonitorUI/DetailWindow/HistoryRangePicker.h"
#include "MonitorUI/DetailWindow/SeriesMemo.h"
#include "MonitorUI/Theme/LibraryEnvironment.h"
#include "Platform/Base/WallClock.h"
#include "Platform/ViewKit/Interaction.h"
#include "Platform/ViewKit/ViewGraph.h"
#include "ZidedezUzar/History/HistoryStore.h"
#include "ZidedezUzar/Snapshot/MetricsSnapshot.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace vorbel {
namespace {

using std::chrono::hours;
using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::seconds;

// Runs history queries against a store whose time comes from a fake clock, so that every minute
// and hour boundary is chosen by the test. Samples are recorded at the clock's time, the clock is
// moved, and the resulting points are compared by index, time and value; the memo is then held
// against the plain query over the same steps. The remaining tests cover the facts tied to each
// range and drive the note, picker and size controls through a view graph, with bindings that
// write to local variables.
const SeriesKey temp(SeriesKey::Case::cpuDieF);
// 2024-03-11 12:00:30 UTC: half a minute into the current minute.
const WallTime noonAndABit = WallTime(milliseconds(1'710'158'430'000));

// A snapshot that carries one temperature and nothing else, stamped with the given time. Its
// machine is the one the stores here are made for.
MetricsSnapshot tempAt(WallTime time, double value) {
  MetricsSnapshot s;
  s.timestamp = time;
  s.machineID = MachineID::thisMac();
  s.temperatures = TemperatureStats{value, std::nullopt, {}};
  return s;
}

// Gives each test an empty store that asks the fixture's clock for the time. Moving the clock
// therefore changes what the store takes as now, without recording anything.
class HistoryRangeSeries : public ::testing::Test {
 protected:
  HistoryStore store{MachineID::thisMac(), std::nullopt, [this] { return clock.now(); },
                     HistoryStore::dayBeforeIn("")};
  FakeWallClock clock{noonAndABit};

  void record(double value) { store.record(tempAt(clock.now(), value)); }
  // Readings one a second; the clock ends on the second after the last.
  void recordEachSecond(const std::vector<double>& values) {
    // Three values recorded from 11:58:00 are stamped :00, :01 and :02, and the clock is left at
    // :03.
    for (double v : values) {
      record(v);
      clock.advance(seconds(1));
    }
  }
};

// Counts the points that hold a reading; gaps are points too, but have no value.
int countValues(const std::vector<TimedValue>& points) {
  return int(std::count_if(points.begin(), points.end(), [](const TimedValue& p) { return p.value.has_value(); }));
}

TEST_F(HistoryRangeSeries, EveryRangeGivesItsFullCountOfPointsEvenWithoutSamples) {
  struct Case {
    HistoryRange range;
    std::size_t points;
  };
  // Five minutes are 300 single seconds. The minute ranges have one point per finished minute plus
  // the newest second, so an hour gives 60 + 1. The hour ranges add the current hour as well: a
  // week gives 7 * 24 + 1 + 1 = 170, and a month 720 + 2 = 722.
  for (const Case& c : {Case{HistoryRange::fiveMinutes, 300}, Case{HistoryRange::hour, 61}, Case{HistoryRange::day, 1441},
                        Case{HistoryRange::twoDays, 2881}, Case{HistoryRange::week, 170}, Case{HistoryRange::month, 722}}) {
    for (bool worst : {false, true}) {
      const auto points = series(store, temp, c.range, worst);
      ASSERT_EQ(points.size(), c.points) << label(c.range);
      EXPECT_EQ(countValues(points), 0) << label(c.range);
      // The last point stands at the present moment even with no samples, so a chart's right edge
      // is now and not the last reading.
      EXPECT_EQ(points.back().time, clock.now()) << label(c.range);
      // Times must rise strictly: two points at the same time, for instance a finished minute and
      // the newest second, would fail here.
      for (std::size_t i = 1; i < points.size(); ++i) ASSERT_LT(points[i - 1].time, points[i].time) << label(c.range);
    }
  }
}

TEST_F(HistoryRangeSeries, MinutesGiveTheirMeanOrWorstAndAGapWhereEmpty) {
  // Two minutes ago: 10, 10, 70. Last minute: nothing. Now: a fresh reading.
  clock.set(noonAndABit - minutes(2) - seconds(30));
  recordEachSecond({10, 10, 70});
  clock.set(noonAndABit);
  record(55);

  // This is 11:58:00. Point 60 is the newest second and 59 the minute from 11:59, which puts 11:58
  // at 58.
  const auto twoMinutesAgo = noonAndABit - seconds(30) - minutes(2);
  for (bool worst : {false, true}) {
    const auto points = series(store, temp, HistoryRange::hour, worst);
    ASSERT_EQ(points.size(), 61u);
    EXPECT_EQ(points[58].time, twoMinutesAgo);
    // The mean is (10 + 10 + 70) / 3 = 30, the worst is 70.
    EXPECT_EQ(points[58].value, worst ? 70 : 30);
    EXPECT_EQ(points[59], (TimedValue{twoMinutesAgo + minutes(1), std::nullopt})) << "an empty minute is a gap";
    EXPECT_EQ(points[60], (TimedValue{noonAndABit, 55})) << "the newest second carries the raw reading";
  }
  // The live range ignores `worst` and places the seconds as the store does.
  EXPECT_EQ(series(store, temp, HistoryRange::fiveMinutes, true), store.lastSeconds(300, temp));
}

TEST_F(HistoryRangeSeries, HoursEndWithTheCurrentHourAndTheNewestSecond) {
  // The readings fall at 10:00:30 and 10:00:31, in the hour from 10:00; the one half an hour ago
  // falls at 11:30:30, in the next hour.
  clock.set(noonAndABit - hours(2));
  recordEachSecond({20, 40});
  clock.set(noonAndABit - minutes(30));
  record(50);
  clock.set(noonAndABit - seconds(1) - milliseconds(200));
  record(90);  // 1.2 s old at the end: the newest second has no value
  clock.set(noonAndABit);

  const WallTime hourStart = noonAndABit - seconds(30);  // noon
  const auto points = series(store, temp, HistoryRange::week, false);
  ASSERT_EQ(points.size(), 170u);
  // Index 168 is the current hour, so two hours earlier is 166, with the mean of 20 and 40.
  EXPECT_EQ(points[166], (TimedValue{hourStart - hours(2), 30}));
  // The 90 counts for the current hour although it is too old for the newest second, so the two
  // last points can differ.
  EXPECT_EQ(points[168], (TimedValue{hourStart, 90})) << "the current hour so far";
  EXPECT_EQ(points[169], (TimedValue{noonAndABit, std::nullopt}));
  // The minute ranges show of the running minute only the newest second.
  const auto hour = series(store, temp, HistoryRange::hour, false);
  // The 90 was read in the running minute, which has no point of its own in the minute ranges, so
  // it does not appear at the end of this series.
  EXPECT_EQ(hour.back(), (TimedValue{noonAndABit, std::nullopt}));
}

// A chart evaluated with every sample: the memo answers as the query does at each step, and
// reads a long range's finished minutes or hours again only when a minute closed or the clock
// reached another minute (where the running minute, over but not closed, stands in). Between
// those reads every evaluation shares the finished part it read, so charts compare only the rest.
TEST(HistoryRangeSeriesMemo, AnswersAsTheQueryAndReadsFinishedPointsOnlyWhenTheyMayChange) {
  for (HistoryRange range : allHistoryRanges) {
    // The clock is declared before the store because the store's time source refers to it. Both
    // are new for each range, so no samples or reads carry over.
    FakeWallClock clock{noonAndABit};
    const auto store = std::make_shared<HistoryStore>(MachineID::thisMac(), std::nullopt, [&clock] { return clock.now(); },
                                                      HistoryStore::dayBeforeIn(""));
    const auto record = [&](double value) { store->record(tempAt(clock.now(), value)); };
    struct Step {
      const char* what;
      std::function<void()> act;
      // The total so far, not the number for this step; the steps build on each other and have to
      // run in order.
      int reads;  // finished parts read so far, of each series
    };
    const std::vector<Step> steps{
        {"first evaluation", [] {}, 1},
        {"a sample in the same minute", [&] { record(40); }, 1},
        {"a second later", [&] { clock.advance(seconds(1)); record(50); }, 1},
        {"the clock past the minute, no sample yet", [&] { clock.set(noonAndABit + seconds(31)); }, 2},
        {"evaluated again there", [] {}, 2},
        {"a sample closing the minute", [&] { record(70); }, 3},
        {"a sample in the new minute", [&] { clock.advance(seconds(1)); record(80); }, 3},
    };
    SeriesMemo memo;
    std::shared_ptr<const ChartSeries::Finished> sharedBefore;
    int readsBefore = 0;
    for (const Step& step : steps) {
      step.act();
      for (bool worst : {false, true})
        EXPECT_EQ(memo.series(store, temp, range, worst), series(*store, temp, range, worst)) << label(range) << ": " << step.what;
      // The mean and the worst are separate series with separate finished parts, so each expected
      // read counts twice. The live range has no finished part and stays at 0.
      EXPECT_EQ(memo.finishedReads(), isLive(range) ? 0 : 2 * step.reads) << label(range) << ": " << step.what;
      // The chart asks for the mean, which the memo has just answered. An extra read caused here
      // would show up in the count of the next step.
      const ChartSeries chart = memo.chartSeries(store, temp, range, false);
      EXPECT_EQ(chart.points(), series(*store, temp, range, false)) << label(range) << ": " << step.what;
      EXPECT_EQ(chart.finished() != nullptr, !isLive(range)) << label(range) << ": " << step.what;
      // The pointers are compared, not the contents: without a new read the chart must get the
      // very same finished part. The first step is passed over, since its one read differs from
      // the initial 0.
      if (!isLive(range) && step.reads == readsBefore) {
        EXPECT_EQ(chart.finished(), sharedBefore) << label(range) << ": " << step.what;
      }
      sharedBefore = chart.finished();
      readsBefore = step.reads;
    }
  }
}

TEST(HistoryRangeFacts, LabelsLengthsAndHoverPrecision) {
  using Kind = ChartHoverReadout::Moment::Kind;
  struct Case {
    HistoryRange range;
    int minutes;
    const char* label;
    Kind hover;
  };
  const WallTime t = noonAndABit;
  // Finger or pointer precision follows the size of a point: seconds in the live range, minutes up
  // to 48 h, hours beyond. The 48 h range has a kind of its own, as the same time of day comes
  // twice in it.
  for (const Case& c : {Case{HistoryRange::fiveMinutes, 5, "5 min", Kind::second}, Case{HistoryRange::hour, 60, "1 h", Kind::minute},
                        Case{HistoryRange::day, 1440, "24 h", Kind::minute}, Case{HistoryRange::twoDays, 2880, "48 h", Kind::minuteOfDay},
                        Case{HistoryRange::week, 10080, "7 d", Kind::hour}, Case{HistoryRange::month, 43200, "30 d", Kind::hour}}) {
    EXPECT_EQ(minutesOf(c.range), c.minutes);
    EXPECT_EQ(label(c.range), c.label);
    EXPECT_EQ(isLive(c.range), c.range == HistoryRange::fiveMinutes);
    EXPECT_EQ(hoverMoment(c.range, t, false), (ChartHoverReadout::Moment{c.hover, t})) << c.label;
    // The last point of the long ranges is a single second, so it is named to the second whatever
    // the range.
    EXPECT_EQ(hoverMoment(c.range, t, true), ChartHoverReadout::Moment::second(t)) << "the newest second, " << c.label;
  }
}

TEST(HistoryRangeFacts, TimeLabelsRunFromTheOldestEndToNow) {
  using Labels = std::vector<std::string>;
  // Sunday 2026-12-13 21:00 UTC; in Tokyo already Monday.
  const WallTime now = WallTime(milliseconds(1'797'195'600'000));
  // Calendar, locale and time zone are passed in, so the texts do not depend on the settings of
  // the computer running the test.
  auto labels = [&](HistoryRange r, const char* locale = "en_US", const char* zone = "UTC") {
    return timeLabelTexts(r, now, "gregorian", locale, zone);
  };
  EXPECT_EQ(labels(HistoryRange::fiveMinutes), (Labels{"5 min ago", "4", "3", "2", "1", "Now"}));
  EXPECT_EQ(labels(HistoryRange::hour), (Labels{"1 h ago", "50", "40", "30", "20", "10", "Now"}));
  EXPECT_EQ(labels(HistoryRange::day), (Labels{"24 h ago", "18 h", "12 h", "6 h", "Now"}));
  EXPECT_EQ(labels(HistoryRange::twoDays), (Labels{"48 h ago", "36 h", "24 h", "12 h", "Now"}));
  // Seven days before a Sunday is a Sunday, so the row opens with Sun and the present one is
  // written as Now.
  EXPECT_EQ(labels(HistoryRange::week), (Labels{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Now"}));
  // It is 06:00 on Monday in Tokyo, so the oldest day there is a Monday as well: the weekday is
  // taken in the given zone.
  EXPECT_EQ(labels(HistoryRange::week, "en_US", "Asia/Tokyo").front(), "Mon");
  EXPECT_EQ(labels(HistoryRange::week, "de_DE").front(), "So");
  // Thirty days before December 13 is November 13, and the labels go on in steps of five days
  // across the end of the month; the seventh place is Now.
  EXPECT_EQ(labels(HistoryRange::month),
            (Labels{"Nov 13", "Nov 18", "Nov 23", "Nov 28", "Dec 3", "Dec 8", "Now"}));
  EXPECT_EQ(timeLabels(HistoryRange::day, now, "gregorian", "en_US", "UTC").count(), 5);
}

TEST(HistoryRangeNotes, SayNothingWhereTheChartAgreesWithThePicker) {
  const std::string fixedDay = "This chart always shows 24 h. The range picker does not change it.";
  const std::string live = "Live data only: this chart shows the last 5 min at every range.";
  // The second argument names the picker range that matches the chart, at which the note stays
  // silent. Without a match, as in the next line, the note speaks at every range.
  const auto dayNote = HistoryRangeNote::fixed("24 h", HistoryRange::day);
  const auto unmatched = HistoryRangeNote::fixed("2 h, against yesterday", std::nullopt);
  for (HistoryRange r : allHistoryRanges) {
    EXPECT_EQ(dayNote.text(r), r == HistoryRange::day ? std::nullopt : std::optional(fixedDay)) << label(r);
    EXPECT_EQ(unmatched.text(r),
              "This chart always shows 2 h, against yesterday. The range picker does not change it.")
        << label(r);
    EXPECT_EQ(HistoryRangeNote::liveOnly().text(r), r == HistoryRange::fiveMinutes ? std::nullopt : std::optional(live))
        << label(r);
  }
}

TEST(HistoryRangeNotes, TheNoteSitsUnderTheTileOnlyWhereItSaysSomething) {
  View tile = View(Color::white()).frame(FixedFrame{.width = 300, .height = 100});
  // The tile has a fixed height of 100, so whatever the result adds to that comes from the note
  // and its spacing.
  auto height = [&](HistoryRange range, DetailChartSize size) {
    EnvironmentValues env;
    env.set<HistoryRangeKey>(range);
    env.set<DetailChartSizeKey>(size);
    ViewGraph g(env);
    g.update(HistoryRangeNoteModifier{tile, HistoryRangeNote::liveOnly()});
    return g.sizeThatFits(ProposedSize{300.0, std::nullopt}).height;
  };
  // At five minutes the note has no text and must take no room at all, not even a gap.
  EXPECT_EQ(height(HistoryRange::fiveMinutes, DetailChartSize::standard), 100);
  EXPECT_GT(height(HistoryRange::hour, DetailChartSize::standard), 100 + 12);
  // The note shrinks with the chart size, so the same text at 40 percent takes less height.
  EXPECT_LT(height(HistoryRange::hour, DetailChartSize(40)), height(HistoryRange::hour, DetailChartSize::standard));
}

TEST(HistoryRangePickers, TheLivePickerSetsTheRangeAndTheDrawnOneTakesNoInput) {
  HistoryRange range = HistoryRange::fiveMinutes;
  Binding<HistoryRange> binding([&] { return range; }, [&](HistoryRange r) { range = r; });

  ViewGraph live;
  live.update(HistoryRangePicker{binding, false});
  // The tree is kept in a variable because the picker pointer below refers into it.
  const AccessibilityNode tree = live.accessibilityTree();
  const AccessibilityNode* picker = tree.find("History range");
  ASSERT_NE(picker, nullptr);
  ASSERT_EQ(picker->children.size(), 6u);
  EXPECT_EQ(picker->children[4].label, "7 d");
  // The children stand in the order of the ranges, so index 4 is the week, and pressing it writes
  // through the binding.
  EXPECT_TRUE(picker->children[4].perform("press"));
  EXPECT_EQ(range, HistoryRange::week);

  ViewGraph drawn;
  drawn.update(HistoryRangePicker{binding, true});
  EXPECT_EQ(drawn.accessibilityTree().find("History range"), nullptr);
  const Size size = drawn.idealSize();
  EXPECT_EQ(size.height, 28 + 2 * 2);
  drawn.layout(size);
  // The drawn picker takes up its full room but lets a hit at its centre pass, so it cannot change
  // the range.
  EXPECT_FALSE(drawn.hitTest({size.width / 2, size.height / 2}));
}

TEST(DetailChartSizeKeys, ShortcutsStepTheSizeAndStopAtItsEnds) {
  DetailChartSize size(150);
  Binding<DetailChartSize> binding([&] { return size; }, [&](DetailChartSize s) { size = s; });
  ViewGraph g;
  g.update(DetailChartSizeShortcuts{binding});
  // The shortcuts live in a view that takes no space and gives assistive technology nothing to
  // read.
  EXPECT_EQ(g.idealSize(), (Size{0, 0}));
  EXPECT_TRUE(g.accessibilityTree().leaves().empty());
  auto press = [&](const char* key) {
    g.handleKey(KeyPress{Key::character, key, KeyModifiers::command});
    g.update(DetailChartSizeShortcuts{binding});
    return size.percent();
  };
  EXPECT_EQ(press("0"), 100);
  EXPECT_EQ(press("="), 110);
  EXPECT_EQ(press("+"), 120);
  EXPECT_EQ(press("-"), 110);
  // Written directly, with no update of the view in between. The next key must start from the size
  // in the binding: starting from the earlier 110 would give 120 and not stop at 200.
  size = DetailChartSize::largest;
  EXPECT_EQ(press("="), 200);
  size = DetailChartSize::smallest;
  EXPECT_EQ(press("-"), 40);
}

TEST(DetailChartSizeKeys, TheSliderClampsAndSnapsWhatItWrites) {
  DetailChartSize size;
  Binding<int> percent = DetailChartSizeControl::percentOf(
      Binding<DetailChartSize>([&] { return size; }, [&](DetailChartSize s) { size = s; }));
  EXPECT_EQ(percent.get(), 100);
  // Values snap to the nearest ten, with halves going up, so 45 becomes 50 and 44 becomes 40;
  // those outside the limits end at 200 or 40.
  for (auto [written, kept] : std::vector<std::pair<int, int>>{{137, 140}, {300, 200}, {-5, 40}, {45, 50}, {44, 40}}) {
    percent.set(written);
    EXPECT_EQ(size.percent(), kept) << written;
  }
}

}  // namespace
}  // namespace vorbel
