#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "MachineSensors/Sampling/AppInfo.h"
#include "MachineSensors/Sampling/CodingTools.h"
#include "MachineSensors/Sampling/GPUShareTracker.h"
#include "MachineSensors/Sampling/GPUTimeReader.h"
#include "MachineSensors/Sampling/IOReportDemand.h"
#include "MachineSensors/Sampling/LeftoverTracker.h"
#include "MachineSensors/Sampling/Linux/DRMFdinfo.h"
#include "MachineSensors/Sampling/ProcessReader.h"
#include "MachineSensors/Sampling/ProportionalFootprints.h"
#include "MachineSensors/Sampling/SleepAssertionReader.h"
#include "MachineSensors/Sampling/TopListDemand.h"
#include "tests/MachineSensors/Sampling/FixtureTree.h"

namespace vorbel {
namespace {

using testing::FixtureTree;
namespace fs = std::filesystem;

ProcessFilter openFilter() {
  return ProcessFilter{{}, [](const std::string&) { return ProcessFilter::NotFound{}; }, std::set<std::uint32_t>{}};
}

ProcessSample sample(std::int32_t pid, std::string name, std::int32_t parent = 1) {
  ProcessSample s;
  s.pid = pid;
  s.name = std::move(name);
  s.parent = parent;
  s.executablePath = "/usr/bin/" + s.name;
  return s;
}

// One process of the fixture: stat with CPU ticks and start time, statm, io, status, comm,
// cgroup and an exe link.
void writeProcess(FixtureTree& tree, std::int32_t pid, std::int32_t parent, const std::string& comm,
                  std::uint64_t cpuTicks, std::uint64_t start, const std::string& unit,
                  std::uint64_t readBytes = 0) {
  const std::string dir = "proc/" + std::to_string(pid) + "/";
  const std::string uid = std::to_string(::getuid());
  tree.write({{dir + "stat", std::to_string(pid) + " (" + comm + ") S " + std::to_string(parent) +
                                 " 1 1 0 -1 0 0 0 0 0 " + std::to_string(cpuTicks) +
                                 " 0 0 0 20 0 1 0 " + std::to_string(start) + " 1000 10\n"},
              {dir + "statm", "1000 300 100 1 0 50 0\n"},
              {dir + "io", "rchar: 1\nwchar: 1\nread_bytes: " + std::to_string(readBytes) + "\nwrite_bytes: 0\n"},
              {dir + "status", "Name:\t" + comm + "\nPPid:\t" + std::to_string(parent) + "\nUid:\t" + uid + "\t" +
                                   uid + "\t" + uid + "\t" + uid + "\n"},
              {dir + "comm", comm + "\n"},
              {dir + "cgroup", "0::/user.slice/user@1000.service/app.slice/" + unit + "\n"}});
  fs::create_symlink("/usr/bin/" + comm, tree.root() / (dir + "exe"));
}

// Points the process's exe link at `exe` instead of the one its short name gave.
void relinkExecutable(FixtureTree& tree, std::int32_t pid, const std::string& exe) {
  const fs::path link = tree.root() / ("proc/" + std::to_string(pid) + "/exe");
  fs::remove(link);
  fs::create_symlink(exe, link);
}

// One read of the tree's processes, with no desktop entries to name them.
std::optional<ProcessStats> readWithoutAppInfo(const FixtureTree& tree) {
  ProcessSystem system = ProcessSystem::live(tree.root());
  system.appInfo = [](const std::string&) { return std::optional<AppInfo>(); };
  ProcessReader reader(openFilter(), system, {}, [] { return true; }, [] { return true; });
  return reader.read();
}

TEST(ProcessReaderTest, ReadsRatesGroupsAppsAndSkipsVanishedProcesses) {
  FixtureTree tree;
  tree.write("usr/share/applications/org.gnome.Terminal.desktop",
             "[Desktop Entry]\nName=Terminal\nIcon=utilities-terminal\nExec=gnome-terminal\n");
  writeProcess(tree, 100, 1, "systemd", 0, 10, "init.scope");
  writeProcess(tree, 200, 100, "gnome-terminal-", 10, 20, "app-gnome-org.gnome.Terminal-77.scope");
  writeProcess(tree, 300, 200, "bash", 5, 30, "vte-spawn-5f1c.scope");
  writeProcess(tree, 400, 100, "worker", 0, 40, "app-worker-9.scope", 1000);
  writeProcess(tree, 401, 400, "helper", 0, 41, "app-worker-9.scope");

  ProcessSystem system = ProcessSystem::live(tree.root());
  std::uint64_t now = 1'000'000'000;
  system.now = [&] { return now; };
  system.appInfo = [folders = std::vector<fs::path>{tree.root() / "usr/share/applications"}](
                       const std::string& id) { return AppInfo::read(id, folders); };
  std::map<std::int32_t, std::uint64_t> gpu{{400, 0}};
  ProcessReader reader(openFilter(), system, [&](const std::set<std::int32_t>&) { return gpu; },
                       [] { return true; }, [] { return true; });

  const auto first = reader.read();
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->topByCPU.empty());
  EXPECT_FALSE(first->topByGPU);
  EXPECT_EQ(first->topByMemory.size(), 4u);

