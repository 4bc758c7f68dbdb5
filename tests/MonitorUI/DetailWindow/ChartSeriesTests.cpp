// A chart's series in its two parts: the same points make the same series whether or not their
// finished part is shared, and a change anywhere, at either end or in the middle, makes another;
// but for the newest point's time, which a long range's chart may leave to its hover.
#include "MonitorUI/DetailWindow/ChartSeries.h"
#include "MonitorUI/MachineFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace vorbel {
namespace {

using test_support::sampleTime;

// A day of minutes, finished.
std::vector<TimedValue> dayOfMinutes() {
  std::vector<TimedValue> day;
  // Minutes 5, 102, 199 and so on have no value; the others climb from 0 to 0.699 and start again
  // at minute 700. The cases below write 0.9, which no minute holds, and clear minute 720, which
  // has a value, so each edit is a real change.
  for (int i = 0; i < 1440; ++i) day.push_back({sampleTime(60 * i), i % 97 == 5 ? std::nullopt : std::optional(0.001 * (i % 700))});
  return day;
}

// The newest second after a day of minutes.
std::vector<TimedValue> newestSecond(std::optional<double> value = 0.5) { return {{sampleTime(60 * 1440 + 1), value}}; }

// Compares one fixed series with variants of it, each built by a lambda, so a single table covers
// both ways of holding the points: a finished part behind a shared pointer, or one plain vector.
TEST(ChartSeries, IsTheSameWhereItsPointsAreTheSame) {
  // This pointer goes into `before` and into the cases that use `shared`, so those compare two
  // series over the very same finished object. readAgain makes a new object, where equality has to
  // come from the points themselves.
  const auto shared = std::make_shared<const ChartSeries::Finished>(dayOfMinutes());
  const ChartSeries before(shared, newestSecond());
  using Change = std::function<ChartSeries()>;
  // The day read again: the same points, not shared.
  const auto readAgain = [](const std::function<void(std::vector<TimedValue>&)>& change) {
    // A fresh day for each call, so one case's change cannot carry over into the next.
    std::vector<TimedValue> day = dayOfMinutes();
    change(day);
    return ChartSeries(std::make_shared<const ChartSeries::Finished>(day), newestSecond());
  };
  struct Case {
    const char* name;
    Change now;
    bool same;
    // Set to true where nothing but the newest point's time moves, so that `same` is false and the
    // looser comparison still holds.
    std::optional<bool> sameButNewestTime = std::nullopt;  // none: as `same`
  };
  const Case cases[] = {
      {"the same second", [&] { return ChartSeries(shared, newestSecond()); }, true},
      {"a new value of the newest second", [&] { return ChartSeries(shared, newestSecond(0.6)); }, false},
      {"the newest second gone missing", [&] { return ChartSeries(shared, newestSecond(std::nullopt)); }, false},
      {"the newest second's time", [&] { return ChartSeries(shared, {{sampleTime(60 * 1440 + 2), 0.5}}); }, false, true},
      {"the newest second's time, the day read again", [&] {
         return ChartSeries(std::make_shared<const ChartSeries::Finished>(dayOfMinutes()), {{sampleTime(60 * 1440 + 2), 0.5}});
       }, false, true},
      {"the newest second's time and its value", [&] { return ChartSeries(shared, {{sampleTime(60 * 1440 + 2), 0.6}}); }, false},
      {"the newest second's time, none shared", [&] {
         // The newest second is the last of 1441 points in one list here, not a separate running
         // part.
         std::vector<TimedValue> all = dayOfMinutes();
         all.push_back({sampleTime(60 * 1440 + 2), 0.5});
         return ChartSeries(all);
       }, false, true},
      {"a running point more", [&] { return ChartSeries(shared, {{sampleTime(60 * 1440), 0.4}, newestSecond()[0]}); }, false},
      {"no running point", [&] { return ChartSeries(shared, {}); }, false},
      {"the day read again", [&] { return readAgain([](auto&) {}); }, true},
      {"the oldest minute read otherwise", [&] { return readAgain([](auto& d) { d.front().value = 0.9; }); }, false},
      {"a minute in the middle gone", [&] { return readAgain([](auto& d) { d[720].value.reset(); }); }, false},
      {"the newest minute read otherwise", [&] { return readAgain([](auto& d) { d.back().value = 0.9; }); }, false},
      {"the oldest minute's time", [&] { return readAgain([](auto& d) { d.front().time = sampleTime(-60); }); }, false},
      {"the same points, none shared", [&] {
         std::vector<TimedValue> all = dayOfMinutes();
         all.push_back(newestSecond()[0]);
         return ChartSeries(all);
       }, true},
      {"the oldest minute dropped, none shared", [&] {
         std::vector<TimedValue> all = dayOfMinutes();
         // Leaves 1440 points against 1441, each one place earlier than in `before`.
         all.erase(all.begin());
         all.push_back(newestSecond()[0]);
         return ChartSeries(all);
       }, false},
  };
  for (const Case& c : cases) {
    // The lambda runs here, while `shared` and `readAgain`, which it may hold by reference, are
    // still in scope.
    const ChartSeries now = c.now();
    // Both orders are tried, since a shared and an unshared series must compare alike from either
    // side.
    EXPECT_EQ(now == before, c.same) << c.name;
    EXPECT_EQ(before == now, c.same) << c.name;
    // Checks the table itself: two series must be equal exactly when their flat lists of points
    // are, however they are held.
    EXPECT_EQ(now.points() == before.points(), c.same) << c.name;
    // With the newest time moved from 86401 to 86402 seconds, == gives false and this gives true;
    // with its value also changed from 0.5 to 0.6, both give false.
    EXPECT_EQ(now.sameButNewestTime(before), c.sameButNewestTime.value_or(c.same)) << c.name;
    EXPECT_EQ(before.sameButNewestTime(now), c.sameButNewestTime.value_or(c.same)) << c.name;
  }
}

// Taken apart, a series is its finished points and then its running ones.
TEST(ChartSeries, ReadsAsItsPointsInOrder) {
  const std::vector<TimedValue> finished{{sampleTime(0), 0.1}, {sampleTime(60), std::nullopt}}, running{{sampleTime(121), 0.3}};
  const std::vector<TimedValue> all{finished[0], finished[1], running[0]};
  // The same three points, once split in two and once whole, must read alike. The missing value
  // keeps its place, so 0.3 stays at index 2.
  for (const ChartSeries& s : {ChartSeries(std::make_shared<const ChartSeries::Finished>(finished), running), ChartSeries(all)}) {
    ASSERT_EQ(s.size(), all.size());
    EXPECT_EQ(s.points(), all);
    EXPECT_EQ(s.values(), (ChartSeries::Values{0.1, std::nullopt, 0.3}));
    for (std::size_t i = 0; i < all.size(); ++i) {
      EXPECT_EQ(s[i], all[i]) << i;
    }
    EXPECT_EQ(s.back(), running[0]);
  }
  // With no running points, back() has to turn to the last finished one, here the point at 60
  // seconds that has no value.
  const ChartSeries onlyFinished(std::make_shared<const ChartSeries::Finished>(finished), {});
  EXPECT_EQ(onlyFinished.back(), finished[1]);
  EXPECT_TRUE(ChartSeries().empty());
}

// The shortest range's seconds lie a second apart up to the newest: their values alone tell two
// such series apart, and one whose values are all the same slides level. A gap, a minute, or a
// shared part of minutes before them is no such series.
TEST(ChartSeries, TellsWhetherItsPointsLieASecondApartAndComparesValuesAlone) {
  // Counts back from `newest`: four values with newest 100 get the times 97, 98, 99 and 100. The
  // index stays below the size, so the unsigned subtraction cannot wrap.
  const auto seconds = [](int newest, std::vector<std::optional<double>> values) {
    std::vector<TimedValue> points;
    for (std::size_t i = 0; i < values.size(); ++i) points.push_back({sampleTime(newest - int(values.size() - 1 - i)), values[i]});
    return points;
  };
  std::vector<TimedValue> gap = seconds(100, {0.1, 0.2, 0.3, 0.4});
  // Moves the oldest point from 97 to 96, two seconds before the next one at 98.
  gap[0].time -= std::chrono::seconds(1);
  // A running point at second 1 lies just one second after this minute, yet secondsApart() must be
  // false: having the shared part decides it.
  const auto minutes = std::make_shared<const ChartSeries::Finished>(std::vector<TimedValue>{{sampleTime(0), 0.1}});
  struct Case {
    const char* name;
    ChartSeries series;
    // The two answers are independent: minutes of equal value are level without being seconds
    // apart. A missing value matches only another missing one, so nullopt, 0.2, 0.2 is not level,
    // while a series of one point or none is both.
    bool secondsApart, level;
  };
  const Case cases[] = {{"seconds", seconds(100, {0.1, 0.2, 0.3, 0.4}), true, false},
                        {"level seconds", seconds(100, {0.2, 0.2, 0.2}), true, true},
                        {"seconds without values", seconds(100, {std::nullopt, std::nullopt}), true, true},
                        {"seconds filling", seconds(100, {std::nullopt, 0.2, 0.2}), true, false},
                        {"the newest apart", seconds(100, {0.2, 0.2, 0.3}), true, false},
                        {"one point", seconds(100, {0.1}), true, true},
                        {"none", ChartSeries(), true, true},
                        {"two seconds between the oldest two", gap, false, false},
                        {"minutes", std::vector<TimedValue>{{sampleTime(0), 0.1}, {sampleTime(60), 0.1}}, false, true},
                        {"a shared minute, a second after it", ChartSeries(minutes, {{sampleTime(1), 0.2}}), false, false},
                        {"a shared minute, level after it", ChartSeries(minutes, {{sampleTime(1), 0.1}}), false, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.series.secondsApart(), c.secondsApart) << c.name;
    EXPECT_EQ(c.series.level(), c.level) << c.name;
  }
  // Its times are 98 to 100. They are compared with 158 to 160, then with 0, 7 and 9 across a
  // shared part: neither the times nor the split may matter.
  const ChartSeries before(seconds(100, {0.1, std::nullopt, 0.3}));
  EXPECT_TRUE(before.sameValues(seconds(160, {0.1, std::nullopt, 0.3})));
  EXPECT_TRUE(before.sameValues(ChartSeries(minutes, {{sampleTime(7), std::nullopt}, {sampleTime(9), 0.3}})));
  // Each list breaks one thing: the gap filled, the oldest value changed, the newest value
  // changed, the oldest point gone, a point added. Naming the first vector's type lets the other
  // braces convert to it.
  for (const auto& values : {std::vector<std::optional<double>>{0.1, 0.2, 0.3}, {0.2, std::nullopt, 0.3}, {0.1, std::nullopt, 0.4},
                             {std::nullopt, 0.3}, {0.1, std::nullopt, 0.3, 0.3}})
    EXPECT_FALSE(before.sameValues(seconds(101, values))) << values.size();
}

}  // namespace
}  // namespace vorbel
