// The power draw and neural engine tiles: whole-watt figures, the share of the typical peak
// and its heat, the caption, the grid, and the Neural Engine's activity and active stretches.
#include "MonitorUI/EntryChanges.h"
#include "MonitorUI/HistoryTiles/Tile15PowerDraw.h"
#include "MonitorUI/HistoryTiles/Tile19NeuralEngine.h"
#include "MonitorUI/MachineFixtures.h"

#include <gtest/gtest.h>

#include <functional>

namespace vorbel {
namespace {

namespace Power = Tile15PowerDrawModel;
using Values = std::vector<std::optional<double>>;

// Goes through Power::specs rather than filling a Spec by hand, so the limit passes the same
// checks as a real machine's: a limit of 0 or -4 comes back as no limit at all. The list is
// assumed to hold at least one spec, because front() on an empty one is undefined.
Power::Spec specWithLimit(std::optional<double> limit) {
  MachineInfo machine = MachineInfo::placeholder();
  machine.chip.cpuPackageLimitWatts = limit;
  return Power::specs(machine).front();
}

TEST(PowerDrawCard, FiguresColoursAndTheBarFollowTheTypicalPeak) {
  struct Case {
    std::optional<double> watts;
    StatText text;
    std::optional<HeatLevel> level;
  };
  // Shares are taken of 35 W: 12.4 is 0.35 and calm, 30 is 0.86 and warm, 31.5 is 0.9 and hot. The
  // text depends on the rounded figure: -0.4 rounds to zero and shows "0" without a minus sign,
  // while -0.6 would round to -1 and shows as missing, though its level stays calm. Only an absent
  // reading has no level.
  for (const Case& c : {
           Case{12.4, {"12", "W"}, HeatLevel::calm},
           Case{30, {"30", "W"}, HeatLevel::warm},
           Case{31.5, {"32", "W"}, HeatLevel::hot},
           Case{0.3, {"0", "W"}, HeatLevel::calm},
           Case{-0.4, {"0", "W"}, HeatLevel::calm},
           Case{-0.6, StatText::missing(), HeatLevel::calm},
           Case{std::nullopt, StatText::missing(), std::nullopt},
       }) {
    const Power::Card card{specWithLimit(35), c.watts};
    // The -1 stands in for an absent reading in the failure message only; the card itself gets the
    // optional.
    EXPECT_EQ(card.wattsText(), c.text) << c.watts.value_or(-1);
    EXPECT_EQ(card.level(), c.level) << c.watts.value_or(-1);
  }
  EXPECT_NEAR(*(Power::Card{specWithLimit(35), 12.4}.share()), 0.354, 1e-3);
  EXPECT_FALSE((Power::Card{specWithLimit(std::nullopt), 12.4}.level())) << "without a typical peak, calm colours only";
}

TEST(PowerDrawCard, TheSparklineTopIsThePeakElseTheHighestDrawElse360) {
  // The peak fixes the scale even when a sample, here 80 W, lies above it.
  EXPECT_EQ((Power::Card{specWithLimit(35), 5}.scaleTop({80.0})), 35);
  // The gap and the absurd 1e13 are both passed over, which leaves 7.5 as the highest draw.
  EXPECT_EQ((Power::Card{specWithLimit(std::nullopt), 5}.scaleTop({3.0, std::nullopt, 7.5, 1e13})), 7.5);
  // Zero and negative draws cannot span a scale, so the fixed top applies.
  EXPECT_EQ((Power::Card{specWithLimit(std::nullopt), 5}.scaleTop({0.0, -2.0, std::nullopt})), 360);
}

TEST(PowerDrawTile, SpecsCaptionsAndGridRows) {
  const Power::Spec spec = specWithLimit(35);
  EXPECT_EQ(spec.part, "Chip power");
  EXPECT_EQ(spec.partSymbol, "bolt.square.fill");
  EXPECT_FALSE(specWithLimit(0).limitWatts);
  EXPECT_FALSE(specWithLimit(-4).limitWatts);
  struct Case {
    std::vector<Power::Spec> specs;
    HistoryRange range;
    const char* caption;
  };
  // The caption depends on the number of specs first: a single card names its own scale, two cards
  // with different limits share a general sentence, and no card leaves the range alone.
  for (const Case& c : {
           Case{{spec}, HistoryRange::fiveMinutes, "Last 5 min, 0 to 35 W scale."},
           Case{{specWithLimit(std::nullopt)}, HistoryRange::fiveMinutes, "Last 5 min, 0 to the highest draw."},
           Case{{spec, specWithLimit(52)}, HistoryRange::week, "Last 7 d, each card to its own typical peak."},
           Case{{}, HistoryRange::hour, "Last 1 h."},
       })
    EXPECT_EQ(Power::caption(c.specs, c.range), c.caption);
  using Rows = std::vector<std::vector<std::optional<int>>>;
  // The last row is padded to the full column count, so four cards in three columns leave two
  // empty cells. Zero cards give no row, not a padded one.
  EXPECT_EQ(Power::rows(4, 3), (Rows{{0, 1, 2}, {3, std::nullopt, std::nullopt}}));
  EXPECT_EQ(Power::rows(1, 1), (Rows{{0}}));
  EXPECT_EQ(Power::rows(0, 3), Rows{});
  // Specs and value lists are paired by position. A card's draw is the last value of its list, so
  // {1, 2} gives 2 and an empty list gives none.
  const auto cards = Power::cards({spec, spec}, {{1.0, 2.0}, {}});
  ASSERT_EQ(cards.size(), 2u);
  EXPECT_EQ(cards[0].watts, 2.0);
  EXPECT_FALSE(cards[1].watts);
}

// The detail window builds the power tile again with every sample and compares it with the one
// before: readings it does not show (the process lists, memory) leave it equal, while what its
// cards show makes it differ.
TEST(PowerDrawTile, DiffersOnlyWithWhatItShows) {
  using namespace std::chrono_literals;
  MetricsSnapshot settled = test_support::snapshotAt(0);
  settled.power = PowerStats{.cpuWatts = 3, .gpuWatts = 2, .packageWatts = 5};
  // The process list has to be filled here, because the first change below writes to its element
  // 0.
  settled.processes = ProcessStats{.topByCPU = {ProcessUsage{.pid = 1, .name = "a", .cpuPercent = 5}}};
  // The flag at the end of each entry tells whether the tile must differ. A new package draw alone
  // must not count, whereas a later lastHeardAt must. The Neural Engine's draw is left out of the
  // settled snapshot, so that change takes it from absent to present.
  const std::vector<test_support::EntryChange> changes{
      {"another app on top", [](auto& e) { e->snapshot.edit().processes->topByCPU[0].name = "b"; }, false},
      {"memory read anew", [](auto& e) { e->snapshot.edit().memory = MemoryStats{.totalBytes = 8, .usedBytes = 4}; }, false},
      {"a new package draw", [](auto& e) { e->snapshot.edit().power->packageWatts = 6; }, false},
      {"a newer sample", [](auto& e) { e->lastHeardAt = *e->lastHeardAt + 1s; }, true},
      {"no longer live", [](auto& e) { e->status = MachineStatus::offline; }, true},
      {"the Neural Engine's draw read", [](auto& e) { e->snapshot.edit().power->aneWatts = 0.2; }, true},
      {"chip power no longer read", [](auto& e) { e->snapshot.edit().power.reset(); }, true},
      {"another typical peak", [](auto& e) { e->info.chip.cpuPackageLimitWatts = 7; }, true},
      {"no machine", [](auto& e) { e.reset(); }, true}};
  test_support::expectDiffersOnlyWithWhatItShows(test_support::liveEntry(settled), changes,
                                                 [](const auto& entry) { return Tile15PowerDraw(entry, nullptr); });
}

TEST(NeuralEngineTile, ReadingsAndActivity) {
  struct Case {
    std::optional<double> watts;
    StatText text;
    std::optional<Tile19Activity> activity;
  };
  const auto active = Tile19Activity::active, idle = Tile19Activity::idle;
  // Activity starts strictly above 0.5 W: 0.5 is idle and 0.51 active, although both read "0.5".
  // It is judged on the raw value, not the text. The negative figure is written with the true
  // minus sign U+2212, not a hyphen.
  for (const Case& c : {Case{0.5, {"0.5", "W"}, idle}, Case{0.51, {"0.5", "W"}, active}, Case{0.04, {"0", "W"}, idle},
                        Case{2.6, {"3", "W"}, active}, Case{-0.2, {"\u22120.2", "W"}, idle},
                        Case{std::nullopt, StatText::missing(), std::nullopt}}) {
    PowerStats power;
    power.aneWatts = c.watts;
    const Tile19Reading reading(power);
    EXPECT_EQ(reading.text, c.text) << c.watts.value_or(-1);
    EXPECT_EQ(reading.activity, c.activity) << c.watts.value_or(-1);
  }
  EXPECT_EQ(Tile19Reading(std::optional<PowerStats>{}), (Tile19Reading{std::optional<PowerStats>{}}));
  // Each pair is half open: {1, 3} covers samples 1 and 2. A gap ends a run just as an idle value
  // does, and a run still going at the end of the list closes at its size, 7.
  EXPECT_EQ(Tile19NeuralEngine::activeRuns({0.1, 0.6, 0.7, std::nullopt, 0.9, 0.2, 0.8}),
            (std::vector<std::pair<int, int>>{{1, 3}, {4, 5}, {6, 7}}));
  EXPECT_TRUE(Tile19NeuralEngine::activeRuns({}).empty());
}

}  // namespace
}  // namespace vorbel
