// How the feed reaches the widgets: the reload policy on fake instants, the store on a folder,
// the ordered writer with its ledger, the refresh log and the feed report.
#include "ZidedezUzar/WidgetFeed/SharedSnapshotStore.h"
#include "ZidedezUzar/WidgetFeed/WidgetRefreshLog.h"
#include "tests/Support/FixtureTree.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <latch>
#include <limits>
#include <set>
#include <thread>

namespace vorbel {
namespace {

using namespace std::chrono_literals;
using Policy = WidgetReloadPolicy::Reload;

// Checks the stages of the feed apart from each other: WidgetReloadKey reduces machines to heat
// levels, WidgetReloadPolicy weighs an old key against a new one and the time between them,
// SharedSnapshotStore puts the file on disk, and SharedSnapshotWriter runs writes in the
// background and settles their outcome with WidgetWriteLedger. The spacing checks use offsets from
// this one instant, so none of them waits on a clock. The store's write, the log's append and the
// writer's write callback give an error that is false on success, so EXPECT_FALSE around a write
// or an append means that it worked.
const WallTime kT0{std::chrono::milliseconds(1'793'736'000'000)};

ChipProfile chip() {
  ChipProfile c = ChipProfile::m5Pro();
  c.cpuTempF = {194, 212};
  c.gpuTempF = {194, 212};
  return c;
}

// Without a load the snapshot carries no CPU figures, and only the temperature can set the heat. A
// load goes to one single core, so an average over the cores is that same number.
MachineEntry liveAt(double cpuDieF, std::optional<double> load = std::nullopt, std::string id = "this-mac") {
  MetricsSnapshot s;
  s.timestamp = kT0;
  s.temperatures = TemperatureStats{cpuDieF, std::nullopt, {}};
  if (load) s.cpu = CPUStats{{{0, CoreType::general, *load, std::nullopt}}, {}};
  return {MachineInfo{MachineID{id}, id, "", chip()}, MachineStatus::live, s, std::nullopt};
}

// Builds a key twice: once without a prior to fix the starting level, then with that key as the
// prior, so holding can show.
std::optional<HeatLevel> heldHeat(double priorF, double nowF) {
  const WidgetReloadKey prior = WidgetReloadKey::make({liveAt(priorF)}, std::nullopt, {});
  return WidgetReloadKey::make({liveAt(nowF)}, prior, {}).machines.at(MachineID::thisMac()).heat;
}

// On the way down a level holds until the reading is two below its line. Hot starts at 212, so
// 210.5 stays hot while exactly 210 is already warm. 190 is below both held lines, 210 and 192,
// and drops straight to calm.
TEST(WidgetReloadKey, HeatIsHeldTwoDegreesBelowItsLine) {
  EXPECT_EQ(heldHeat(215, 210.5), HeatLevel::hot);
  EXPECT_EQ(heldHeat(215, 210), HeatLevel::warm);
  EXPECT_EQ(heldHeat(215, 190), HeatLevel::calm);
  EXPECT_EQ(heldHeat(190, 215), HeatLevel::hot);

  const WidgetStatPick pick{MachineID::thisMac(), WidgetStat::cpuLoad};
  // The temperature stays at 100 so that only the load moves. Coming from 0.95, a load of 0.89
  // still counts as hot and 0.88 no longer does.
  const auto statAfter = [&](double priorLoad, double load) {
    const WidgetReloadKey prior = WidgetReloadKey::make({liveAt(100, priorLoad)}, std::nullopt, {pick});
    return WidgetReloadKey::make({liveAt(100, load)}, prior, {pick}).machines.at(MachineID::thisMac()).stats.at(WidgetStat::cpuLoad);
  };
  EXPECT_EQ(statAfter(0.95, 0.89), HeatLevel::hot);
  EXPECT_EQ(statAfter(0.95, 0.88), HeatLevel::warm);
  EXPECT_EQ(statAfter(0.75, 0.69), HeatLevel::warm);
  EXPECT_EQ(statAfter(0.75, 0.68), HeatLevel::calm);

  // A machine that was offline gives no prior.
  MachineEntry offline = liveAt(215);
  offline.status = MachineStatus::offline;
  const WidgetReloadKey wasOffline = WidgetReloadKey::make({offline}, std::nullopt, {});
  // 210.5 is under the hot line but above the held one, so it is hot only with a hot prior. Warm
  // shows that the 215 of the offline machine was not carried over.
  EXPECT_EQ(WidgetReloadKey::make({liveAt(210.5)}, wasOffline, {}).machines.at(MachineID::thisMac()).heat, HeatLevel::warm);

  MachineEntry waiting = liveAt(100);
  waiting.status = MachineStatus::waiting;
  // One waiting machine leaves the key unsettled, while a key without machines counts as settled.
  EXPECT_FALSE(WidgetReloadKey::make({waiting}, std::nullopt, {}).isSettled());
  EXPECT_TRUE(WidgetReloadKey{}.isSettled());
}

TEST(WidgetReloadPolicy, SpacingsDecide) {
  using namespace WidgetReloadPolicy;
  const WidgetReloadKey calm = WidgetReloadKey::make({liveAt(100)}, std::nullopt, {});
  const WidgetReloadKey warm = WidgetReloadKey::make({liveAt(200)}, std::nullopt, {});
  const WidgetReloadKey hot = WidgetReloadKey::make({liveAt(215)}, std::nullopt, {});
  const WidgetReloadKey two = WidgetReloadKey::make({liveAt(100), liveAt(100, std::nullopt, "b")}, std::nullopt, {});
  // The reload the checks below measure from: a calm key, reloaded at kT0.
  const Reload last = Reload::after(std::nullopt, calm, kT0);

  EXPECT_TRUE(shouldReload(std::nullopt, calm, std::nullopt, kT0 + 1s));
  // A machine joining needs only the short spacing: refused after 29 s, granted after 31 s.
  EXPECT_FALSE(shouldReload(last, two, std::nullopt, kT0 + 29s));
  EXPECT_TRUE(shouldReload(last, two, std::nullopt, kT0 + 31s));
  // An instant before the last reload means the clock was set back. Waiting out a spacing could
  // then hold reloads off for as long as the clock had moved.
  EXPECT_TRUE(shouldReload(last, calm, std::nullopt, kT0 - 1s));
  // With an unchanged key the next reload is due after 2700 s, the boundary included.
  EXPECT_FALSE(shouldReload(last, calm, std::nullopt, kT0 + 2699s));
  EXPECT_TRUE(shouldReload(last, calm, std::nullopt, kT0 + 2700s));
  // The third argument can force a reload early: here it lies 4500 s before now, the age at which
  // the report below calls a file old. An instant ahead of now, as in the next check, forces
  // nothing.
  EXPECT_TRUE(shouldReload(last, calm, kT0 - 4000s, kT0 + 500s));
  EXPECT_FALSE(shouldReload(last, calm, kT0 + 9000s, kT0 + 500s));
  // Calm to warm changes nothing but heat and waits the longer 1800 s.
  EXPECT_FALSE(shouldReload(last, warm, std::nullopt, kT0 + 1799s));
  EXPECT_TRUE(shouldReload(last, warm, std::nullopt, kT0 + 1800s));

  const Reload lastWarm = Reload::after(std::nullopt, warm, kT0);
  // Turning hot is urgent, so the short spacing is enough although only the heat changed.
  EXPECT_TRUE(shouldReload(lastWarm, hot, std::nullopt, kT0 + 31s));
  // Another machine left hot ten minutes ago: turning hot waits for the heat-only spacing.
  const Reload hotBefore = Reload::after(std::nullopt, hot, kT0 - 600s);
  // Going from a hot key to a warm one stamps leftHotAt with the new reload's instant. That stamp
  // is what keeps a machine hovering around the line from causing a reload every half minute.
  const Reload leftHot = Reload::after(hotBefore, warm, kT0);
  EXPECT_EQ(leftHot.leftHotAt, kT0);
  EXPECT_FALSE(shouldReload(leftHot, hot, std::nullopt, kT0 + 31s));

  EXPECT_TRUE(shouldReloadOnWake(std::nullopt, kT0));
  EXPECT_FALSE(shouldReloadOnWake(last, kT0 + 10s));
  EXPECT_TRUE(shouldReloadOnWake(last, kT0 + 30s));

  // A failed write takes back its own reload only. If that reload is still the current one, the
  // previous value returns, here none; if another has replaced it, that one stays. Both reloads
  // carry kT0, so the instant alone could not tell them apart.
  EXPECT_EQ(afterFailedWrite(last, std::nullopt, std::nullopt), std::nullopt);
  EXPECT_EQ(afterFailedWrite(last, last, std::nullopt), std::nullopt);
  EXPECT_EQ(afterFailedWrite(last, lastWarm, std::nullopt), lastWarm);
}

// The load is the one value that varies besides the instant: it tells files apart in the writer
// test, and as NaN it makes a file that cannot be stored.
SharedSnapshotFile fileAt(WallTime at, double load = 0.5) {
  SharedSnapshotFile file;
  file.writtenAt = at;
  SharedMachine m;
  m.info = MachineInfo{MachineID::thisMac(), "Studio", "", chip()};
  m.status = MachineStatus::live;
  m.cpuLoad = {load};
  file.machines.push_back(m);
  return file;
}

TEST(SharedSnapshotStore, WritesAtomicallyAndReadsBack) {
  testing::FixtureTree tree;
  const SharedSnapshotStore store{tree.root() / "group"};
  EXPECT_FALSE(store.read());
  ASSERT_FALSE(store.write(fileAt(kT0)));
  struct stat info {};
  ASSERT_EQ(::stat(store.directory.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(store.read(), fileAt(kT0));
  // A non-finite number is refused and the last good file stays.
  EXPECT_TRUE(store.write(fileAt(kT0 + 1s, std::numeric_limits<double>::quiet_NaN())));
  EXPECT_EQ(store.read(), fileAt(kT0));
  // Valid JSON with version 2 reads as no file at all, just like the truncated text after it.
  tree.write("group/widget-snapshot.json", R"({"machines":[],"version":2,"writtenAt":1})");
  EXPECT_FALSE(store.read());
  tree.write("group/widget-snapshot.json", R"({"machines":[)");
  EXPECT_FALSE(store.read());

  EXPECT_TRUE(SharedSnapshotStore::isEntitled(R"({"application-groups":["x","Z3KQ9TXV5H.com.kelmora.vorbel"]})"));
  // The groups must be an array: the right name as a bare string does not count.
  EXPECT_FALSE(SharedSnapshotStore::isEntitled(R"({"application-groups":"Z3KQ9TXV5H.com.kelmora.vorbel"})"));
  EXPECT_FALSE(SharedSnapshotStore::isEntitled("not json"));
  bool asked = false;
  // Without the entitlement the lookup must not even be called, which the flag proves.
  EXPECT_FALSE(SharedSnapshotStore::groupContainer(false, [&](std::string_view) { asked = true; return std::optional<std::filesystem::path>(tree.root()); }));
  EXPECT_FALSE(asked);
  EXPECT_EQ(SharedSnapshotStore::groupContainer(true, [&](std::string_view) { return std::optional<std::filesystem::path>(tree.root()); })->directory, tree.root());
}

TEST(SharedSnapshotWriter, WritesInOrderAndRollsBackAFailedReload) {
  // These locals are captured by reference and used from the writer's thread, so they are declared
  // outside the scope that ends the writer.
  WidgetWriteLedger ledger;
  std::vector<double> written;
  std::vector<std::string> errors;
  std::latch firstMayFinish(1);
  int landings = 0;
  {
    SharedSnapshotWriter writer(
        ledger,
        [&](const SharedSnapshotFile& file) -> std::error_code {
          // Holds the first write until the latch opens, so that the later ones have to queue
          // behind it.
          if (written.empty()) firstMayFinish.wait();
          written.push_back(*file.machines[0].cpuLoad[0]);
          // The value is recorded before the failure is returned, so 0.2 appears in the list
          // although its write failed.
          if (written.size() == 2) return std::make_error_code(std::errc::io_error);
          return {};
        },
        [&](LogLevel level, const std::string& message) {
          if (level == LogLevel::error) errors.push_back(message);
        });
    // The reload is recorded before its write has landed, and the returned value travels with the
    // write so that a failure can undo exactly this one.
    const auto firstReload = ledger.recordReload(WidgetReloadKey{}, kT0);
    writer.enqueue(fileAt(kT0, 0.1), firstReload, kT0, [&] { ++landings; });
    const auto failing = ledger.recordReload(WidgetReloadKey{}, kT0 + 40s);
    writer.enqueue(fileAt(kT0, 0.2), failing, kT0 + 40s, [&] { ++landings; });
    // The writer is held in its first write: a write at quit cannot land within its bound.
    EXPECT_FALSE(writer.writeAndWait(fileAt(kT0, 0.3), 1ms, [] {}));
    firstMayFinish.count_down();
    // The write that timed out stays in the queue: 0.3 is still written, ahead of this one. This
    // one carries no reload, so its callback is not run.
    const auto last = writer.enqueue(fileAt(kT0, 0.4), std::nullopt, kT0 + 50s, [&] { ++landings; });
    last.wait();
  }
  EXPECT_EQ(written, (std::vector<double>{0.1, 0.2, 0.3, 0.4}));
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("Shared snapshot write failed: ", 0), 0u);
  EXPECT_EQ(landings, 1);  // only the first carried a reload and landed
  ASSERT_TRUE(ledger.lastReload());
  EXPECT_EQ(ledger.lastReload()->at, kT0);  // the failed reload rolled back
  EXPECT_EQ(ledger.lastWriteAt(), kT0 + 50s);
}

// A full disk fails every write for as long as it stays full: its first failure is logged and
// the first write that lands after it, not each write in between.
TEST(SharedSnapshotWriter, ReportsAStretchOfFailuresOnceAndWhenWritesLandAgain) {
  WidgetWriteLedger ledger;
  // Seven checks of state in one run: the opening success reports nothing, three failures give one
  // error, the next success one notice, the sixth write nothing, and the last two an error and a
  // notice again.
  const std::vector<bool> lands{true, false, false, false, true, true, false, true};
  std::size_t writes = 0;
  std::vector<std::pair<LogLevel, std::string>> reports;
  {
    SharedSnapshotWriter writer(
        ledger,
        [&](const SharedSnapshotFile&) -> std::error_code {
          return lands.at(writes++) ? std::error_code() : std::make_error_code(std::errc::no_space_on_device);
        },
        [&](LogLevel level, const std::string& message) { reports.emplace_back(level, message); });
    // Queues all but the last write. The last goes through writeAndWait, which can return true
    // only after the seven before it are done, as writes keep their order.
    for (std::size_t i = 0; i + 1 < lands.size(); ++i) writer.enqueue(fileAt(kT0), std::nullopt, kT0, {});
    EXPECT_TRUE(writer.writeAndWait(fileAt(kT0), 10s, {}));
  }
  ASSERT_EQ(writes, lands.size());
  // The wording of the system error differs between standard libraries, so it is taken from the
  // same error code.
  const std::string full = std::make_error_code(std::errc::no_space_on_device).message();
  const std::vector<std::pair<LogLevel, std::string>> expected{
      {LogLevel::error, "Shared snapshot write failed: " + full + " (not logged again until a write lands)"},
      {LogLevel::notice, "Shared snapshot writes land again"},
      {LogLevel::error, "Shared snapshot write failed: " + full + " (not logged again until a write lands)"},
      {LogLevel::notice, "Shared snapshot writes land again"},
  };
  EXPECT_EQ(reports, expected);
}

TEST(WidgetRefreshLog, LinesTrimAndReport) {
  testing::FixtureTree tree;
  const WidgetRefreshLog log(tree.root() / "group", "Europe/Berlin");
  const WallTime at{std::chrono::milliseconds(1'740'834'309'500)};
  // The half second is cut off, while sizes are rounded: 169.5 and 170.4 both print as 170.
  EXPECT_EQ(log.line(WidgetRefreshCall::timeline, "stat", "systemSmall", 169.5, 170.4, at),
            "1740834309 2025-03-01T14:05:09+01:00 timeline stat systemSmall 170x170\n");
  ASSERT_FALSE(log.append(WidgetRefreshCall::snapshot, "stat", "systemSmall", 170, 170, at));
  struct stat info {};
  ASSERT_EQ(::stat(log.url.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);

  // 2500 lines above the size limit: the next append keeps the last 2000.
  std::string big;
  for (int i = 0; i < 2500; ++i) big += "line " + std::to_string(i) + std::string(80, 'x') + "\n\n";
  tree.write("group/widget-refresh.log", big);
  ASSERT_FALSE(log.append(WidgetRefreshCall::placeholder, "cores", "systemMedium", 364, 170, at));
  std::ifstream in(log.url);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // Blank lines neither count nor survive. 2500 lines and the new one make 2501, so the oldest
  // 501, numbered 0 to 500, go.
  ASSERT_EQ(lines.size(), 2000u);
  EXPECT_EQ(lines.front().rfind("line 501", 0), 0u);
  EXPECT_NE(lines.back().find("placeholder cores"), std::string::npos);

  const std::string missing = WidgetFeedReport::text(std::nullopt, "/g/widget-snapshot.json", std::nullopt, "/g/widget-refresh.log", at, "UTC");
  EXPECT_EQ(missing, "shared file: /g/widget-snapshot.json\nwritten: never (missing or unreadable), widgets show waiting\n"
                     "refresh log: /g/widget-refresh.log (0 calls)");
  SharedSnapshotFile file = fileAt(at - 4500s);
  file.machines[0].snapshot = liveAt(100).snapshot.copied();
  // The copy keeps its readings, yet the report gives no heat for an offline machine.
  SharedMachine offline = file.machines[0];
  offline.info = MachineInfo{MachineID{"b"}, "Mini", "", chip()};
  offline.status = MachineStatus::offline;
  file.machines.push_back(offline);
  const std::string report = WidgetFeedReport::text(file, "/g/f", std::string("a\n\nb\n"), "/g/l", at, "UTC");
  EXPECT_NE(report.find("(4500 s ago, old, widgets show offline)"), std::string::npos);
  EXPECT_NE(report.find("\n  Studio live calm\n  Mini offline\n"), std::string::npos);
  EXPECT_NE(report.find("refresh log: /g/l (2 calls)\na\nb"), std::string::npos);
  // One second less than 4500 is still fresh, which pins the boundary.
  file.writtenAt = at - 4499s;
  EXPECT_NE(WidgetFeedReport::text(file, "/g/f", std::nullopt, "/g/l", at, "UTC").find("4499 s ago, fresh"), std::string::npos);
}

// Above the size limit with fewer than 2000 lines, every append trims, and each trim puts a new
// file in place. Appenders that opened the file before a trim, threads or processes, still land
// their lines in the file that stays.
TEST(WidgetRefreshLog, AppendsThatMeetTrimsKeepEveryLine) {
  testing::FixtureTree tree;
  const WidgetRefreshLog log(tree.root() / "group", "UTC");
  // One long line puts the file just over the limit. With 120 appended lines it stays far below
  // 2000, so no trim has a reason to drop any.
  tree.write("group/widget-refresh.log", std::string(WidgetRefreshLog::trimAboveBytes, 'x') + "\n");
  constexpr int threads = 8, appendsEach = 15;
  std::latch start(threads);
  std::vector<std::jthread> appenders;
  for (int t = 0; t < threads; ++t) {
    appenders.emplace_back([&, t] {
      start.arrive_and_wait();
      for (int i = 0; i < appendsEach; ++i) {
        // All appends share one instant, so the thread and the counter make each line unique. The
        // set would otherwise merge equal lines and hide a loss.
        EXPECT_FALSE(log.append(WidgetRefreshCall::timeline, "t" + std::to_string(t), std::to_string(i), 1, 1, kT0));
      }
    });
  }
  // Destroying the jthreads joins them, so the file is read after the last append.
  appenders.clear();
  std::ifstream in(log.url);
  std::set<std::string> appended;
  for (std::string line; std::getline(in, line);) {
    if (line.find(" timeline ") != std::string::npos) appended.insert(line);
  }
  EXPECT_EQ(appended.size(), std::size_t{threads * appendsEach});
}

}  // namespace
}  // namespace vorbel
