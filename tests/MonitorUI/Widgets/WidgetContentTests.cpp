// What a widget draws from the shared snapshot file at a moment: staleness, old data, the
// stopped state, made-up machines, the per-layout models, the timeline's entry dates and the
// styles' names and picture sizes.
#include "MonitorUI/MachineFixtures.h"
#include "MonitorUI/Widgets/WidgetTimelinePlan.h"

#include <gtest/gtest.h>

namespace vorbel {
namespace {

using namespace std::chrono_literals;
using namespace test_support;
using Presence = MachineCardModel::Presence;

// Feeds hand-made snapshot files to WidgetContent at chosen moments and checks what it decides to
// show. The fixtures share one clock: the file is written at kWritten, its reading is two seconds
// older, and a test moves the present by an offset from the writing time. A live file turns old at
// 300 seconds and stopped at 4500, and the timeline plan is tested against the same two limits.
// fileWith returns a new file for a call, so a test can alter its own without affecting others.
const LastSeenFormat kFormat{DateFormatStyle::none, DateFormatStyle::short_, "en_US", "UTC"};
const WallTime kWritten = sampleTime(0);  // 20:00 UTC

MetricsSnapshot liveSnapshot() {
  // The two seconds put reading and writing in different minutes, so a text with 7:59 must use the
  // reading and one with 8:00 the writing.
  MetricsSnapshot s = snapshotAt(-2);  // 19:59:58
  s.cpu = CPUStats{cores(CoreType::performanceCore, 0, {0.2, 0.4}), {}};
  s.temperatures = TemperatureStats{150, 120, {}};
  PowerStats power;
  power.packageWatts = 12;
  s.power = power;
  return s;
}

// The machine carries a full snapshot whatever its status, so a card that shows no readings does
// so because of the status or the flag, not for want of data.
SharedSnapshotFile fileWith(MachineStatus status, bool isMadeUp = false) {
  SharedMachine machine;
  machine.info = machineInfo("Office Mac");
  machine.status = status;
  machine.snapshot = liveSnapshot();
  machine.isMadeUp = isMadeUp;
  // Two stats have a series and the others are absent. The empty optional is a gap that still
  // counts as a point.
  machine.lastHour = std::map<WidgetStat, OptionalSeries>{{WidgetStat::cpuTemp, {150.0, std::nullopt}}, {WidgetStat::power, {6.0}}};
  machine.coreHour = std::map<CoreType, double>{{CoreType::performanceCore, 0.3}};
  machine.heatRibbon = OptionalSeries(72, std::nullopt);
  SharedSnapshotFile file;
  file.writtenAt = kWritten;
  file.machines = {machine};
  return file;
}

// A negative offset puts the present before the writing time, as with a clock that was set back.
WidgetContent contentAt(const std::optional<SharedSnapshotFile>& file, const WidgetStyle& style, std::chrono::seconds after) {
  return WidgetContent(file, style, kWritten + after, kFormat);
}

const WidgetStyle kStat = WidgetStyle::stat(WidgetStat::cpuTemp, machineInfo());

TEST(WidgetContent, NoFileGivesWaitingCardsWithoutAgeOrStoppedState) {
  // Without a file there is no writing time to count from, so neither an age nor a stopped state
  // can be derived.
  const WidgetContent content(std::nullopt, WidgetStyle::small(), kWritten, kFormat);
  ASSERT_EQ(content.cards.size(), 1u);
  EXPECT_EQ(content.cards[0].name, "This computer");
  EXPECT_EQ(content.cards[0].presence, Presence::waiting);
  EXPECT_FALSE(content.age);
  EXPECT_FALSE(content.stopped);
  EXPECT_TRUE(content.hours.empty());
  EXPECT_EQ(content.rings()->name, "This computer");
}

TEST(WidgetContent, AgesFromLiveToOldToStale) {
  const SharedSnapshotFile file = fileWith(MachineStatus::live);
  struct Case {
    std::chrono::seconds after;
    Presence presence;
    bool hasAge, isOld, isStopped;
  };
  // A limit belongs to the later state: 299 s is fresh and 300 s old, 4499 s is old and 4500 s
  // stopped. A file from half an hour ahead still counts as fresh, while one from two hours ahead
  // is treated like a stale one.
  for (const Case& c : {Case{299s, Presence::live, true, false, false}, Case{300s, Presence::live, true, true, false},
                        Case{4499s, Presence::live, true, true, false}, Case{4500s, Presence::offline, false, false, true},
                        Case{-1800s, Presence::live, true, false, false}, Case{-7200s, Presence::offline, false, false, true}}) {
    SCOPED_TRACE(c.after.count());
    const WidgetContent content = contentAt(file, kStat, c.after);
    EXPECT_EQ(content.cards[0].presence, c.presence);
    // Has to stop the test on a mismatch, because the age is read right after it.
    ASSERT_EQ(content.age.has_value(), c.hasAge);
    if (c.hasAge) {
      EXPECT_EQ(content.age->isOld, c.isOld);
    }
    EXPECT_EQ(content.stopped.has_value(), c.isStopped);
    // Old covers just the middle stretch: at 4500 s the card is offline and no longer marked old.
    EXPECT_EQ(content.cards[0].isOldReading, c.isOld);
  }
}

TEST(WidgetContent, OldDataMarksEveryCardWithTheWritingTime) {
  const WidgetContent content = contentAt(fileWith(MachineStatus::live), kStat, 300s);
  const MachineCardModel& card = content.cards[0];
  // This is the writing time, not the 7:59 of the reading. The character before PM is a narrow
  // no-break space, so an ordinary space would not match.
  EXPECT_EQ(card.asOfText, "As of 8:00\u202FPM");
  EXPECT_EQ(card.status, StateLook::oldReading());
  EXPECT_FALSE(card.pill);
  // The mark is set on the five readings separately as well, not just on the card.
  EXPECT_TRUE(card.cpuTemp.isOld && card.gpuTemp.isOld && card.cpuLoad.isOld && card.gpuLoad.isOld && card.memoryPressure.isOld);
  ASSERT_TRUE(content.stat);
  EXPECT_EQ(content.stat->asOfText, card.asOfText);
  EXPECT_FALSE(content.stat->state);  // an old reading shows no state
}

TEST(WidgetContent, StaleFileStopsTheAppWithTheLastReadingTime) {
  const WidgetContent content = contentAt(fileWith(MachineStatus::live), kStat, 4500s);
  ASSERT_TRUE(content.stopped);
  // 19:59:58 is cut to the minute and not rounded up to 8:00.
  EXPECT_EQ(content.stopped->detail(), "Last reading 7:59\u202FPM. Click to open.");
  EXPECT_EQ(content.stopped->title(), "Vorbel isn't running");
  // With no last reading known, that sentence drops out and the hint remains.
  EXPECT_EQ(WidgetStopped::notRunning(std::nullopt).detail(), "Click to open.");
}

TEST(WidgetContent, LastReadingFromAnotherDayCarriesItsDay) {
  const SharedSnapshotFile file = fileWith(MachineStatus::live);  // last reading Nov 3, 19:59:58 UTC
  struct Case {
    std::chrono::seconds after;
    std::string timeZone, detail;
  };
  // The day is compared in the format's time zone. 16200 s is four and a half hours, so the
  // present is 00:30 of the next day in UTC, which adds the day, but 16:30 of the same day in Los
  // Angeles, which doesn't. After 400 days the year has changed and is added too.
  for (const Case& c : {Case{4500s, "UTC", "Last reading 7:59\u202FPM. Click to open."},
                        Case{16200s, "UTC", "Last reading Nov\u00A03, 7:59\u202FPM. Click to open."},  // past midnight
                        Case{16200s, "America/Los_Angeles", "Last reading 11:59\u202FAM. Click to open."},  // still Nov 3 there
                        Case{172800s, "UTC", "Last reading Nov\u00A03, 7:59\u202FPM. Click to open."},
                        Case{-172800s, "UTC", "Last reading Nov\u00A03, 7:59\u202FPM. Click to open."},  // a file from the future
                        Case{400 * 86400s, "UTC", "Last reading Nov\u00A03,\u00A02026, 7:59\u202FPM. Click to open."}}) {
    SCOPED_TRACE(c.after.count());
    const LastSeenFormat format{DateFormatStyle::none, DateFormatStyle::short_, "en_US", c.timeZone};
    const WidgetContent content(file, kStat, kWritten + c.after, format);
    ASSERT_TRUE(content.stopped);
    EXPECT_EQ(content.stopped->detail(), c.detail);
  }
}

TEST(WidgetContent, NotSetUpStaysNotSetUpWhenStaleAndWaitingShowsNoAge) {
  // 5000 s is past the limit of 4500 at which a live machine would be shown as stopped.
  const WidgetContent notSetUp = contentAt(fileWith(MachineStatus::notSetUp), kStat, 5000s);
  EXPECT_EQ(notSetUp.cards[0].presence, Presence::notSetUp);
  EXPECT_FALSE(notSetUp.stopped);
  EXPECT_EQ(notSetUp.stat->state, StatWidgetModel::notSetUp());

  // For a live machine 600 s would give an age marked as old.
  const WidgetContent waiting = contentAt(fileWith(MachineStatus::waiting), kStat, 600s);
  EXPECT_FALSE(waiting.age);
  EXPECT_FALSE(waiting.stopped);
}

TEST(WidgetContent, MadeUpOrMissingMachineGivesAWaitingCardUnderTheStyleName) {
  // The offset is 0, so the made-up flag alone turns a live machine into a waiting card.
  const WidgetContent madeUp = contentAt(fileWith(MachineStatus::live, true), kStat, 0s);
  EXPECT_EQ(madeUp.cards[0].presence, Presence::waiting);
  // The differing id makes this another machine than the one in the file; the card then takes its
  // name from the style.
  const MachineInfo elsewhere = machineInfo("Elsewhere", ChipProfile::m5Pro(), MachineID{"elsewhere"});
  const WidgetContent missing = contentAt(fileWith(MachineStatus::live), WidgetStyle::stat(WidgetStat::cpuLoad, elsewhere), 0s);
  EXPECT_EQ(missing.cards[0].name, "Elsewhere");
  EXPECT_EQ(missing.cards[0].presence, Presence::waiting);
}

TEST(WidgetContent, BuildsOnlyTheModelItsLayoutNeeds) {
  const SharedSnapshotFile file = fileWith(MachineStatus::live);
  const MachineInfo info = machineInfo();
  // An optional counts as 0 or 1, and the hours count once however many they are. A total of 1
  // therefore means that no second model was built.
  const auto modelCount = [](const WidgetContent& c) {
    return int(c.stat.has_value()) + int(c.cores.has_value()) + int(c.power.has_value()) + int(c.memory.has_value()) +
           int(c.heat.has_value()) + int(!c.hours.empty());
  };
  for (const WidgetStyle& style : {kStat, WidgetStyle::cores(info), WidgetStyle::power(info),
                                   WidgetStyle::memory(WidgetStyle::Size::small, info), WidgetStyle::heat(WidgetStyle::Size::medium, info),
                                   WidgetStyle::large()}) {
    SCOPED_TRACE(style.name());
    EXPECT_EQ(modelCount(contentAt(file, style, 0s)), 1);
  }
  // The medium layout gets along with the cards alone.
  EXPECT_EQ(modelCount(contentAt(file, WidgetStyle::medium(), 0s)), 0);
  // A cores layout with an empty machine list has no machine to build its model from.
  EXPECT_EQ(modelCount(contentAt(file, WidgetStyle{WidgetStyle::Layout::of(WidgetStyle::Layout::Case::cores), {}}, 0s)), 0);

  const WidgetContent large = contentAt(file, WidgetStyle::large(), 0s);
  ASSERT_EQ(large.hours.size(), 4u);
  EXPECT_EQ(large.hours[0].stat, WidgetStat::cpuTemp);
  EXPECT_EQ(large.hours[3].stat, WidgetStat::memoryPressure);
  // The value and the gap both count, hence 2. The next line has no series in the file, yet it
  // keeps its place with an empty one.
  EXPECT_EQ(large.hours[0].lastHour.size(), 2u);
  EXPECT_TRUE(large.hours[1].lastHour.empty());

  const WidgetContent cores = contentAt(file, WidgetStyle::cores(info), 0s);
  // The 0.3 stored in coreHour comes out as 30%.
  EXPECT_EQ(cores.cores->hourLine(CoreType::performanceCore), "Last hour 30%");
}

TEST(WidgetContent, TheFirstMachineOfflineStopsTheWholeWidget) {
  SharedSnapshotFile file = fileWith(MachineStatus::offline);
  // A copy, so the changes below leave the offline first machine alone and growing the vector
  // can't affect it.
  SharedMachine second = file.machines[0];
  second.info = machineInfo("Second", ChipProfile::m5Pro(), MachineID{"second"});
  second.status = MachineStatus::live;
  file.machines.push_back(second);
  const WidgetContent content = contentAt(file, {WidgetStyle::Layout::of(WidgetStyle::Layout::Case::large),
                                                 {file.machines[0].info, second.info}}, 0s);
  // The second machine is live and its card says so, but the first one decides for the widget, and
  // the age goes with it.
  EXPECT_TRUE(content.stopped);
  EXPECT_FALSE(content.age);
  EXPECT_EQ(content.cards[1].presence, Presence::live);
}

TEST(WidgetTimelinePlan, PlansNowOldAndStaleEntries) {
  const SharedSnapshotFile file = fileWith(MachineStatus::live);
  struct Case {
    std::chrono::seconds writtenBefore;
    std::vector<std::chrono::seconds> aheads;
  };
  // Written 100 s ago, the file turns old in 300 - 100 = 200 s and stops in 4500 - 100 = 4400 s. A
  // limit already reached gets no entry: at 300 s the first entry is old itself, and at 4500 s it
  // is stopped. A file 100 s ahead shifts both limits to 400 and 4600.
  for (const Case& c : {Case{100s, {0s, 200s, 4400s}}, Case{400s, {0s, 4100s}}, Case{4500s, {0s}}, Case{-4500s, {0s}},
                        Case{-100s, {0s, 400s, 4600s}}, Case{300s, {0s, 4200s}}}) {
    SCOPED_TRACE(c.writtenBefore.count());
    const WallTime now = kWritten + c.writtenBefore;
    const WidgetTimelinePlan plan(file, kStat, now, kFormat);
    std::vector<std::chrono::seconds> aheads;
    // Entry dates become offsets from now, so the table doesn't depend on the clock.
    for (const auto& e : plan.entries) aheads.push_back(std::chrono::duration_cast<std::chrono::seconds>(e.date - now));
    EXPECT_EQ(aheads, c.aheads);
    // The refresh comes a minute from now whatever the file's age.
    EXPECT_EQ(plan.refreshAt, now + 60s);
  }
  EXPECT_EQ(WidgetTimelinePlan(std::nullopt, kStat, kWritten, kFormat).entries.size(), 1u);

  // Content is worked out for the entry's own date: fresh now, old after 200 s, stopped after 4400
  // s.
  const WidgetTimelinePlan plan(file, kStat, kWritten + 100s, kFormat);
  EXPECT_FALSE(plan.entries[0].content.age->isOld);
  EXPECT_TRUE(plan.entries[1].content.age->isOld);
  EXPECT_TRUE(plan.entries[2].content.stopped);
}

TEST(WidgetStyle, NamesAndPictureSizes) {
  const MachineInfo info = machineInfo();
  using S = WidgetStyle::Size;
  struct Case {
    WidgetStyle style;
    std::string name;
    double width, height;
  };
  // The memory and heat rows take a size, and it becomes part of the name; the other rows have the
  // layout's name alone.
  for (const Case& c : {Case{WidgetStyle::stat(WidgetStat::power, info), "stat", 170, 170},
                        Case{WidgetStyle::memory(S::small, info), "memory-small", 170, 170},
                        Case{WidgetStyle::memory(S::medium, info), "memory-medium", 364, 170},
                        Case{WidgetStyle::heat(S::medium, info), "heat-medium", 364, 170},
                        Case{WidgetStyle::small(), "small", 170, 170}, Case{WidgetStyle::rings(), "rings", 170, 170},
                        Case{WidgetStyle::power(info), "power", 170, 170}, Case{WidgetStyle::medium(), "medium", 364, 170},
                        Case{WidgetStyle::cores(info), "cores", 364, 170}, Case{WidgetStyle::large(), "large", 364, 382}}) {
    EXPECT_EQ(c.style.name(), c.name);
    EXPECT_EQ(c.style.pictureSize(), (Size{c.width, c.height})) << c.name;
  }
  EXPECT_EQ(WidgetStyle::fixed().size(), 4u);
  EXPECT_EQ(WidgetStyle::large().machines, std::vector<MachineInfo>{MachineInfo::placeholder()});
  // Both styles are named "stat", so equality has to look at the stat as well.
  EXPECT_NE(WidgetStyle::stat(WidgetStat::power, info), WidgetStyle::stat(WidgetStat::cpuLoad, info));
  EXPECT_EQ(WidgetStyle::Layout::ofMemory(S::small), WidgetStyle::Layout::ofMemory(S::small));
}

}  // namespace
}  // namespace vorbel