  now += 1'000'000'000;
  gpu[400] = 250'000'000;
  writeProcess(tree, 500, 400, "gone", 0, 50, "app-worker-9.scope");
  fs::remove(tree.root() / "proc/500/stat");  // ended between listing and reading
  tree.write("proc/400/stat", "400 (worker) S 100 1 1 0 -1 0 0 0 0 0 " +
                                  std::to_string(::sysconf(_SC_CLK_TCK) / 2) + " 0 0 0 20 0 1 0 40 1000 10\n");
  tree.write("proc/400/io", "read_bytes: 5000\nwrite_bytes: 0\n");
  const auto second = reader.read();
  ASSERT_TRUE(second);
  ASSERT_FALSE(second->topByCPU.empty());
  const ProcessUsage& worker = second->topByCPU.front();
  EXPECT_EQ(worker.name, "worker");
  EXPECT_NEAR(worker.cpuPercent, 50, 1);
  EXPECT_EQ(worker.processCount, 2);  // the helper counts with its parent
  EXPECT_DOUBLE_EQ(worker.diskReadBytesPerSecond, 4000);
  ASSERT_TRUE(second->topByGPU);
  ASSERT_EQ(second->topByGPU->size(), 1u);
  EXPECT_DOUBLE_EQ(second->topByGPU->front().gpuShare, 0.25);
  // The terminal is its own app; its shell is not folded into the session's systemd.
  ASSERT_TRUE(second->allApps);
  std::vector<std::string> names;
  for (const AlertApp& app : *second->allApps) names.push_back(app.name);
  EXPECT_EQ(names, (std::vector<std::string>{"bash in Terminal", "systemd", "Terminal", "worker"}));
  EXPECT_EQ(reader.cachedApps(), 1u);
}

TEST(ProcessReaderTest, NamesAProgramRunFromMemoryByANameThatTellsWhatItIs) {
  using namespace std::string_literals;
  struct Case {
    const char* what;
    std::string comm, exe, cmdline, expected;
  };
  const Case cases[] = {
      {"an ordinary program keeps its short name", "python3", "/usr/bin/python3.11", "python3\0memhog.py\0"s,
       "python3"},
      {"a cut short name is completed from the executable", "gnome-terminal-", "/usr/libexec/gnome-terminal-server",
       "", "gnome-terminal-server"},
      {"a memfd with its own short name", "runc:[2:INIT]", "/memfd:runc_cloned:/proc/self/exe (deleted)",
       "runc\0init\0"s, "runc:[2:INIT]"},
      {"a memfd named after itself: the name it was started under", "memfd:sealed-91",
       "/memfd:sealed-91173221a7ea (deleted)", "line_io_tools/binary_backend\0--uid\0000\0"s, "binary_backend"},
      {"nothing better: the memfd's name", "memfd:sealed-91", "/memfd:sealed-91173221a7ea (deleted)", "",
       "memfd:sealed-91173221a7ea"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FixtureTree tree;
    writeProcess(tree, 100, 1, c.comm, 0, 10, "run-u1.scope");
    relinkExecutable(tree, 100, c.exe);
    tree.write("proc/100/cmdline", c.cmdline);
    const auto stats = readWithoutAppInfo(tree);
    ASSERT_TRUE(stats && stats->allApps && stats->allApps->size() == 1u);
    EXPECT_EQ(stats->allApps->front().name, c.expected);
    // The list of apps keeping the machine awake names it the same way.
    const auto holder = SleepAssertionSystem::live(tree.root()).identity(100);
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->name, c.expected);
  }
}

TEST(ProcessReaderTest, NamesAGroupAfterItsProgramWhenItsNamesDisagreeOrCannotBeShown) {
  using namespace std::string_literals;
  struct Case {
    const char* what;
    std::string exe;
    std::vector<std::string> comms;  // of pids 100, 101, ..., each started on its own
    std::string expected;
  };
  const Case cases[] = {
      {"names that agree stay", "/usr/bin/python3.11", {"python3", "python3"}, "python3"},
      {"a member renamed to a byte that is no UTF-8", "/opt/odd", {"\xFF", "odd", "odd"}, "odd"},
      {"members renamed apart", "/opt/odd", {"worker-a", "worker-b"}, "odd"},
      {"a lone process named by a byte that is no UTF-8", "/opt/odd", {"\xFF"}, "odd"},
      {"a lone process with a tab in its name", "/opt/odd", {"tab\there"}, "odd"},
      {"a program file with a tab in its name", "/opt/tab\there", {"tab\there"}, "tab here"},
      {"a name cut inside a character", "/opt/\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9",
       {"\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\xC3"}, "\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9"},
      {"nothing better than the bad name: shown safely", "/memfd:x (deleted)", {"a\nb\xFF"}, "a b\uFFFD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FixtureTree tree;
    for (std::size_t i = 0; i < c.comms.size(); ++i) {
      const auto pid = static_cast<std::int32_t>(100 + i);
      writeProcess(tree, pid, 1, c.comms[i], 0, 10 + i, "run-u1.scope");
      relinkExecutable(tree, pid, c.exe);
    }
    const auto stats = readWithoutAppInfo(tree);
    ASSERT_TRUE(stats && stats->allApps && stats->allApps->size() == 1u);
    EXPECT_EQ(stats->allApps->front().name, c.expected);
    EXPECT_EQ(stats->topByMemory.front().processCount, static_cast<std::int64_t>(c.comms.size()));
  }
}

TEST(ProcessReaderTest, CountsThePagesForkedProcessesShareOnceAndNeverMoreThanTheMemoryInUse) {
  FixtureTree tree;
  // A server and the three workers it forked, and a program on its own; statm gives each
  // 200 pages of its own (resident less shared).
  const std::uint64_t cheap = 200 * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
  const std::pair<std::int32_t, int> proportionalKiB[] = {{100, 400}, {101, 50}, {102, 50}, {103, 50}, {200, 1}};
  for (const auto& [pid, kib] : proportionalKiB) {
    const bool worker = pid != 200;
    writeProcess(tree, pid, pid == 100 || !worker ? 1 : 100, worker ? "server" : "editor", 0, pid, "run-u1.scope");
    tree.write("proc/" + std::to_string(pid) + "/smaps_rollup",
               "Rss: 9999 kB\nPss: 9999 kB\nPss_Anon: " + std::to_string(kib) + " kB\nSwapPss: 0 kB\n");
  }
  tree.write("proc/meminfo", "MemTotal: 8000000 kB\nMemFree: 4000000 kB\nAnonPages: 3000000 kB\n");
  ProcessSystem system = ProcessSystem::live(tree.root());
  system.appInfo = [](const std::string&) { return std::optional<AppInfo>(); };
  ProcessReader reader(openFilter(), system, {}, [] { return false; }, [] { return false; });
  const auto memoryOf = [](const ProcessStats& stats, const std::string& name) {
    const auto row = std::find_if(stats.topByMemory.begin(), stats.topByMemory.end(),
                                  [&](const ProcessUsage& usage) { return usage.name == name; });
    return row == stats.topByMemory.end() ? 0 : row->memoryBytes;
  };

  const auto stats = reader.read();
  ASSERT_TRUE(stats);
  EXPECT_EQ(memoryOf(*stats, "server"), (400u + 3 * 50u) * 1024);
  EXPECT_EQ(memoryOf(*stats, "editor"), cheap);  // shares its executable with no one: never read
  EXPECT_EQ(reader.cachedSharedPages(), 4u);

  // Less in use than the figures add up to (a page table walk lags behind, say).
  tree.write("proc/meminfo", "MemTotal: 8000000 kB\nMemFree: 4000000 kB\nAnonPages: 300 kB\n");
  const auto capped = reader.read();
  ASSERT_TRUE(capped);
  EXPECT_EQ(memoryOf(*capped, "server"), 300u * 1024);
  EXPECT_EQ(memoryOf(*capped, "editor"), 300u * 1024);
}

// Only the processes whose figure can change what the lists show are worth a read of their own:
// those of the apps on them. Workers forked from one another share pages; a group too small for
// any list is never read.
TEST(ProcessReaderTest, ReadsSharedPagesOnlyOfTheAppsTheListsShow) {
  const struct {
    int workerPages;  // each worker's own pages, as statm counts them
    std::size_t read;
    std::optional<std::uint64_t> listed;  // the workers' memory in the list
  } cases[] = {{50, 0, std::nullopt}, {50'000, 2, 2 * 16'000 * 1024}};
  for (const auto& c : cases) {
    FixtureTree tree;
    for (std::int32_t pid = 100; pid < 106; ++pid) writeProcess(tree, pid, 1, "app" + std::to_string(pid), 0, pid, "a.scope");
    for (const std::int32_t pid : {200, 201}) {
      writeProcess(tree, pid, pid == 200 ? 1 : 200, "worker", 0, pid, "w.scope");
      tree.write("proc/" + std::to_string(pid) + "/statm", "90000 " + std::to_string(c.workerPages + 100) + " 100 1 0 50 0\n")
          .write("proc/" + std::to_string(pid) + "/smaps_rollup", "Pss_Anon: 16000 kB\n");
    }
    ProcessSystem system = ProcessSystem::live(tree.root());
    system.appInfo = [](const std::string&) { return std::optional<AppInfo>(); };
    ProcessReader reader(openFilter(), system, {}, [] { return false; }, [] { return false; });
    const auto stats = reader.read();
    ASSERT_TRUE(stats);
    EXPECT_EQ(reader.cachedSharedPages(), c.read) << c.workerPages;
    const auto row = std::find_if(stats->topByMemory.begin(), stats->topByMemory.end(),
                                  [](const ProcessUsage& usage) { return usage.name == "worker"; });
    EXPECT_EQ(row == stats->topByMemory.end() ? std::nullopt : std::optional(row->memoryBytes), c.listed)
        << c.workerPages;
  }
}

// While no list is on screen the shared-page figures only feed the memory watch: a read takes
// fewer of them.
TEST(ProcessReaderTest, ReadsFewerSharedPagesWhileNoListIsOnScreen) {
  const struct {
    bool listsShown;
    std::size_t read;
  } cases[] = {{true, ProportionalFootprints::readsPerCall}, {false, ProportionalFootprints::readsPerCallUnseen}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.listsShown ? "lists shown" : "no list shown");
    FixtureTree tree;
    // Twelve forked workers of 30,000 pages each: together past what the memory watch needs.
    for (std::int32_t pid = 200; pid < 212; ++pid) {
      writeProcess(tree, pid, pid == 200 ? 1 : 200, "worker", 0, pid, "w.scope");
      tree.write("proc/" + std::to_string(pid) + "/statm", "90000 30100 100 1 0 50 0\n")
          .write("proc/" + std::to_string(pid) + "/smaps_rollup", "Pss_Anon: 16000 kB\n");
    }
    ProcessSystem system = ProcessSystem::live(tree.root());
    system.appInfo = [](const std::string&) { return std::optional<AppInfo>(); };
    ProcessReader reader(openFilter(), system, {}, [] { return false; }, [] { return false; },
                         SystemWallClock::shared(), {}, [&] { return c.listsShown; });
    ASSERT_TRUE(reader.read());
    EXPECT_EQ(reader.cachedSharedPages(), c.read);
  }
}

// Anonymous pages are shared only between processes forked from one another: a server and its
// workers, workers whose server has ended, a chain of forks. A build's programs, each started by
// a process of another program, share none however many run the same executable.
TEST(ProportionalFootprintsTest, SharesPagesOnlyAmongProcessesForkedFromOneAnother) {
  const struct {
    std::int32_t pid, parent;
    const char* executable;
    bool mayShare;  // siblings may be workers whose server has ended
  } table[] = {
      {2, 1, "/usr/bin/ninja", false},     {3, 2, "/bin/sh", true},           {4, 2, "/bin/sh", true},
      {5, 3, "/usr/bin/g++", false},       {6, 4, "/usr/bin/g++", false},     {7, 5, "/usr/lib/cc1plus", false},
      {8, 6, "/usr/lib/cc1plus", false},   {10, 1, "/usr/bin/server", true},  {11, 10, "/usr/bin/server", true},
      {12, 10, "/usr/bin/server", true},   {20, 1, "/usr/bin/worker", true},  {21, 1, "/usr/bin/worker", true},
      {30, 9, "/usr/bin/daemon", true},    {31, 30, "/usr/bin/daemon", true}, {32, 31, "/usr/bin/helper", false},
  };
  std::uint64_t bytes = 0;
  std::vector<ProportionalFootprints::Process> processes;
  for (const auto& row : table) processes.push_back({{row.pid, 7}, row.executable, &bytes, true, row.parent});
  std::set<std::int32_t> sharing;
  for (const auto* process : ProportionalFootprints::sharing(processes)) sharing.insert(process->key.pid);
  for (const auto& row : table) EXPECT_EQ(sharing.contains(row.pid), row.mayShare) << row.pid << " " << row.executable;
}

TEST(ProportionalFootprintsTest, ReadsAFewSharingProcessesAtASlowPaceAndEstimatesTheRest) {
  constexpr std::size_t batch = ProportionalFootprints::readsPerCall;
  constexpr std::uint64_t refresh = ProportionalFootprints::refreshNanoseconds;
  const std::int32_t workers = static_cast<std::int32_t>(batch) + 8;
  std::map<std::int32_t, int> reads;
  std::map<std::int32_t, std::optional<std::uint64_t>> proportional;
  ProportionalFootprints footprints([&](ProcessKey key) {
    ++reads[key.pid];
    return proportional.at(key.pid);
  });
  std::map<std::int32_t, std::uint64_t> cheap;
  for (std::int32_t pid = 1; pid <= workers; ++pid) {
    cheap[pid] = 1000;
    proportional[pid] = 250;
  }
  cheap[999] = 1000;  // the only process of its executable
  proportional[999] = 1;
  // One read of the processes in `cheap`, answering their corrected footprints.
  const auto correct = [&](std::uint64_t now) {
    std::map<std::int32_t, std::uint64_t> corrected = cheap;
    std::vector<ProportionalFootprints::Process> processes;
    for (auto& [pid, bytes] : corrected) {
      processes.push_back({{pid, 7}, pid == 999 ? "/usr/bin/lone" : "/usr/bin/worker", &bytes});
    }
    footprints.correct(processes, now);
    return corrected;
  };
  const auto readCount = [&] {
    int total = 0;
    for (const auto& [pid, count] : reads) total += count;
    return total;
  };

  // A few read at a time, spread over all of them; the others lose their executable's share of
  // surplus meanwhile.
  auto corrected = correct(0);
  EXPECT_EQ(readCount(), static_cast<int>(batch));
  EXPECT_TRUE(reads.contains(1) && !reads.contains(2) && reads.contains(workers - 1));
  EXPECT_EQ(corrected[1], 250u);
  EXPECT_EQ(corrected[workers], 250u);
  EXPECT_EQ(corrected[999], 1000u);
  EXPECT_FALSE(reads.contains(999));

  // The executable is known from that sample: the rest are never read, and none is read again
  // before its refresh is due.
  corrected = correct(refresh / 2);
  EXPECT_EQ(readCount(), static_cast<int>(batch));
  EXPECT_FALSE(reads.contains(workers));
  EXPECT_EQ(corrected[workers], 250u);

  // Until it is read again, the surplus found stays with a process that grows on its own pages.
  cheap[1] = 3000;
  corrected = correct(refresh * 7 / 10);
  EXPECT_EQ(corrected[1], 2250u);
  EXPECT_EQ(readCount(), static_cast<int>(batch));

  // A refresh after the first reads they are read again; one unreadable now keeps its cheap figure.
  proportional[1] = 2000;
  proportional[3] = std::nullopt;  // read first, so due again now
  corrected = correct(refresh);
  EXPECT_EQ(corrected[1], 2000u);
  EXPECT_EQ(corrected[3], 1000u);
  EXPECT_EQ(readCount(), 2 * static_cast<int>(batch));

  // A process of the sample that ends leaves room for one not read yet.
  cheap.erase(5);
  corrected = correct(refresh * 8 / 10 + refresh);
  EXPECT_EQ(readCount(), 2 * static_cast<int>(batch) + 1);

  // The workers end but one, which then shares with no one: its cheap figure, nothing kept.
  for (std::int32_t pid = 2; pid <= workers; ++pid) cheap.erase(pid);
  corrected = correct(refresh * 11 / 10);
  EXPECT_EQ(corrected[1], 3000u);
  EXPECT_EQ(footprints.known(), 0u);
}

// Short-lived processes of one executable (a build's compilers): what the first of them showed
// stands for those that follow until a refresh is due, instead of a read of every generation.
TEST(ProportionalFootprintsTest, ReadsProcessesThatComeAndGoOncePerRefresh) {
  constexpr std::size_t batch = ProportionalFootprints::readsPerCall;
  constexpr std::uint64_t refresh = ProportionalFootprints::refreshNanoseconds;
  int reads = 0;
  ProportionalFootprints footprints([&](ProcessKey) {
    ++reads;
    return std::optional<std::uint64_t>(250);
  });
  // One generation of as many processes as one read takes, answering their corrected footprints.
  const auto generation = [&](std::int32_t firstPID, std::uint64_t now) {
    std::vector<std::uint64_t> bytes(batch, 1000);
    std::vector<ProportionalFootprints::Process> processes;
    for (std::size_t i = 0; i < batch; ++i) {
      processes.push_back({{firstPID + static_cast<std::int32_t>(i), 7}, "/usr/bin/cc", &bytes[i]});
    }
    footprints.correct(processes, now);
    return bytes;
  };
  const std::vector<std::uint64_t> corrected(batch, 250);
  EXPECT_EQ(generation(100, 0), corrected);
  EXPECT_EQ(reads, static_cast<int>(batch));
  EXPECT_EQ(generation(200, refresh / 10), corrected);
  EXPECT_EQ(generation(300, refresh / 2), corrected);
  EXPECT_EQ(reads, static_cast<int>(batch));
  EXPECT_EQ(generation(400, refresh), corrected);
  EXPECT_EQ(reads, 2 * static_cast<int>(batch));
}

// A process table in memory that counts what the reader asks of it.
struct FakeProcesses {
  struct Process {
    std::uint64_t start = 0;
    std::int32_t parent = 1;
    std::uint64_t cpu = 0, read = 0;
    std::uint64_t footprint = 4096;  // as the cheap counters give it
    std::string executable;          // "/usr/bin/p<pid>" when empty
  };
  std::map<std::int32_t, Process> table;
  std::uint64_t now = 1'000'000'000;
  ProcessOwner owner{{501, 501}, 0};  // of every process
  int ownerReads = 0, identityReads = 0, diskReads = 0, proportionalReads = 0;

