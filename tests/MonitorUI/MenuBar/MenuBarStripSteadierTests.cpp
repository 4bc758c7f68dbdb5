/*
 * Timed snapshots go through a MenuBarStripSteadier, and the tests compare what the strip shows
 * after each one. The steadier remembers earlier samples, so the samples of a case must pass
 * through one instance in order, and each case starts with a new one. Time is the number given to
 * snapshotAt, so a hold of five seconds is tested without waiting. Most tests use shown() to run
 * the samples and a small function to turn the slot into text. The last test drives SteadyLevel
 * directly, without boards or layouts.
 */
#include "MonitorUI/MenuBar/MenuBarStripSteadier.h"
#include "MonitorUI/MachineFixtures.h"

#include <gtest/gtest.h>

#include <functional>

namespace vorbel {
namespace {

using namespace test_support;
using Item = MenuBarItem;
using Form = MenuBarForm;

// With a single entry, the first slot that shown() reads is the one under test.
MenuBarLayout only(Item item, Form form) { return MenuBarLayout({{item, form, true}}); }

MetricsSnapshot withLoad(double t, double load) {
  MetricsSnapshot s = snapshotAt(t);
  CPUStats cpu;
  cpu.cores = cores(CoreType::general, 0, {load});
  s.cpu = cpu;
  return s;
}

// Without a value the snapshot is still live but has no temperatures. That is a different case
// from an empty Sample, which takes the machine offline.
MetricsSnapshot withTemperature(double t, std::optional<double> fahrenheit) {
  MetricsSnapshot s = snapshotAt(t);
  if (fahrenheit) s.temperatures = TemperatureStats{fahrenheit, std::nullopt, {}};
  return s;
}

// One sample of a timed case: the snapshot this Mac delivers (none: this Mac goes offline).
using Sample = std::optional<MetricsSnapshot>;

// Feeds the samples through one steadier and answers the first slot's shown text after each.
std::vector<std::string> shown(MenuBarStripSteadier& steadier, const MenuBarLayout& layout, const std::vector<Sample>& samples,
                               const std::function<std::string(const StripSlot&)>& text) {
  std::vector<std::string> out;
  for (const Sample& sample : samples) {
    // An empty sample becomes an offline entry without a snapshot, which is how a case makes the
    // steadier forget in the middle of a run.
    MachineBoard board = sample ? boardOf({liveEntry(*sample)}) : boardOf({entryOf(MachineStatus::offline, std::nullopt)});
    MenuBarStripModel model = steadier.strip(board, layout, MenuBarLabels::icons);
    // The text function is called just when there is a slot, so it may assume one. An offline
    // strip still has its slot, whose number is a dash.
    out.push_back(model.slots.empty() ? "" : text(model.slots.front()));
  }
  return out;
}

// Needs a slot in number form, since the reading is used without a null check. The words follow
// the raw values of HeatLevel: 0 calm, 1 warm, 2 hot. A reading without a level gives the number
// alone.
std::string numberAndLevel(const StripSlot& slot) {
  const StripReading* r = slot.reading();
  static const char* words[] = {"calm", "warm", "hot"};
  return r->text.number + (r->level ? std::string(" ") + words[rawValue(*r->level)] : "");
}

// Gives the fill in fourteenths, rounded to the nearest: 0.57 * 14 = 7.98 gives 8, and 0.95 * 14 =
// 13.3 gives 13. Needs a slot in bar form.
std::string fillOf(const StripSlot& slot) { return std::to_string(static_cast<int>(slot.bar()->fill * 14 + 0.5)); }

struct LoadCase {
  const char* name;
  std::vector<std::pair<double, double>> samples;  // (sample time, load)
  std::vector<std::string> expected;
};

TEST(StripSteadier, LoadNumbersConfirmChangesAndHoldLevels) {
  // Warm starts at 70 and hot at 90, with a margin of 2 below each for falling. A new number needs
  // the same value on two samples in a row: after 45, the 46 waits, the 47 replaces it and starts
  // its own count, and the second 47 shows. A change of level skips the wait, and while a level is
  // held its number is held too, so 69 after 72 still reads "72 warm".
  const LoadCase cases[] = {
      {"first sample shows at once", {{0, 0.45}}, {"45 calm"}},
      {"a change shows on its second sample", {{0, 0.45}, {1, 0.46}, {2, 0.47}, {3, 0.47}}, {"45 calm", "45 calm", "45 calm", "47 calm"}},
      {"a value in between starts again", {{0, 0.45}, {1, 0.46}, {2, 0.45}}, {"45 calm", "45 calm", "45 calm"}},
      {"rising into warm shows at once", {{0, 0.60}, {1, 0.72}}, {"60 calm", "72 warm"}},
      {"inside the margin falls on the second sample", {{0, 0.72}, {1, 0.69}, {2, 0.69}}, {"72 warm", "72 warm", "69 calm"}},
      {"below the margin falls at once", {{0, 0.72}, {1, 0.68}}, {"72 warm", "68 calm"}},
      {"hot to warm below the margin", {{0, 0.91}, {1, 0.88}}, {"91 hot", "88 warm"}},
      {"hot held inside the margin", {{0, 0.91}, {1, 0.89}, {2, 0.89}}, {"91 hot", "91 hot", "89 warm"}},
      {"the same snapshot again counts nothing", {{0, 0.45}, {1, 0.46}, {1, 0.46}, {2, 0.46}}, {"45 calm", "45 calm", "45 calm", "46 calm"}},
  };
  for (const LoadCase& c : cases) {
    // A new steadier for each case, as numbers and levels left from the case before would hold
    // back the first sample.
    MenuBarStripSteadier steadier;
    std::vector<Sample> samples;
    for (auto [t, load] : c.samples) samples.push_back(withLoad(t, load));
    EXPECT_EQ(shown(steadier, only(Item::cpuLoad, Form::number), samples, numberAndLevel), c.expected) << c.name;
  }
}

struct TemperatureCase {
  const char* name;
  std::vector<std::pair<double, std::optional<double>>> samples;  // (sample time, °F)
  std::vector<std::string> expected;
};

TEST(StripSteadier, TemperaturesAverageOverThreeSecondsAndHold) {
  // The value is the mean of the samples less than three seconds old. With 140, 150, 150 at 0, 1
  // and 2 seconds it is 146.7, shown as 147; at 3 seconds the 140 has dropped out and 150 shows. A
  // mean one degree from the shown value is held until five seconds have passed. A level change
  // skips the mean: 150 then 195 shows 195, not 172.5. Repeating the snapshot of second 1 keeps
  // 155, while counting it twice would make the mean 156.7.
  const TemperatureCase cases[] = {
      {"small moves hold the shown value", {{0, 150}, {1, 152}, {2, 151}}, {"150", "150", "150"}},
      {"held at most five seconds", {{0, 150}, {1, 151}, {2, 151}, {3, 151}, {4, 151}, {5, 151}},
       {"150", "150", "150", "150", "150", "151"}},
      {"a sample three seconds old no longer counts", {{0, 140}, {1, 150}, {2, 150}, {3, 150}}, {"140", "145", "147", "150"}},
      {"a level change shows the current reading", {{0, 150}, {1, 195}}, {"150", "195"}},
      {"an absent reading clears", {{0, 150}, {1, std::nullopt}, {2, 151}}, {"150", "\u2013", "151"}},
      {"the same snapshot again is no new sample", {{0, 150}, {1, 160}, {1, 160}}, {"150", "155", "155"}},
      // The clock set back: samples dated after the current one no longer count, and a held
      // value dated after it is replaced.
      {"clock set back drops later samples", {{10, 220}, {2, 150}}, {"220", "150"}},
      {"clock set back ends the hold", {{10, 150}, {2, 151}}, {"150", "151"}},
  };
  for (const TemperatureCase& c : cases) {
    MenuBarStripSteadier steadier;
    std::vector<Sample> samples;
    for (auto [t, f] : c.samples) samples.push_back(withTemperature(t, f));
    auto number = [](const StripSlot& s) { return s.reading()->text.number; };
    EXPECT_EQ(shown(steadier, only(Item::cpuTemp, Form::number), samples, number), c.expected) << c.name;
  }
}

TEST(StripSteadier, ShownTemperatureHeatStaysInItsLevelsBand) {
  MenuBarStripSteadier steadier;
  std::vector<Sample> samples{withTemperature(0, 195), withTemperature(1, 193)};
  MachineBoard board = boardOf({liveEntry(*samples[0])});
  // Called for the state it leaves behind: the second strip below can hold 195 and warm just
  // because this sample went through the same steadier first.
  steadier.strip(board, only(Item::cpuTemp, Form::number), MenuBarLabels::icons);
  MenuBarStripModel model = steadier.strip(boardOf({liveEntry(*samples[1])}), only(Item::cpuTemp, Form::number), MenuBarLabels::icons);
  const StripReading* r = model.slots[0].reading();
  // 193 °F lies inside the margin of the warm threshold (194): still warm, and shown as 195 held.
  EXPECT_EQ(r->level, HeatLevel::warm);
  // The heat has to agree with the held level. The newest reading is under the warm threshold, yet
  // the heat may not drop below 0.55.
  EXPECT_GE(*r->heat, 0.55);
}

TEST(StripSteadier, BarsConfirmChanges) {
  struct Case {
    const char* name;
    Item item;
    std::vector<Sample> samples;
    std::vector<std::string> expected;
  };
  // Swap in use out of a fixed 8 GiB, given in bytes. 2 GiB is a fill of 0.25, which fillOf gives
  // as 4 (3.5 rounded up), and 4 GiB is 0.5, given as 7.
  auto swapped = [](double t, double usedGiB) {
    MetricsSnapshot s = snapshotAt(t);
    s.swap = SwapStats{static_cast<std::uint64_t>(usedGiB * 1073741824.0), static_cast<std::uint64_t>(8 * 1073741824.0)};
    return s;
  };
  // Bars follow the rule of the numbers: a step waits for a second sample unless the level
  // changes, as from 0.5 to 0.95. The swap case shows that the wait does not depend on a heat
  // level.
  const Case cases[] = {
      {"a one-sample step does not move", Item::cpuLoad, {withLoad(0, 0.5), withLoad(1, 0.57), withLoad(2, 0.5)}, {"7", "7", "7"}},
      {"two samples move it", Item::cpuLoad, {withLoad(0, 0.5), withLoad(1, 0.57), withLoad(2, 0.57)}, {"7", "7", "8"}},
      {"a level change moves it at once", Item::cpuLoad, {withLoad(0, 0.5), withLoad(1, 0.95)}, {"7", "13"}},
      {"a neutral bar confirms too", Item::swap, {swapped(0, 2), swapped(1, 4), swapped(2, 4)}, {"4", "4", "7"}},
  };
  for (const Case& c : cases) {
    MenuBarStripSteadier steadier;
    EXPECT_EQ(shown(steadier, only(c.item, Form::bar), c.samples, fillOf), c.expected) << c.name;
  }
}

// Each load makes one performance core, numbered from 0, so the length of the list decides how
// many cores the steadier sees.
MetricsSnapshot withCores(double t, std::vector<double> loads) {
  MetricsSnapshot s = snapshotAt(t);
  CPUStats cpu;
  cpu.cores = cores(CoreType::performanceCore, 0, std::move(loads));
  s.cpu = cpu;
  return s;
}

// Each core bar's fill in quarters, with the first letter of its level.
std::string coreFills(const StripSlot& slot) {
  std::string out;
  for (const auto& group : slot.cores()->groups)
    for (const StripBar& bar : group) {
      // The fill arrives already rounded to a quarter, so the cast loses nothing: a load of 0.4 is
      // expected as 2, though 0.4 * 4 cut off would be 1.
      out += std::to_string(static_cast<int>(bar.fill * 4));
      // The raw value of the level picks the letter: c for calm, w for warm, h for hot. A bar
      // without a level gets no letter.
      if (bar.level) out += "cwh"[rawValue(*bar.level)];
      out += " ";
    }
  return out;
}

TEST(StripSteadier, CoreBarsRestartWhenTheCoresChange) {
  MenuBarStripSteadier steadier;
  MenuBarLayout layout = only(Item::everyCore, Form::bar);
  // A new core shows the bars unsteadied for that sample; the next sample starts afresh, so
  // its values show at once.
  std::vector<Sample> samples{withCores(0, {0.5, 0.3}), withCores(1, {0.5, 0.3}), withCores(2, {0.5, 0.4}),
                              withCores(3, {0.5, 0.4, 0.25}), withCores(4, {0.5, 0.3, 0.25}), withCores(5, {0.5, 0.3, 0.25})};
  // At second 2 the 0.4 would raise the second core from 1 to 2 quarters, but it waits. At second
  // 3 the third core appears and the 2 shows unsteadied. At second 4 the count is the same again
  // but no state was kept, so the drop back to 1 shows at once.
  std::vector<std::string> got = shown(steadier, layout, samples, coreFills);
  EXPECT_EQ(got, (std::vector<std::string>{"2c 1c ", "2c 1c ", "2c 1c ", "2c 2c 1c ", "2c 1c 1c ", "2c 1c 1c "}));
  // One state for each of the three cores now present; nothing is left over from the time with
  // two.
  EXPECT_EQ(steadier.state().coreBars.size(), 3u);
}

// The first live sample already keeps the cores' state, so the second one is steadied too:
// at start, after coming back from offline, and when the cores join the strip.
TEST(StripSteadier, CoreBarsSteadyFromTheFirstLiveSample) {
  const MenuBarLayout cores = only(Item::everyCore, Form::bar);
  const MenuBarLayout load = only(Item::cpuLoad, Form::number);
  struct Case {
    const char* name;
    std::vector<Sample> before;  // fed with the cpu load layout when `joins`, else with the cores
    bool joins;
    std::vector<Sample> samples;
    std::vector<std::string> expected;
  };
  // Loads of 0.72 and 0.69 both round to 3 quarters, so in those cases the letter alone tells
  // whether the level was held. After offline, 0.5 shows at once although 0.9 came before, and the
  // next sample's 0.25 already has to wait. When the cores join, the earlier 0.3 was fed without a
  // core item, so 0.72 counts as their first value.
  const std::vector<Case> cases{
      {"start: a lower value waits for confirmation", {}, false,
       {withCores(0, {0.5, 0.5}), withCores(1, {0.25, 0.5}), withCores(2, {0.25, 0.5})},
       {"2c 2c ", "2c 2c ", "1c 2c "}},
      {"start: a level falls only after two samples in its margin", {}, false,
       {withCores(0, {0.72}), withCores(1, {0.69}), withCores(2, {0.69})},
       {"3w ", "3w ", "3c "}},
      {"back from offline", {withCores(0, {0.9}), std::nullopt}, false,
       {withCores(2, {0.5, 0.5}), withCores(3, {0.25, 0.5})},
       {"2c 2c ", "2c 2c "}},
      {"cores join the strip", {withCores(0, {0.3})}, true,
       {withCores(1, {0.72}), withCores(2, {0.69})},
       {"3w ", "3w "}},
  };
  for (const Case& c : cases) {
    MenuBarStripSteadier steadier;
    // Run for its effect on the steadier, and the returned texts are dropped. An empty list leaves
    // the steadier as new.
    shown(steadier, c.joins ? load : cores, c.before, [](const StripSlot&) { return std::string(); });
    EXPECT_EQ(shown(steadier, cores, c.samples, coreFills), c.expected) << c.name;
  }
}

TEST(StripSteadier, ForgetsEverythingWhenNotLive) {
  MenuBarStripSteadier steadier;
  // After the gap 0.47 shows at once. Had the 45 been remembered, 47 would be a change still
  // waiting for its second sample.
  std::vector<Sample> samples{withLoad(0, 0.45), withLoad(1, 0.46), std::nullopt, withLoad(3, 0.47)};
  EXPECT_EQ(shown(steadier, only(Item::cpuLoad, Form::number), samples, numberAndLevel),
            (std::vector<std::string>{"45 calm", "45 calm", "\u2013", "47 calm"}));
  // Leaving the strip drops an item's state.
  steadier.strip(boardOf({liveEntry(withLoad(4, 0.5))}), only(Item::gpuLoad, Form::number), MenuBarLabels::icons);
  EXPECT_TRUE(steadier.state().numbers.find(Item::cpuLoad) == steadier.state().numbers.end());
}

TEST(StripSteadier, LevelHysteresis) {
  struct Step {
    double value;
    bool isNew;
    HeatLevel expected;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  // With thresholds 70 and 90 the margins end at 68 and 88. A value inside a margin needs two new
  // samples, and a step with isNew false is the same sample seen again, so it neither counts nor
  // resets the count. A value at or under the margin falls at once, and 60 after 95 lies below
  // both, so it goes straight to calm without passing warm.
  const Case cases[] = {
      {"rises at once", {{50, true, HeatLevel::calm}, {95, true, HeatLevel::hot}}},
      {"a repeat does not count", {{75, true, HeatLevel::warm}, {69, true, HeatLevel::warm}, {69, false, HeatLevel::warm},
                                   {69, true, HeatLevel::calm}}},
      {"hot falls to calm past both margins", {{95, true, HeatLevel::hot}, {60, true, HeatLevel::calm}}},
      {"exactly the margin falls at once", {{72, true, HeatLevel::warm}, {68, true, HeatLevel::calm}}},
  };
  for (const Case& c : cases) {
    // The steps of a case share one level, because each expected result depends on the steps
    // before it.
    SteadyLevel level;
    for (const Step& s : c.steps) EXPECT_EQ(level.update(s.isNew, s.value, 70, 90), s.expected) << c.name << " at " << s.value;
  }
}

}  // namespace
}  // namespace vorbel
