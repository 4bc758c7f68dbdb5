/*
 * Checks the card model that turns a machine entry, two load histories and the current time into
 * ready text, colours and states. Presence comes first: a machine that is not live, or has gone
 * silent, loses its readings and histories whatever its last snapshot holds. For a live machine
 * the tests follow the readings into heat levels, averages and clamped bars. Further tests cover
 * when two models count as equal, how a single reading chooses its colour and icon, and how
 * last-seen times follow the user's locale.
 */
#include "MonitorUI/CardModel/MachineCardModel.h"
#include "MonitorUI/MachineFixtures.h"
#include "Support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <limits>

namespace vorbel {
namespace {

using namespace test_support;
using Presence = MachineCardModel::Presence;

// Passes fixed histories, the first with a gap as its second entry. By default the time is one
// second on, well within the 5 s after which a silent machine counts as offline.
MachineCardModel build(const MachineEntry& entry, Instant now = heardAt(1)) {
  return MachineCardModel::build(entry, {0.5, std::nullopt}, {0.25}, now, LastSeenFormat{});
}

// A snapshot with a value for each reading on the card. The first temperature is calm and the
// second hot, so the hot one has to decide the state of the whole machine.
MetricsSnapshot fullSnapshot() {
  MetricsSnapshot s = snapshotAt(0);
  s.temperatures = TemperatureStats{150, 215, {}};
  s.cpu = CPUStats{cores(CoreType::general, 0, {0.3, 0.5}), {}};
  s.gpu = GPUStats{0.6, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
  MemoryStats memory;
  memory.pressure = 0.4;
  memory.pressureLevel = MemoryPressureLevel::normal;
  memory.usedBytes = 12ull << 30;
  s.memory = memory;
  s.fans = std::vector<FanReading>{{0, 1000}, {1, 2000}};
  s.network = NetworkStats{2'500'000, 40'000};
  s.disk = DiskStats{};
  s.disk->freeBytes = 512'000'000'000;
  return s;
}

TEST(CardModel, LiveCardReadings) {
  MachineCardModel m = build(liveEntry(fullSnapshot()));
  EXPECT_EQ(m.presence, Presence::live);
  EXPECT_EQ(m.subline, "MacBook \u00B7 M5 Pro");
  // The hot GPU temperature sets the machine's heat; the temperature keeps the plain style.
  EXPECT_EQ(m.status, (StateLook{StateLook::Base::hot, std::nullopt}));
  EXPECT_EQ(m.pill, m.status);
  EXPECT_EQ(m.status.word(), "Hot");
  EXPECT_EQ(m.cpuTemp.numberColor(), ColorToken::calm);  // a calm temperature keeps its colour
  // The mean of the two cores, 0.3 and 0.5.
  EXPECT_EQ(m.cpuLoad.text, (StatText{"40", "%"}));
  EXPECT_EQ(m.cpuLoad.numberColor(), ColorToken::text1);  // a calm load is white
  EXPECT_EQ(m.gpuTemp.iconSymbol("thermometer.medium"), "exclamationmark.octagon.fill");
  // The mean of the two fans, 1000 and 2000, with a thousands separator.
  EXPECT_EQ(m.fans, (StatText{"1,500", "rpm"}));
  // The amount counts in binary units, 12 shifted by 30 bits, while the bar below follows the
  // pressure of 0.4 and not the bytes used.
  EXPECT_EQ(m.memoryUsedAmount, "12 GB");
  EXPECT_EQ(m.memoryUsed, "12 GB used");
  EXPECT_DOUBLE_EQ(m.memoryBar, 0.4);
  EXPECT_FALSE(m.networkDown.isMissing());
  // The gap counts as an entry, so the history keeps its length and its place in time.
  EXPECT_EQ(m.cpuLoadHistory.size(), 2u);
  EXPECT_TRUE(m.canExpand());
  EXPECT_FALSE(m.sparklinesAreFlat());
  EXPECT_EQ(m.neutralIconColor(), ColorToken::iconNeutral);
  EXPECT_EQ(m.spokenTitle(), "Studio, Hot");
}

TEST(CardModel, PresenceSublineAndLook) {
  struct Case {
    const char* name;
    MachineEntry entry;
    Instant now;
    Presence presence;
    std::string subline;
    StateLook status;
    bool hasPill;
    std::string spokenTitle;
  };
  // The first case has a full snapshot marked live, so only the 5 s of silence make it offline;
  // the limit itself already counts. A machine that is not set up shares the offline look but has
  // no pill, and a live one without heat readings has neither a pill nor a state word in its
  // spoken title.
  const Case cases[] = {
      {"silent for exactly 5 s is offline", liveEntry(fullSnapshot()), heardAt(5), Presence::offline, "Last seen 8:00\u202FPM",
       StateLook::offline(), true, "Studio, Offline"},
      {"live without a snapshot waits", entryOf(MachineStatus::live, std::nullopt), heardAt(1), Presence::waiting,
       "MacBook \u00B7 M5 Pro", StateLook::waiting(), true, "Studio, Waiting"},
      {"offline, never seen", entryOf(MachineStatus::offline, std::nullopt), heardAt(1), Presence::offline, "Not seen yet",
       StateLook::offline(), true, "Studio, Offline"},
      {"not set up", entryOf(MachineStatus::notSetUp, std::nullopt), heardAt(1), Presence::notSetUp, "Not set up",
       StateLook::offline(), false, "Studio, Not set up"},
      {"live without heat readings", liveEntry(snapshotAt(0)), heardAt(1), Presence::live, "MacBook \u00B7 M5 Pro",
       StateLook::noReading(), false, "Studio"},
  };
  for (const Case& c : cases) {
    MachineCardModel m = build(c.entry, c.now);
    EXPECT_EQ(m.presence, c.presence) << c.name;
    EXPECT_EQ(m.subline, c.subline) << c.name;
    EXPECT_EQ(m.status, c.status) << c.name;
    EXPECT_EQ(m.pill.has_value(), c.hasPill) << c.name;
    EXPECT_EQ(m.spokenTitle(), c.spokenTitle) << c.name;
    // Only a live card may show readings. For the silent machine this proves that the old values
    // in its snapshot are held back.
    if (c.presence != Presence::live) {
      EXPECT_TRUE(m.cpuTemp.text.isMissing()) << c.name;
      EXPECT_TRUE(m.cpuLoadHistory.empty()) << c.name;
      EXPECT_TRUE(m.sparklinesAreFlat()) << c.name;
      EXPECT_EQ(m.neutralIconColor(), ColorToken::off) << c.name;
      EXPECT_EQ(m.memoryUsed, std::nullopt) << c.name;
    }
  }
  EXPECT_FALSE(build(entryOf(MachineStatus::notSetUp, std::nullopt)).canExpand());
}

TEST(CardModel, CauseWordsTheStyle) {
  MetricsSnapshot s = snapshotAt(0);
  MemoryStats memory;
  memory.pressure = 0.7;
  memory.pressureLevel = MemoryPressureLevel::warn;
  s.memory = memory;
  MachineCardModel m = build(liveEntry(s));
  // Memory is the only reading here, so it sets the state and is kept as the cause. The cause then
  // replaces the plain heat word with one about memory.
  EXPECT_EQ(m.status, (StateLook{StateLook::Base::warm, StatusCause::memory}));
  StateStyle style = m.status.style(ColorScheme::dark);
  EXPECT_EQ(style.word, "Memory tight");
  EXPECT_EQ(style.shortWord, "Tight");
  EXPECT_TRUE(style.namesCause);
  EXPECT_EQ(m.pill, m.status);
  EXPECT_FALSE(m.status.isPlainCalm());
}

TEST(CardModel, ReadingEdges) {
  MetricsSnapshot s = snapshotAt(0);
  // Not a number must come out as a missing reading with no heat level, not as 0%.
  s.cpu = CPUStats{cores(CoreType::general, 0, {std::numeric_limits<double>::quiet_NaN()}), {}};
  s.fans = std::vector<FanReading>{};
  MemoryStats over;
  over.pressure = 1.4;
  s.memory = over;
  MachineCardModel m = build(liveEntry(s));
  EXPECT_TRUE(m.cpuLoad.text.isMissing());
  EXPECT_EQ(m.cpuLoad.level, std::nullopt);
  EXPECT_TRUE(m.fans.isMissing());
  // A pressure of 1.4 is clamped to a full bar and -0.2 to an empty one. Infinity gives an empty
  // bar too, not a full one, because it is no usable reading.
  EXPECT_EQ(m.memoryBar, 1);
  s.memory->pressure = -0.2;
  EXPECT_EQ(build(liveEntry(s)).memoryBar, 0);
  s.memory->pressure = std::numeric_limits<double>::infinity();
  EXPECT_EQ(build(liveEntry(s)).memoryBar, 0);
}

TEST(CardModel, EqualityFollowsTheSamples) {
  MachineEntry entry = liveEntry(fullSnapshot());
  EXPECT_EQ(build(entry), build(entry));
  // Each copy changes one thing only, the time last heard or the time of the sample, and either
  // must make the models differ even though the readings are the same.
  MachineEntry later = entry;
  later.lastHeardAt = heardAt(0.5);
  EXPECT_NE(build(entry), build(later));
  MachineEntry newer = entry;
  // The edit must not reach the snapshot of the entry it was copied from, or the two models
  // compared below would be equal.
  newer.snapshot.edit().timestamp = sampleTime(1);
  EXPECT_NE(build(entry), build(newer));
}

TEST(CardReadingTest, OldReadingsShowNoStateShape) {
  // The last field marks the reading as old. An old hot reading keeps its hot colour but gives up
  // the warning icon, which returns once the mark is cleared.
  CardReading hot{{"99", "\u00B0C"}, HeatLevel::hot, false, true};
  EXPECT_EQ(hot.accent(), ColorToken::hot);
  EXPECT_EQ(hot.iconSymbol("thermometer.medium"), "thermometer.medium");
  EXPECT_FALSE(hot.showsStateShape());
  hot.isOld = false;
  EXPECT_TRUE(hot.showsStateShape());
  EXPECT_EQ(hot.iconSymbol("thermometer.medium"), "exclamationmark.octagon.fill");
  CardReading none{StatText::missing(), std::nullopt, true, false};
  EXPECT_EQ(none.accent(), ColorToken::off);
  EXPECT_EQ(none.numberColor(), ColorToken::off);
}

// Cards, the floating panel and the widgets write last-seen times by the user's date setting,
// which may differ from the language (a desktop's "Formats").
TEST(LastSeenFormat, TheUsersTimeFollowsTheDateSetting) {
  // LC_ALL outranks the other locale variables, so it must be unset for LC_TIME to count. LC_TIME
  // in turn outranks LANG, which is what lets the German time format win over the English
  // language.
  const testing::ScopedEnvironment lcAll("LC_ALL", std::nullopt);
  const testing::ScopedEnvironment lcTime("LC_TIME", "de_DE.UTF-8");
  const testing::ScopedEnvironment lang("LANG", "en_US.UTF-8");
  // Fixes the zone so that 21:05 is not shifted by the machine the test runs on.
  const testing::ScopedEnvironment tz("TZ", "UTC");
  const WallTime fiveAfterNine{std::chrono::hours(21) + std::chrono::minutes(5)};
  EXPECT_EQ(LastSeenFormat::currentShortTime().text(fiveAfterNine), "21:05");
}

}  // namespace
}  // namespace vorbel
