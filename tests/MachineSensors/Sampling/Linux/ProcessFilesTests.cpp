/*
 * Checks how per-process figures are read from proc: stat, statm and io counters, names, owners
 * and footprints, plus the GPU clients found through descriptor tables. ProcessFiles keeps files
 * open between reads as far as a shared DescriptorBudget allows, and a new listing of pids is what
 * returns the descriptors of ended processes and lets a reused pid stand for its new process.
 * ProcessListing shares one listing within a tick, and DRMHolders walks descriptor tables for new
 * processes and at rescans. Most tests write a small proc folder and change it between calls,
 * while one forks a real child and reads the live /proc.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "MachineSensors/Sampling/Linux/DRMHolders.h"
#include "MachineSensors/Sampling/Linux/DescriptorBudget.h"
#include "MachineSensors/Sampling/Linux/ProcessFiles.h"
#include "MachineSensors/Sampling/Linux/ProcessListing.h"
#include "MachineSensors/Sampling/ProcessSystem.h"
#include "Platform/Base/FakeClock.h"
#include "tests/MachineSensors/Sampling/FixtureTree.h"

namespace vorbel {
namespace {

using testing::FixtureTree;
namespace fs = std::filesystem;

// The name holds a space and a closing parenthesis, so each test that uses this line also needs
// the fields counted from the last parenthesis. `ticks` goes into the user time field with system
// time 0, so it is the whole CPU time.
std::string statLine(std::int32_t pid, std::int32_t parent, std::uint64_t ticks, std::uint64_t start,
                     std::uint64_t residentPages = 10) {
  return std::to_string(pid) + " (a b) c) S " + std::to_string(parent) + " 1 1 0 -1 0 0 0 0 0 " +
         std::to_string(ticks) + " 0 0 0 20 0 1 0 " + std::to_string(start) + " 1000 " +
         std::to_string(residentPages) + "\n";
}

// The start time is 100 + pid, so pid 10 starts at 110, which later checks and process keys rely
// on. In statm 300 resident pages less 100 shared ones give a footprint of 200 pages, independent
// of the resident count in stat.
void writeProcess(FixtureTree& tree, std::int32_t pid, std::uint64_t readBytes = 0) {
  const std::string dir = "proc/" + std::to_string(pid) + "/";
  const std::string uid = std::to_string(::getuid());
  tree.write({{dir + "stat", statLine(pid, 1, 0, 100 + pid)},
              {dir + "statm", "1000 300 100 1 0 50 0\n"},
              {dir + "io", "read_bytes: " + std::to_string(readBytes) + "\nwrite_bytes: 7\n"},
              {dir + "status", "Name:\tx\nPPid:\t1\nUid:\t" + uid + "\t" + uid + "\t" + uid + "\t" + uid + "\n"}});
}

TEST(ProcessFilesTest, KeepsFilesOpenWithinTheBudgetAndReadsTheRestAfresh) {
  FixtureTree tree;
  for (std::int32_t pid : {10, 20, 30}) writeProcess(tree, pid);
  // Room for one process's stat and statm, with one descriptor left over that is not enough for a
  // second pair.
  DescriptorBudget budget(3);
  {
    ProcessFiles files(tree.root(), budget);
    auto pids = files.listPIDs();
    // A folder is listed in no fixed order, so the pids are sorted before they are compared.
    std::sort(pids.begin(), pids.end());
    ASSERT_EQ(pids, (std::vector<std::int32_t>{10, 20, 30}));
    for (std::int32_t pid : pids) {
      ASSERT_TRUE(files.owner(pid));
      const auto counters = files.counters(pid, false);
      ASSERT_TRUE(counters);
      EXPECT_EQ(counters->startTime, 100u + pid);
    }
    // One process's stat and statm fit; the others are opened again on every read.
    EXPECT_EQ(files.keptDescriptors(), 2u);
    EXPECT_EQ(budget.used(), 2u);

    // Kept files are read again from their start: a rewritten text shows.
    for (std::int32_t pid : pids) tree.write("proc/" + std::to_string(pid) + "/stat", statLine(pid, 7, 0, 100 + pid));
    // Covers both ways of reading: the process with kept files and the two whose files are opened
    // afresh must all show the new parent.
    for (std::int32_t pid : pids) EXPECT_EQ(files.counters(pid, false)->parent, 7);

    // A process no longer listed gives its descriptors back.
    for (std::int32_t pid : pids) fs::remove_all(tree.root() / ("proc/" + std::to_string(pid)));
    EXPECT_TRUE(files.listPIDs().empty());
    EXPECT_EQ(budget.used(), 0u);
    EXPECT_FALSE(files.counters(10, false));
  }
  // The listing above already gave the descriptors back, so destroying the reader must not give
  // them a second time.
  EXPECT_EQ(budget.used(), 0u);
}

// A kernel thread: its folder is root's, its stat has the kernel-thread flag and no memory.
void writeKernelThread(FixtureTree& tree, std::int32_t pid) {
  const std::string dir = "proc/" + std::to_string(pid) + "/";
  // The status names the test's own user, so the owner is readable and cannot be what keeps the
  // thread out.
  const std::string uid = std::to_string(::getuid());
  tree.write({{dir + "stat", std::to_string(pid) + " (kworker/0:1) I 2 0 0 0 -1 69238880 0 0 0 0 0 3 0 0 20 0 1 0 " +
                                 std::to_string(100 + pid) + " 0 0\n"},
              {dir + "statm", "0 0 0 0 0 0 0\n"},
              {dir + "status", "Name:\tkworker/0:1\nPPid:\t2\nUid:\t" + uid + "\t" + uid + "\t" + uid + "\t" + uid + "\n"}});
}

std::vector<std::int32_t> sortedPIDs(ProcessFiles& files) {
  auto pids = files.listPIDs();
  std::sort(pids.begin(), pids.end());
  return pids;
}

TEST(ProcessFilesTest, LeavesKernelThreadsOutOnceReadUntilAProcessTakesTheirPid) {
  FixtureTree tree;
  writeProcess(tree, 10);
  writeKernelThread(tree, 20);
  DescriptorBudget budget(10);
  ProcessFiles files(tree.root(), budget);
  // The first listing goes by folder names and so still shows the kernel thread; it is recognised
  // once its counters are read.
  ASSERT_EQ(sortedPIDs(files), (std::vector<std::int32_t>{10, 20}));
  for (std::int32_t pid : {10, 20}) ASSERT_TRUE(files.owner(pid));
  EXPECT_TRUE(files.counters(10, false));
  EXPECT_FALSE(files.counters(20, false));
  // Just the stat and statm of process 10: the kernel thread holds no descriptors.
  EXPECT_EQ(files.keptDescriptors(), 2u);
  EXPECT_EQ(sortedPIDs(files), (std::vector<std::int32_t>{10}));
  // Listed twice to show that the thread stays out, and is not merely skipped in the listing right
  // after the read.
  EXPECT_EQ(sortedPIDs(files), (std::vector<std::int32_t>{10}));

  // The thread ended and a process took its pid: a new folder (the old one moved aside keeps
  // its inode from being handed on).
  fs::rename(tree.root() / "proc/20", tree.root() / "proc/ended");
  writeProcess(tree, 20);
  ASSERT_EQ(sortedPIDs(files), (std::vector<std::int32_t>{10, 20}));
  ASSERT_TRUE(files.owner(20));
  const auto counters = files.counters(20, false);
  ASSERT_TRUE(counters);
  EXPECT_EQ(counters->startTime, 120u);
  // Reading the new process must not bring back the exclusion that its pid had before.
  EXPECT_EQ(sortedPIDs(files), (std::vector<std::int32_t>{10, 20}));
}

TEST(ProcessFilesTest, ReadsDiskCountersOnlyWhenAsked) {
  FixtureTree tree;
  writeProcess(tree, 10, 4096);
  DescriptorBudget budget(10);
  ProcessFiles files(tree.root(), budget);
  ASSERT_EQ(files.listPIDs(), std::vector<std::int32_t>{10});
  ASSERT_TRUE(files.owner(10));
  // The io file says 4096, but without the request the figure is 0 and no third descriptor is
  // opened.
  EXPECT_EQ(files.counters(10, false)->diskReadBytes, 0u);
  EXPECT_EQ(files.keptDescriptors(), 2u);
  const auto withDisk = files.counters(10, true);
  EXPECT_EQ(withDisk->diskReadBytes, 4096u);
  EXPECT_EQ(withDisk->diskWriteBytes, 7u);
  EXPECT_EQ(files.keptDescriptors(), 3u);
  // Not asked again: the io file is closed, so hidden lists keep no descriptor for it.
  EXPECT_EQ(files.counters(10, false)->diskReadBytes, 0u);
  EXPECT_EQ(files.keptDescriptors(), 2u);
}

TEST(ProcessFilesTest, AProcessThatEndedGivesNothingFromItsKeptFiles) {
  // The pipe keeps the child alive: its read blocks until no write end is open. The child
  // therefore closes its own copy of the write end first, or it would never see the end of the
  // pipe and waitpid would hang.
  int gate[2];
  ASSERT_EQ(::pipe(gate), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    char byte;
    ::close(gate[1]);
    [[maybe_unused]] const ssize_t got = ::read(gate[0], &byte, 1);  // ends when the parent closes its end
    ::_exit(0);
  }
  ::close(gate[0]);
  DescriptorBudget budget(100);
  // Works on the live /proc, and without a listing first: counters can be asked for a pid
  // directly.
  ProcessFiles files("/", budget);
  const auto before = files.counters(child, true);
  ASSERT_TRUE(before);
  // The files stat, statm and io, the last because disk counters were asked for.
  EXPECT_EQ(files.keptDescriptors(), 3u);
  ::close(gate[1]);
  // The child must be reaped before the checks, since a zombie still has its folder and stat in
  // /proc.
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  // The kept files now belong to no process: an error, never stale or another process's data.
  EXPECT_FALSE(files.counters(child, true));
  EXPECT_FALSE(files.owner(child));
}

TEST(ProcessFilesTest, AFootprintFollowsWhatTheStatShowsAtOnceAndAnythingElseWithinTenReads) {
  const std::uint64_t page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
  // `readsUntilShown` counts the reads after the rewrite, including the one that first shows the
  // new footprint.
  struct Case {
    const char* what;
    std::uint64_t ticks, residentPages;
    int readsUntilShown;
  };
  // The baseline stat has 0 ticks and 10 resident pages. The first two cases change one of these,
  // while the third leaves stat as it was, so nothing there hints that statm has changed.
  for (const Case& c : {Case{"more CPU time", 5, 10, 1}, Case{"another resident count", 0, 11, 1},
                        Case{"neither (a file page turned anonymous)", 0, 10, 10}}) {
    SCOPED_TRACE(c.what);
    FixtureTree tree;
    writeProcess(tree, 10);
    DescriptorBudget budget(10);
    ProcessFiles files(tree.root(), budget);
    ASSERT_EQ(files.listPIDs(), std::vector<std::int32_t>{10});
    ASSERT_TRUE(files.owner(10));
    ASSERT_EQ(files.counters(10, false)->physFootprint, 200 * page);

    // Start time 110 is kept so that this remains the same process. The footprint becomes 500 -
    // 100 = 400 pages.
    tree.write({{"proc/10/stat", statLine(10, 1, c.ticks, 110, c.residentPages)},
                {"proc/10/statm", "1000 500 100 1 0 50 0\n"}});
    // Starts at 1 because the loop condition itself does the first read: a match at once leaves 1,
    // a match on the tenth read leaves 10. The limit of 20 turns a footprint that never changes
    // into a failure and not an endless loop.
    int reads = 1;
    while (files.counters(10, false)->physFootprint != 400 * page && reads < 20) ++reads;
    EXPECT_EQ(reads, c.readsUntilShown);
  }
}

// What names a process, as a fixture folder holds it; `exe` is where its exe link points.
void writeNames(FixtureTree& tree, const std::string& folder, const std::string& comm, const std::string& exe,
                const std::string& cmdline, const std::string& cgroup) {
  // `cmdline` is written as given because its arguments end in NUL bytes, while comm gets the
  // newline the kernel adds.
  tree.write({{folder + "/comm", comm + "\n"}, {folder + "/cmdline", cmdline}, {folder + "/cgroup", cgroup}});
  // The target need not exist, so it can carry the mark of a deleted program. The folder must not
  // hold an exe link yet, as creating one over it fails.
  fs::create_symlink(exe, tree.root() / folder / "exe");
}

TEST(ProcessFilesTest, ReadsANewProcesssNamesThroughTheFolderItsCountersCameFrom) {
  using namespace std::string_literals;
  FixtureTree tree;
  writeProcess(tree, 10);  // its stat names it "a b) c"
  const std::string longArgument(6000, 'x');
  // The s suffix keeps the NUL bytes inside the literal; as a plain C string the text would end at
  // the first one.
  writeNames(tree, "proc/10", "a b) c", "/usr/bin/old (deleted)", longArgument + "\0--flag\0"s, "0::/old.scope\n");
  DescriptorBudget budget(10);
  ProcessFiles files(tree.root(), budget);
  ASSERT_EQ(files.listPIDs(), std::vector<std::int32_t>{10});
  // This read ties the pid to the folder it has now, and the name reads below depend on it.
  ASSERT_TRUE(files.counters(10, false));

  // The process ends and another takes its pid before its names are read.
  fs::rename(tree.root() / "proc/10", tree.root() / "proc/ended");
  writeProcess(tree, 10);
  tree.write("proc/10/stat", statLine(10, 1, 0, 500));
  writeNames(tree, "proc/10", "new", "/usr/bin/new", "new\0"s, "0::/new.scope\n");

  // Each case names a reading method by member pointer, so the same four reads run before and
  // after the new listing.
  const struct {
    const char* what;
    std::optional<std::string> (ProcessFiles::*read)(std::int32_t);
    std::string ofTheOldProcess, ofTheNewOne;
  } cases[] = {
      {"short name, with a parenthesis inside", &ProcessFiles::shortName, "a b) c", "new"},
      {"executable, without the deleted mark", &ProcessFiles::executable, "/usr/bin/old", "/usr/bin/new"},
      {"first argument, longer than a read", &ProcessFiles::firstArgument, longArgument, "new"},
      {"cgroup", &ProcessFiles::cgroup, "0::/old.scope\n", "0::/new.scope\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The path proc/10 already leads to the new process, but the names must match the counters
    // read earlier, so they come from the old folder even though it was moved.
    EXPECT_EQ((files.*c.read)(10), c.ofTheOldProcess);
  }
  // A listing later the pid names whatever process holds it now.
  ASSERT_EQ(files.listPIDs(), std::vector<std::int32_t>{10});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ((files.*c.read)(10), c.ofTheNewOne);
  }
}

TEST(ProcessFilesTest, BudgetSharesTheSoftLimitAndNeverOverspends) {
  // The share grows with the limit: a quarter of 1024, three quarters of 4096, and for a limit of
  // about a million it stops at 12288.
  EXPECT_EQ(DescriptorBudget::budgetFor(1024), 256u);
  EXPECT_EQ(DescriptorBudget::budgetFor(4096), 3072u);
  EXPECT_EQ(DescriptorBudget::budgetFor(1 << 20), 12288u);
  DescriptorBudget budget(5);
  EXPECT_TRUE(budget.take(3));
  // With 2 of 5 left, a request for 3 is refused whole and takes nothing, which is why the request
  // for 2 after it still succeeds.
  EXPECT_FALSE(budget.take(3));
  EXPECT_TRUE(budget.take(2));
  budget.give(5);
  EXPECT_EQ(budget.used(), 0u);
}

// The runner scan and the process read of one tick take one listing of /proc; outside a tick
// every listing is fresh.
TEST(ProcessListingTest, ListsOncePerTick) {
  FixtureTree tree;
  writeProcess(tree, 10);
  ProcessListing listing(tree.root());
  {
    // The tick lasts as long as this object, so the inner block is what ends it.
    const ProcessListing::Tick tick(listing);
    EXPECT_EQ(listing.pids(), std::vector<std::int32_t>{10});
    writeProcess(tree, 20);
    // Process 20 exists by now, but the list taken at the first call stands until the tick ends.
    EXPECT_EQ(listing.pids(), std::vector<std::int32_t>{10});
  }
  auto pids = listing.pids();
  std::sort(pids.begin(), pids.end());
  EXPECT_EQ(pids, (std::vector<std::int32_t>{10, 20}));
  fs::remove_all(tree.root() / "proc/10");
  EXPECT_EQ(listing.pids(), std::vector<std::int32_t>{20});
  // A new tick must take its own listing: the one kept in the earlier tick held process 10, which
  // is gone.
  const ProcessListing::Tick next(listing);
  EXPECT_EQ(listing.pids(), std::vector<std::int32_t>{20});
}

TEST(ProcessCountersTest, ParsesStatStatmAndIO) {
  const auto counters = parseProcessCounters(statLine(5, 4, 0, 77), "1000 300 100 1 0 50 0\n",
                                             "read_bytes: 9\nwrite_bytes: 8\n");
  ASSERT_TRUE(counters);
  EXPECT_EQ(counters->parent, 4);
  EXPECT_EQ(counters->startTime, 77u);
  EXPECT_EQ(counters->physFootprint, 200u * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE)));
  EXPECT_EQ(counters->diskReadBytes, 9u);
  EXPECT_EQ(counters->diskWriteBytes, 8u);
  // Refused for its parent of -1. Ending the text after the start time is no fault by itself.
  EXPECT_FALSE(parseProcessCounters("5 (x) S -1 1 1 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 77\n", "1 1 1", ""));
  // With one number statm lacks the resident and shared counts, from which the footprint is worked
  // out.
  EXPECT_FALSE(parseProcessCounters(statLine(5, 4, 0, 77), "1000", ""));
}

// The name may hold anything, so the fields are counted from the last parenthesis of the text.
TEST(ProcessCountersTest, ParsesTheStatFieldsAfterTheLastParenthesis) {
  // No parent means the whole line is refused, while a line that ends after the start time is
  // accepted without a resident count. In the name made of parentheses, counting from an earlier
  // one would read the S 1 inside the name as the state and a parent of 1 instead of 4.
  struct Case {
    const char* what;
    std::string stat;
    std::optional<std::int32_t> parent;
    std::optional<std::uint64_t> resident;
  } cases[] = {
      {"a plain name", "5 (bash) S 4 1 1 0 -1 0 0 0 0 0 7 0 0 0 20 0 1 0 77 1000 10\n", 4, 10},
      {"a name of parentheses and spaces", "5 ()) (9) S 1)) S 4 1 1 0 -1 0 0 0 0 0 7 0 0 0 20 0 1 0 77 1000 10\n", 4, 10},
      {"tabs between the fields", "5 (x)\tS\t4 1 1 0 -1 0 0 0 0 0 7 0 0 0 20 0 1 0 77\t1000\t10", 4, 10},
      {"a text cut after the start time", "5 (x) S 4 1 1 0 -1 0 0 0 0 0 7 0 0 0 20 0 1 0 77", 4, std::nullopt},
      {"a text cut before the start time", "5 (x) S 4 1 1 0 -1 0 0 0 0 0 7 0 0 0 20 0 1 0", std::nullopt, std::nullopt},
      {"no closing parenthesis", "5 (x S 4 1 1 0 -1 0 0 0 0 0 7 0 0 0 20 0 1 0 77 1000 10\n", std::nullopt, std::nullopt},
      {"a signed parent", "5 (x) S -4 1 1 0 -1 0 0 0 0 0 7 0 0 0 20 0 1 0 77 1000 10\n", std::nullopt, std::nullopt},
      {"nothing at all", "", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto stat = parseProcessStat(c.stat);
    EXPECT_EQ(stat ? std::optional(stat->parent) : std::nullopt, c.parent) << c.what;
    EXPECT_EQ(stat ? stat->residentPages : std::nullopt, c.resident) << c.what;
    if (stat) {
      EXPECT_EQ(stat->cpuTicks, 7u) << c.what;
      EXPECT_EQ(stat->startTime, 77u) << c.what;
    }
  }
}

TEST(ProcessFilesTest, ReadsTheProportionalFootprintOfTheSameProcessOnly) {
  FixtureTree tree;
  writeProcess(tree, 10);
  DescriptorBudget budget(10);
  ProcessFiles files(tree.root(), budget);
  // Pid and start time together name the process; 110 is what writeProcess gives pid 10.
  const ProcessKey process{10, 110};
  // Pss_Anon of 300 kB gives 307200 bytes, and without that line the plain Pss is not used in its
  // place. The oversized figure times 1024 would not fit in 64 bits, so it gives nothing instead
  // of a wrapped number.
  struct Case {
    const char* what;
    std::optional<std::string> rollup;
    std::optional<std::uint64_t> expected;
  } cases[] = {
      {"its anonymous pages in proportion", "Rss: 900 kB\nPss: 500 kB\nPss_Anon: 300 kB\nSwapPss: 0 kB\n", 300 * 1024},
      {"a kernel without the proportional anonymous figure", "Rss: 900 kB\nPss: 500 kB\n", std::nullopt},
      {"a figure past any memory", "Pss_Anon: 99999999999999999 kB\n", std::nullopt},
      {"no rollup at all", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the file of the case before, or the last case would still find a rollup. Removing a
    // file that is not there, as in the first round, is no error.
    fs::remove(tree.root() / "proc/10/smaps_rollup");
    if (c.rollup) tree.write("proc/10/smaps_rollup", *c.rollup);
    EXPECT_EQ(files.proportionalFootprint(process), c.expected);
  }
  // Another process took the pid: nothing, never the new process's figure.
  tree.write("proc/10/smaps_rollup", "Pss_Anon: 300 kB\n");
  // The folder's process started at 110, so a key with start time 999 must not match although the
  // pid does.
  EXPECT_FALSE(files.proportionalFootprint({10, 999}));
  EXPECT_EQ(files.keptDescriptors(), 0u);
}

// A process of the fixture holding DRM descriptors with the given client ids.
void writeGPUProcess(FixtureTree& tree, std::int32_t pid, const std::vector<std::pair<int, int>>& clients) {
  const std::string dir = "proc/" + std::to_string(pid) + "/";
  // Made even when there are no clients, so that the process has a descriptor table to walk. Its
  // descriptor 0 leads to a device that is not a GPU and must not count.
  tree.folder(dir + "fd");
  fs::create_symlink("/dev/null", tree.root() / (dir + "fd/0"));
  for (const auto& [fd, id] : clients) {
    fs::create_symlink("/dev/dri/renderD128", tree.root() / (dir + "fd/" + std::to_string(fd)));
    tree.write(dir + "fdinfo/" + std::to_string(fd),
               "drm-driver:\ti915\ndrm-pdev:\t0000:00:02.0\ndrm-client-id:\t" + std::to_string(id) +
                   "\ndrm-engine-render:\t1000 ns\ndrm-resident-system0:\t1 MiB\n");
  }
}

TEST(DRMHoldersTest, WalksDescriptorTablesOnlyForNewProcessesAndAtRescans) {
  FixtureTree tree;
  writeGPUProcess(tree, 10, {{3, 1}, {4, 1}});  // two descriptors, one client
  writeGPUProcess(tree, 20, {});
  FakeClock clock;
  DRMHolders holders(tree.root(), clock);
  auto clients = holders.clients({10, 20});
  ASSERT_EQ(clients.size(), 1u);
  EXPECT_EQ(clients[0].first, 10);
  // Both descriptors report 1000 ns for the same client id, so the time is taken once and not
  // summed to 2000.
  EXPECT_EQ(clients[0].second.engineNanoseconds, 1000u);
  EXPECT_EQ(holders.tablesWalked(), 2u);

  // Process 20 opens the GPU: unseen until the rescan, while process 30 is new and walked at once.
  writeGPUProcess(tree, 30, {{5, 3}});
  fs::create_symlink("/dev/dri/card0", tree.root() / "proc/20/fd/6");
  tree.write("proc/20/fdinfo/6", "drm-driver:\ti915\ndrm-client-id:\t2\ndrm-resident-system0:\t2 MiB\n");
  clock.advance(DRMHolders::rescanInterval - std::chrono::seconds(1));
  // One second short of the rescan: process 30 is found as new, process 20 is still missed, and
  // the walk count below rises by one.
  EXPECT_EQ(holders.clients({10, 20, 30}).size(), 2u);
  EXPECT_EQ(holders.tablesWalked(), 3u);
  clock.advance(std::chrono::seconds(1));
  // The interval is now complete, so all three tables are walked again, 3 + 3 = 6, and the client
  // of process 20 appears.
  EXPECT_EQ(holders.clients({10, 20, 30}).size(), 3u);
  EXPECT_EQ(holders.tablesWalked(), 6u);

  // A descriptor whose number now names something else stops counting.
  tree.write("proc/30/fdinfo/5", "pos:\t0\nflags:\t02\n");
  // The clock has not moved, so this is no rescan: the fdinfo of a known descriptor is read again
  // on the call itself, and process 30 drops out.
  EXPECT_EQ(holders.clients({10, 20, 30}).size(), 2u);
  // Just the 1 MiB of process 10: the client of process 20 names no device, and process 30 no
  // longer counts.
  EXPECT_EQ(holders.residentBytes("0000:00:02.0"), 1u << 20);
  EXPECT_EQ(holders.residentBytes(""), 3u << 20);
}

}  // namespace
}  // namespace vorbel