  ProcessSystem system() {
    ProcessSystem system;
    system.listPIDs = [this] {
      std::vector<std::int32_t> pids;
      for (const auto& [pid, process] : table) pids.push_back(pid);
      return pids;
    };
    system.owners = [this](std::int32_t) {
      ++ownerReads;
      return std::optional<ProcessOwner>(owner);
    };
    system.counters = [this](std::int32_t pid, bool withDisk) -> std::optional<ProcessCounters> {
      const Process& p = table.at(pid);
      diskReads += withDisk;
      return ProcessCounters{p.cpu, p.footprint, withDisk ? p.read : 0, 0, p.start, p.parent};
    };
    system.path = [this](std::int32_t pid) {
      ++identityReads;
      const std::string& executable = table.at(pid).executable;
      return std::optional<std::string>(executable.empty() ? "/usr/bin/p" + std::to_string(pid) : executable);
    };
    // Forked processes share half their pages.
    system.proportionalFootprint = [this](ProcessKey key) {
      ++proportionalReads;
      return std::optional<std::uint64_t>(table.at(key.pid).footprint / 2);
    };
    system.name = [](std::int32_t) { return std::optional<std::string>(); };
    system.appInfo = [](const std::string&) { return std::optional<AppInfo>(); };
    system.now = [this] { return now; };
    return system;
  }
};

TEST(ProcessReaderTest, LearnsAProcessOnceAndAgainWhenItsPidIsReused) {
  FakeProcesses fake;
  fake.table = {{10, {.start = 5}}, {11, {.start = 6, .parent = 10}}};
  ProcessReader reader(openFilter(), fake.system(), nullptr, [] { return false; }, [] { return false; });
  ASSERT_TRUE(reader.read());
  fake.now += 1'000'000'000;
  fake.table[11].parent = 1;  // its parent ended: the parent comes from every read
  fake.table[11].cpu = 500'000'000;
  const auto second = reader.read();
  EXPECT_EQ(fake.ownerReads, 2);
  EXPECT_EQ(fake.identityReads, 2);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->topByMemory.size(), 2u);  // no longer folded into its old parent
  EXPECT_DOUBLE_EQ(second->topByCPU.front().cpuPercent, 50);

  fake.now += 1'000'000'000;
  fake.table[11] = {.start = 9, .cpu = 900'000'000};  // a new process took pid 11
  const auto third = reader.read();
  EXPECT_EQ(fake.ownerReads, 3);
  EXPECT_EQ(fake.identityReads, 3);
  ASSERT_TRUE(third);
  EXPECT_EQ(third->topByCPU.front().cpuPercent, 0);  // no rate against the old process
  EXPECT_EQ(reader.cachedIdentities(), 2u);
}

TEST(ProcessReaderTest, ReadsANewProcesssOwnerOnlyWhenAnAccountIsExcluded) {
  const struct {
    const char* what;
    std::set<std::uint32_t> excluded;
    bool listingKnowsTheUID;
    ProcessOwner owner;
    int ownerReads;
    bool shown;
  } cases[] = {
      {"none excluded: the listing's uid", {}, true, {{501, 501}, 0}, 0, true},
      {"an excluded real uid shows only in the owner", {77}, true, {{501, 77}, 0}, 1, false},
      {"another account excluded", {77}, true, {{501, 501}, 0}, 1, true},
      {"a listing that knows no uid", {}, false, {{501, 501}, 0}, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeProcesses fake;
    fake.table = {{10, {.start = 5}}};
    fake.owner = c.owner;
    ProcessSystem system = fake.system();
    if (c.listingKnowsTheUID) system.listedUID = [](std::int32_t) { return std::optional<std::uint32_t>(501); };
    ProcessFilter filter = openFilter();
    filter.excludedUIDs = c.excluded;
    ProcessReader reader(filter, system, nullptr, [] { return false; }, [] { return false; });
    const auto stats = reader.read();
    EXPECT_EQ(fake.ownerReads, c.ownerReads);
    EXPECT_EQ(stats.has_value(), c.shown);
  }
}

// The names of a process that took an ended one's pid, on a fixture: read afresh, never kept
// from the process before.
TEST(ProcessReaderTest, NamesAProcessThatTookAnEndedOnesPidAfresh) {
  FixtureTree tree;
  writeProcess(tree, 100, 1, "old", 0, 10, "run-u1.scope");
  ProcessSystem system = ProcessSystem::live(tree.root());
  system.appInfo = [](const std::string&) { return std::optional<AppInfo>(); };
  ProcessReader reader(openFilter(), system, {}, [] { return true; }, [] { return true; });
  const auto first = reader.read();
  ASSERT_TRUE(first && first->allApps && first->allApps->size() == 1u);
  EXPECT_EQ(first->allApps->front().name, "old");

  // Written in place: a file the reader keeps open shows the new process too.
  tree.write({{"proc/100/stat", "100 (new) S 1 1 1 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 20 1000 10\n"},
              {"proc/100/comm", "new\n"}});
  relinkExecutable(tree, 100, "/usr/bin/new");
  const auto second = reader.read();
  ASSERT_TRUE(second && second->allApps && second->allApps->size() == 1u);
  EXPECT_EQ(second->allApps->front().name, "new");
  EXPECT_EQ(reader.cachedIdentities(), 1u);
}

// While no list is on screen the shared pages matter only where the memory watch can act: an
// app among the top ones by memory whose processes' own figures add up to at least the least
// growth it warns of. A machine full of small forked workers (a stress test, a worker pool) is
// then never read.
TEST(ProcessReaderTest, ReadsSharedPagesWhileNoListShowsOnlyWhereTheMemoryWatchCanAct) {
  constexpr std::uint64_t MB = 1'000'000;
  const struct Case {
    const char* name;
    bool listsShown;
    std::uint64_t workerBytes;  // each of 64 forked workers
    int biggerApps;             // lone apps of 3 GB each
    int reads;
  } cases[] = {
      {"small workers, nothing shown", false, 4 * MB, 0, 0},
      {"workers together past the watch's line", false, 32 * MB, 0, ProportionalFootprints::readsPerCallUnseen},
      {"past the line but below the top apps by memory", false, 32 * MB, 5, 0},
      {"small workers in a shown list", true, 4 * MB, 0, ProportionalFootprints::readsPerCall},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeProcesses fake;
    for (std::int32_t pid = 200; pid < 264; ++pid) {
      fake.table[pid] = {.start = 7, .parent = pid == 200 ? 1 : 200, .footprint = c.workerBytes,
                         .executable = "/usr/bin/stress"};
    }
    for (std::int32_t pid = 100; pid < 100 + c.biggerApps; ++pid) fake.table[pid] = {.start = 7, .footprint = 3000 * MB};
    ProcessReader reader(openFilter(), fake.system(), nullptr, [] { return false; }, [] { return false; },
                         SystemWallClock::shared(), {}, [&] { return c.listsShown; });
    ASSERT_TRUE(reader.read());
    EXPECT_EQ(fake.proportionalReads, c.reads);
  }
}

TEST(ProcessReaderTest, ReadsDiskCountersOnlyWhileTheyAreShown) {
  FakeProcesses fake;
  fake.table = {{10, {.start = 5}}};
  bool shown = false;
  ProcessReader reader(openFilter(), fake.system(), nullptr, [] { return false; }, [] { return false; },
                       SystemWallClock::shared(), [&] { return shown; });
  const auto step = [&](std::uint64_t readBytes) {
    fake.now += 1'000'000'000;
    fake.table[10].read = readBytes;
    fake.table[10].cpu += 1;  // keeps the app in the lists
    return reader.read()->topByDisk;
  };
  reader.read();
  EXPECT_TRUE(step(1000).empty());
  EXPECT_EQ(fake.diskReads, 0);
  shown = true;
  // The first read with disk counters has nothing to compare with.
  EXPECT_TRUE(step(5000).empty());
  const auto disk = step(7000);
  ASSERT_EQ(disk.size(), 1u);
  EXPECT_DOUBLE_EQ(disk.front().diskReadBytesPerSecond, 2000);
  EXPECT_EQ(fake.diskReads, 2);
}

TEST(ProcessReaderTest, DiskCountersFollowTheViewsThatShowThem) {
  TopListDemand hidden(false), shown(true);
  IOReportDemand detail, panel;
  detail.set(IOReportParts::all(), IOReportDemand::Viewer::detailWindow);
  panel.set(IOReportParts::powerAndGPU(), IOReportDemand::Viewer::floatingPanel);
  struct Case {
    const char* name;
    const TopListDemand* lists;
    const IOReportDemand* viewers;
    bool reads;
  } cases[] = {{"no demand box: everything", nullptr, nullptr, true},
               {"lists hidden", &hidden, nullptr, false},
               {"lists shown", &shown, nullptr, true},
               {"detail window open", &hidden, &detail, true},
               {"only the panel open", &hidden, &panel, false}};
  for (const Case& c : cases) EXPECT_EQ(ProcessReader::readsDiskBytes(c.lists, c.viewers), c.reads) << c.name;
}

TEST(ProcessReaderTest, AppRanksAreShownByTheListsAndTheAppPicker) {
  TopListDemand hidden(false), shown(true), picker(false);
  picker.setAllApps(true);
  const struct {
    const char* name;
    const TopListDemand* lists;
    bool shows;
  } cases[] = {{"no demand box: everything", nullptr, true},
               {"lists hidden", &hidden, false},
               {"lists shown", &shown, true},
               {"app picker open", &picker, true}};
  for (const auto& c : cases) EXPECT_EQ(ProcessReader::showsAppRanks(c.lists), c.shows) << c.name;
}

TEST(ProcessGroupingTest, FoldsChildrenAndPicksTheMainProcess) {
  ProcessSample tool = sample(10, "claude", 5);
  tool.isToolRoot = true;
  ProcessSample child = sample(11, "node", 10);
  child.memoryBytes = 100;
  ProcessSample appA = sample(30, "Files");
  appA.bundleID = "org.gnome.Nautilus";
  ProcessSample appB = appA;
  appB.pid = 20;
  ProcessSample main = appA;
  main.pid = 40;
  main.isAppMain = true;
  const auto apps = ProcessReader::apps({tool, child, appA, appB, main});
  ASSERT_EQ(apps.size(), 2u);
  const auto files = std::find_if(apps.begin(), apps.end(), [](const auto& a) { return a.bundleID; });
  EXPECT_EQ(files->pid, 40);
  EXPECT_EQ(files->processCount, 3);
  const auto claude = std::find_if(apps.begin(), apps.end(), [](const auto& a) { return !a.bundleID; });
  EXPECT_EQ(claude->name, "claude");
  EXPECT_EQ(claude->memoryBytes, 100u);

  // Programs started in a terminal are apps of their own, named with it; a second copy and a
  // child of one join that app.
  ProcessSample terminal = sample(50, "Terminal");
  terminal.bundleID = "org.gnome.Terminal";
  terminal.isTerminal = true;
  ProcessSample later = sample(52, "htop", 50);
  ProcessSample earlier = sample(51, "htop", 50);
  ProcessSample helper = sample(53, "helper", 52);
  helper.memoryBytes = 7;
  const auto shells = ProcessReader::apps({terminal, later, earlier, helper});
  ASSERT_EQ(shells.size(), 2u);
  const auto htop = std::find_if(shells.begin(), shells.end(), [](const auto& a) { return !a.bundleID; });
  EXPECT_EQ(htop->name, "htop in Terminal");
  EXPECT_EQ(htop->pid, 51);
  EXPECT_EQ(htop->processCount, 3);
  EXPECT_EQ(htop->memoryBytes, 7u);

  // A change of scope stops the climb.
  ProcessSample launched = sample(12, "editor", 10);
  launched.scope = "app-editor-1.scope";
  EXPECT_EQ(processRoots({tool, launched}).at(12), 12);
}

TEST(ProcessGroupingTest, ListsOrderAndAlertApps) {
  std::vector<ProcessSample> apps{sample(3, "Item 10"), sample(2, "item 2"), sample(1, "Item 10")};
  apps[0].cpuPercent = apps[1].cpuPercent = 5;
  const auto stats = ProcessReader::makeStats(apps, 5, true, false, {}, std::nullopt, true);
  ASSERT_TRUE(stats);
  EXPECT_EQ(stats->topByCPU[0].pid, 2);
  EXPECT_EQ(stats->topByCPU[1].pid, 3);
  EXPECT_TRUE(stats->topByDisk.empty());
  EXPECT_EQ(stats->allApps, (std::vector<AlertApp>{{"item 2", std::nullopt}, {"Item 10", std::nullopt}}));
  EXPECT_FALSE(ProcessReader::makeStats({}, 5, true, true, {}, std::nullopt, true));
}

TEST(LeftoverTrackerTest, RemembersToolChildrenUntilTheyAreLeftBehind) {
  ProcessSample tool = sample(10, "claude", 5);
  tool.isToolRoot = true;
  ProcessSample shell = sample(5, "zsh", 4);
  ProcessSample server = sample(11, "python3", 10);
  server.memoryBytes = 500;
  LeftoverTracker tracker;
  EXPECT_TRUE(tracker.update({shell, tool, server}).empty());
  server.parent = 1;
  EXPECT_EQ(tracker.update({shell, server}), (std::vector<LeftoverFamily>{{"claude", 1, 500}}));
  ProcessSample reused = server;
  reused.startTime = 99;
  EXPECT_TRUE(tracker.update({reused}).empty());

  ProcessSample marked = sample(20, "x", 1);
  marked.executablePath = "/home/u/.Codex/bin/x";
  EXPECT_EQ(LeftoverTracker().update({marked}), (std::vector<LeftoverFamily>{{"codex", 1, 0}}));
  EXPECT_EQ(codingTool("Claude", std::nullopt), "claude");
}

TEST(GPUTimeTest, ReadsDRMClientsOncePerClient) {
  EXPECT_EQ(parseDRMFdinfo("drm-driver:\ti915\ndrm-client-id:\t7\ndrm-engine-render:\t100 ns\n"
                           "drm-engine-capacity-render:\t2\ndrm-engine-video:\t50 ns\n"
                           "drm-resident-system0:\t4 KiB\n"),
            (DRMClient{"i915", "", 7, 150, 4096}));
  EXPECT_FALSE(parseDRMFdinfo("pos:\t0\nflags:\t02\n"));

  FixtureTree tree;
  const std::string uid = std::to_string(::getuid());
  tree.write({{"proc/700/status", "PPid:\t1\nUid:\t" + uid + "\t" + uid + "\t0\t0\n"},
              {"proc/700/fdinfo/3", "drm-driver:\tamdgpu\ndrm-client-id:\t4\ndrm-engine-gfx:\t2000000 ns\n"},
              {"proc/700/fdinfo/4", "drm-driver:\tamdgpu\ndrm-client-id:\t4\ndrm-engine-gfx:\t2000000 ns\n"},
              {"proc/700/fdinfo/5", "drm-driver:\tamdgpu\ndrm-client-id:\t5\ndrm-engine-gfx:\t3000000 ns\n"
                                    "drm-resident-vram:\t1 MiB\n"}});
  tree.folder("proc/700/fd");
  for (const char* fd : {"3", "4", "5"}) {
    fs::create_symlink("/dev/dri/renderD128", tree.root() / "proc/700/fd" / fd);
  }
  fs::create_symlink("/tmp/log", tree.root() / "proc/700/fd/6");
  // Without a DRM device the GPU time is absent, not zero.
  EXPECT_EQ(GPUTimeReader::live(tree.root()).read({700}), std::nullopt);
  tree.folder("sys/class/drm/renderD128");
  GPUTimeReader reader = GPUTimeReader::live(tree.root());
  EXPECT_EQ(reader.read({700, 701}), (std::map<std::int32_t, std::uint64_t>{{700, 5'000'000}}));
  EXPECT_EQ(GPUTimeReader::creatorPID("pid 4321, Safari"), 4321);
  EXPECT_FALSE(GPUTimeReader::creatorPID("pid x"));
  EXPECT_FALSE(GPUTimeReader::creatorPID("4321"));
}

TEST(GPUTimeTest, ShareTrackerNeedsTwoReadingsAndCaps) {
  GPUShareTracker tracker;
  tracker.record({{100, 1'000'000'000}, {200, 0}}, 0);
  EXPECT_FALSE(tracker.share({100}));
  tracker.record({{100, 1'500'000'000}, {200, 1'600'000'000}}, 2'000'000'000);
  EXPECT_DOUBLE_EQ(*tracker.share({100}), 0.25);
  EXPECT_DOUBLE_EQ(*tracker.share({100, 200}), 1.0);
  EXPECT_FALSE(tracker.share({300}));
  tracker.record({{100, 0}}, 2'000'000'000);
  EXPECT_FALSE(tracker.share({100}));
}

TEST(AppInfoTest, FindsAppsFromCgroupUnits) {
  EXPECT_EQ(cgroupUnit("0::/user.slice/user-1000.slice/user@1000.service/app.slice/"
                       "app-flatpak-org.mozilla.firefox-1234.scope\n"),
            "app-flatpak-org.mozilla.firefox-1234.scope");
  EXPECT_EQ(appIDCandidates("app-flatpak-org.mozilla.firefox-1234.scope"),
            (std::vector<std::string>{"flatpak-org.mozilla.firefox", "org.mozilla.firefox"}));
  EXPECT_EQ(appIDCandidates("app-org.gnome.Calculator@a1b2.service"),
            (std::vector<std::string>{"org.gnome.Calculator"}));
  EXPECT_EQ(appIDCandidates("snap.firefox.firefox-3c2a-77.scope"),
            (std::vector<std::string>{"firefox_firefox-3c2a", "firefox_firefox"}));
  EXPECT_TRUE(appIDCandidates("session-2.scope").empty());
  EXPECT_EQ(AppInfo::parse("[Desktop Entry]\nName=Files\nExec=env A=1 /usr/bin/nautilus %U\n", "org.gnome.Nautilus"),
            (AppInfo{"org.gnome.Nautilus", "Files", std::nullopt, "nautilus"}));
  EXPECT_FALSE(AppInfo::parse("[Desktop Entry]\nHidden=true\n", "x"));
  EXPECT_FALSE(AppInfo::read("../etc/passwd", {"/"}));
}

TEST(AppInfoTest, CandidatesDecodeOnlyTwoHexDigitEscapesAndCanNameAnEntryFile) {
  using namespace std::string_literals;
  const struct {
    std::string unit;
    std::vector<std::string> candidates;
  } cases[] = {
      {"app-a\\x00b-1.scope", {}},  // an escaped NUL would cut the file name short
      {"app-a\\x2db-1.scope", {"a-b"}},
      {"app-a\\x-1b-1.scope", {"a\\x-1b", "1b"}},  // a sign or a space is no hex digit
      {"app-a\\x 1b-1.scope", {"a\\x 1b"}},
      {"app-\\x2fetc\\x2fpasswd-1.scope", {}},
      {"app-gnome-.hidden-1.scope", {"gnome-.hidden"}},
      {"app-a"s + '\0' + "b@1.service", {}},
      {"snap.fire"s + '\0' + "fox.firefox-77.scope", {}},
      {"app-gnome-org.gnome.Terminal-123.scope", {"gnome-org.gnome.Terminal", "org.gnome.Terminal"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(appIDCandidates(c.unit), c.candidates) << c.unit;
  }
}

TEST(ProcessFilterTest, KeepsOnlyAllowedOwners) {
  ProcessFilter filter = openFilter();
  filter.excludedUIDs = std::set<std::uint32_t>{77};
  const auto owners = [](std::int32_t pid) -> std::optional<ProcessOwner> {
    if (pid == 1) return ProcessOwner{{501, 77}, 0};
    if (pid == 2) return ProcessOwner{{}, 0};
    if (pid == 3) return std::nullopt;
    return ProcessOwner{{501, 501}, 1};
  };
  EXPECT_EQ(filter.allowedPIDs({1, 2, 3, 4}, owners), std::vector<std::int32_t>{4});
  filter.excludedUIDs.reset();
  EXPECT_TRUE(filter.allowedPIDs({4}, owners).empty());
}

}  // namespace
}  // namespace vorbel
