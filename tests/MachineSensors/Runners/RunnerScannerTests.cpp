// The process scan over a made-up process table.
#include "MachineSensors/Runners/RunnerScanner.h"

#include <gtest/gtest.h>

#include <map>

namespace vorbel {
namespace {

using Reach = ListeningPort::Reach;

// Processes belong to kMe unless a test changes their uid. kExcluded is the uid the fake lookup
// returns for the account "studio", so processes with it fall under the filter.
constexpr std::uint32_t kMe = 501;
constexpr std::uint32_t kExcluded = 777;

// The last field tells the address family: true for IPv4, false for IPv6. It decides whether a
// result carries OllamaHost::ipv4 or ipv6.
ListeningPort loopback(int port) { return {port, Reach::loopback, true}; }
ListeningPort loopback6(int port) { return {port, Reach::loopback, false}; }

// A process table that tests change between scans. The callbacks handed to the scanner hold a
// pointer to this object and read it at call time, so an edit shows at the next scan, and the
// table must stay in place and outlive its scanners. The counters record how often each source was
// read, which lets tests check the cost of a scan as well as its result.
struct FakeTable {
  struct Process {
    RunnerProcessInfo info;
    std::vector<ListeningPort> listeners;
    std::optional<std::vector<std::string>> arguments = std::vector<std::string>{"x"};
    std::uint32_t uid = kMe;
  };
  // Ordered by pid, so listPIDs hands the pids out in ascending order whatever order a test adds
  // them in.
  std::map<std::int32_t, Process> processes;
  std::vector<std::int64_t> extraPorts;
  // Counted per pid. Looking up a pid that was never read gives 0, so a test can compare counts
  // without checking first.
  std::map<std::int32_t, int> listenerReads;
  std::map<std::int32_t, int> argumentReads;
  int portReads = 0;
  int infoReads = 0;
  int ownerReads = 0;
  // Looked at on each lookup, so it can be switched after the scanner is made.
  bool lookupFails = false;
  bool namesAlone = false;  // the system can read a name without the rest
  // With `namesAlone`, each name is read through a kept file with this mark (1 when not set).
  std::optional<std::map<std::int32_t, std::uint64_t>> nameMarks;

  // Adding a pid again replaces its whole entry, which puts arguments back to {"x"} and uid back
  // to kMe. Set those two after the call.
  void add(std::int32_t pid, std::string name, std::int32_t parent = 1, std::vector<ListeningPort> listeners = {},
           std::uint64_t startedAt = 100) {
    processes[pid] = {{parent, std::move(name), startedAt}, std::move(listeners)};
  }

  // Builds a new scanner with nothing remembered from earlier scans, over the same table and the
  // same counters. Set namesAlone and nameMarks before calling, since they decide here which
  // callbacks the scanner gets.
  RunnerScanner scanner(std::function<bool(std::int32_t, std::uint64_t)> bundledDefault = {}) {
    ProcessFilter filter{{"studio"}, [this](const std::string&) -> ProcessFilter::LookupResult {
                           if (lookupFails) return ProcessFilter::Failed{EIO};
                           return ProcessFilter::Found{kExcluded};
                         }, std::nullopt};
    RunnerProcessSystem system;
    system.listPIDs = [this] {
      std::vector<std::int32_t> pids;
      for (const auto& entry : processes) pids.push_back(entry.first);
      return pids;
    };
    // Counts the call even when the pid is gone, so a failed read costs as much as a good one in
    // the tests' sums.
    system.owners = [this](std::int32_t pid) -> std::optional<ProcessOwner> {
      ++ownerReads;
      const auto found = processes.find(pid);
      if (found == processes.end()) return std::nullopt;
      return ProcessOwner{{found->second.uid, found->second.uid}, found->second.info.parent};
    };
    // Without this the name callback stays empty, and the scanner has to take names from the full
    // process information.
    if (namesAlone) {
      system.name = [this](std::int32_t pid) -> std::optional<std::string> {
        const auto found = processes.find(pid);
        return found == processes.end() ? std::nullopt : std::optional(found->second.info.name);
      };
      // Whether marks exist at all is settled here, but each mark is looked up at call time. A
      // test can therefore give a pid a new mark between scans, as if another process had taken
      // it.
      if (nameMarks) {
        system.nameMark = [this](std::int32_t pid) -> std::optional<std::uint64_t> {
          const auto mark = nameMarks->find(pid);
          return mark == nameMarks->end() ? 1 : mark->second;
        };
      }
    }
    system.info = [this](std::int32_t pid, std::uint32_t) -> std::optional<RunnerProcessInfo> {
      ++infoReads;
      const auto found = processes.find(pid);
      return found == processes.end() ? std::nullopt : std::optional(found->second.info);
    };
    system.listeners = [this](std::int32_t pid) {
      ++listenerReads[pid];
      const auto found = processes.find(pid);
      return found == processes.end() ? std::vector<ListeningPort>{} : found->second.listeners;
    };
    system.arguments = [this](std::int32_t pid) -> std::optional<std::vector<std::string>> {
      ++argumentReads[pid];
      const auto found = processes.find(pid);
      return found == processes.end() ? std::nullopt : found->second.arguments;
    };
    system.bundledDefault = std::move(bundledDefault);
    // The two last callbacks give Ollama's port, counted in portReads, and the extra ports, copied
    // from the table at each call so that tests can change them later.
    return RunnerScanner(std::move(filter), std::move(system),
                         [this] {
                           ++portReads;
                           return 11434;
                         },
                         [this] { return extraPorts; });
  }
};

// Keeps the order of the candidates, so comparing the result checks their order too.
std::vector<std::int64_t> portsOf(const std::vector<RunnerCandidate>& candidates) {
  std::vector<std::int64_t> ports;
  for (const auto& candidate : candidates) ports.push_back(candidate.port);
  return ports;
}

TEST(RunnerScannerTests, KnownRunnersGiveTheirFourLowestLoopbackPorts) {
  FakeTable table;
  // Sorted, the loopback ports are 1234, 5000, 8080, 8188, 9000 and 41343. Port 8188 is passed
  // over, so 9000 becomes the fourth and 41343 falls off the end. Port 7000 is no candidate
  // because it listens on another address.
  table.add(10, "LM Studio", 1,
            {loopback(1234), loopback(41343), loopback(8080), loopback(9000), loopback(5000),
             {7000, Reach::otherAddress, true}, loopback(8188)});
  table.add(11, "omlx-server", 1, {loopback6(8000), loopback(8000)});  // one port, two addresses
  table.add(12, "mlx_vlm.server", 1, {loopback6(8100)});
  table.add(13, "python3", 1, {loopback(8200)});  // no runner by name, no extra port
  table.add(14, "LM Studio", 1, {}, 100);
  table.processes[14].uid = kExcluded;
  RunnerScanner scanner = table.scanner();
  const RunnerScan scan = scanner.scan(true);
  // Each entry holds pid, port, start time, kind and host. Port 8000, open on both loopback
  // addresses, appears once and as IPv4; port 8100, open on IPv6 alone, keeps ipv6.
  const std::vector<RunnerCandidate> expected{
      {10, 1234, 100, RunnerKind::lmStudio, OllamaHost::ipv4}, {10, 5000, 100, RunnerKind::lmStudio, OllamaHost::ipv4},
      {10, 8080, 100, RunnerKind::lmStudio, OllamaHost::ipv4}, {10, 9000, 100, RunnerKind::lmStudio, OllamaHost::ipv4},
      {11, 8000, 100, RunnerKind::omlx, OllamaHost::ipv4},     {12, 8100, 100, RunnerKind::mlxVlm, OllamaHost::ipv6},
  };
  EXPECT_EQ(scan.candidates, expected);
  EXPECT_TRUE(scan.llamaServers.empty());
}

// A llama-server is sorted by the processes above it, not by its own name or ports. A direct child
// of Ollama is an engine, one under LM Studio at any depth belongs to that process, and one under
// neither stands alone. Each server here tries one of these places, or one way of choosing its
// port and host.
TEST(RunnerScannerTests, SortsLlamaServersIntoEnginesStandAloneAndLMStudios) {
  FakeTable table;
  table.add(20, "LM Studio");
  table.add(21, "LM Studio Helper", 20);
  table.add(22, "sh", 21);
  table.add(23, "llama-server", 22, {loopback(7001)});  // under two LM Studio processes
  table.add(30, "ollama", 1, {loopback(11434)});
  table.add(31, "llama-server", 30, {loopback(40001)});  // Ollama's engine
  table.add(32, "llama-server", 30, {loopback(40002), loopback(40003)});  // an engine on two ports
  table.add(33, "bash", 30);
  table.add(34, "llama-server", 33, {loopback(40004)});  // under Ollama, but not its child
  table.add(40, "llama-server", 1, {loopback(8081), loopback(8080), loopback(8188)});
  table.add(41, "llama-server", 1, {});
  table.add(42, "llama-server", 1, {loopback6(8090)});
  table.add(43, "llama-server", 1, {loopback6(8091), {8091, Reach::anyAddress, true}});
  RunnerScanner scanner = table.scanner();

  const RunnerScan scan = scanner.scan(true);
  // Every process below Ollama is in the set, the shell 33 and the server 34 beneath it included.
  // Server 34 is still neither an engine nor a stand-alone server in the checks that follow.
  EXPECT_EQ(scan.ollamaPIDs, (std::set<std::int32_t>{30, 31, 32, 33, 34}));
  // Going up from 23 the scan passes the shell 22, then 21, then 20. Both LM Studio processes get
  // the engine, so it can be found from either.
  EXPECT_EQ(scan.lmStudioEngines, (std::map<std::int32_t, std::vector<std::int32_t>>{{20, {23}}, {21, {23}}}));
  ASSERT_EQ(scan.ollamaEngines.size(), 2u);
  EXPECT_EQ(scan.ollamaEngines[0].pid, 31);
  EXPECT_EQ(scan.ollamaEngines[0].port, 40001);
  EXPECT_EQ(scan.ollamaEngines[0].supervisor, 30);
  EXPECT_EQ(scan.ollamaEngines[0].supervisorPort, 11434);
  // Engine 32 listens on two ports and nothing tells which one serves, so it is listed without a
  // port.
  EXPECT_EQ(scan.ollamaEngines[1].port, std::nullopt);
  std::vector<std::pair<std::int32_t, std::optional<int>>> servers;
  for (const auto& server : scan.llamaServers) {
    servers.emplace_back(server.pid, server.port);
    EXPECT_FALSE(server.supervisor);
  }
  // A stand-alone server with several ports gets the lowest, 8080 for pid 40, unlike an engine,
  // which then gets none. A server with no listener is still listed, without a port.
  EXPECT_EQ(servers, (std::vector<std::pair<std::int32_t, std::optional<int>>>{{40, 8080}, {41, std::nullopt}, {42, 8090}, {43, 8091}}));
  EXPECT_EQ(scan.llamaServers[1].host, OllamaHost::ipv4);
  EXPECT_EQ(scan.llamaServers[2].host, OllamaHost::ipv6);  // listens on [::1] only
  // Pid 43 listens on [::1] and on any IPv4 address at the same port; IPv4 is preferred.
  EXPECT_EQ(scan.llamaServers[3].host, OllamaHost::ipv4);
  EXPECT_EQ(table.portReads, 1);  // Ollama's port asked once, as a server lives under Ollama

  // With watching off, Ollama's engines are listed nowhere.
  const RunnerScan off = scanner.scan(false);
  EXPECT_TRUE(off.ollamaEngines.empty());
  // Switching the watch off must not turn engines 31 and 32 into stand-alone servers, so the count
  // stays at four.
  EXPECT_EQ(off.llamaServers.size(), 4u);
  // An engine whose Ollama does not listen on Ollama's port is no engine.
  table.processes[30].listeners = {loopback(11435)};
  EXPECT_TRUE(table.scanner().scan(true).ollamaEngines.empty());
}

// Reading arguments and asking for the confirmation are done once for each process, known by pid
// and start time together. Only an answer that was really reached is kept.
TEST(RunnerScannerTests, DecidesEachServersSleepOncePerProcess) {
  FakeTable table;
  table.add(30, "ollama", 1, {loopback(11434)});
  table.add(31, "llama-server", 30, {loopback(40001)}, 500);
  // Offline and with no seconds given, so the command line leaves the question open and the
  // confirmation has to be asked.
  table.processes[31].arguments = std::vector<std::string>{"llama-server", "--model", "m", "--offline"};
  table.add(40, "llama-server", 1, {loopback(8080)});
  table.processes[40].arguments = std::vector<std::string>{"llama-server", "--sleep-idle-seconds", "60"};
  table.add(41, "llama-server", 1, {loopback(8081)});
  table.processes[41].arguments = std::nullopt;  // cannot be read
  std::vector<std::pair<std::int32_t, std::uint64_t>> asked;
  RunnerScanner scanner = table.scanner([&](std::int32_t pid, std::uint64_t startedAt) {
    asked.emplace_back(pid, startedAt);
    return true;
  });
  // Three scans tell a kept answer from one worked out again: the counts below are 1 where the
  // answer is kept and 3 where it is not.
  for (int i = 0; i < 3; ++i) {
    const RunnerScan scan = scanner.scan(true);
    ASSERT_EQ(scan.ollamaEngines.size(), 1u);
    EXPECT_FALSE(scan.ollamaEngines[0].sleepsWhenIdle);  // confirmed never to sleep
    EXPECT_TRUE(scan.llamaServers[0].sleepsWhenIdle);
    EXPECT_TRUE(scan.llamaServers[1].sleepsWhenIdle);  // the cautious answer
  }
  // One question in three scans, asked with the pid and the start time of the engine.
  EXPECT_EQ(asked, (std::vector<std::pair<std::int32_t, std::uint64_t>>{{31, 500}}));
  EXPECT_EQ(table.argumentReads[40], 1);
  EXPECT_EQ(table.argumentReads[41], 3);  // not kept: asked again every scan
  // The pid reused by a new process is decided afresh.
  table.processes[40].info.startedAt = 900;
  table.processes[40].arguments = std::vector<std::string>{"llama-server"};
  EXPECT_FALSE(scanner.scan(true).llamaServers[0].sleepsWhenIdle);
  EXPECT_EQ(table.argumentReads[40], 2);
}

// Finding who holds an extra port means reading the listeners of every process, so the scanner
// remembers the owner and goes back to a full search only when that owner no longer fits.
TEST(RunnerScannerTests, FindsExtraPortOwnersSparingly) {
  FakeTable table;
  // Port 8188 is passed over even when it is named as an extra port and has a listener, so 7000
  // alone becomes a candidate.
  table.extraPorts = {7000, 8188};
  table.add(50, "myserver", 1, {loopback(7000), loopback(8188)}, 100);
  table.add(51, "other", 1, {});
  RunnerScanner scanner = table.scanner();

  RunnerScan scan = scanner.scan(true);
  // The kind is empty because the name "myserver" is not that of a known runner; the port alone
  // makes it a candidate.
  EXPECT_EQ(scan.candidates, (std::vector<RunnerCandidate>{{50, 7000, 100, std::nullopt, OllamaHost::ipv4}}));
  EXPECT_EQ(table.listenerReads[51], 1);  // the first scan searched everyone
  scan = scanner.scan(true);
  EXPECT_EQ(portsOf(scan.candidates), (std::vector<std::int64_t>{7000}));
  EXPECT_EQ(table.listenerReads[51], 1);  // a known owner costs one read of its own listeners

  // The owner stops listening: the same scan searches again and finds the new owner.
  table.processes[50].listeners = {};
  table.processes[51].listeners = {loopback(7000)};
  scan = scanner.scan(true);
  EXPECT_EQ(scan.candidates, (std::vector<RunnerCandidate>{{51, 7000, 100, std::nullopt, OllamaHost::ipv4}}));

  // The owner restarts (new start time): not believed, searched for again at once.
  table.processes[51].info.startedAt = 200;
  // The candidate must carry the new start time 200, not the 100 remembered from the scan before.
  scan = scanner.scan(true);
  EXPECT_EQ(scan.candidates, (std::vector<RunnerCandidate>{{51, 7000, 200, std::nullopt, OllamaHost::ipv4}}));
}

// A port that nobody holds would otherwise cost a full search in every scan. The searches come
// seven scans apart, so an owner that appears later can go unnoticed for up to six scans.
TEST(RunnerScannerTests, SearchesForAMissingOwnerInTheFirstScanThenEverySeventh) {
  FakeTable table;
  table.extraPorts = {7000};
  table.add(60, "idle");
  RunnerScanner scanner = table.scanner();
  std::vector<int> searched;
  for (int scan = 1; scan <= 16; ++scan) {
    // Process 60 has no runner's name and owns no extra port, so its listeners are read only
    // during a full search. A rise in this count therefore marks a scan that searched.
    const int before = table.listenerReads[60];
    scanner.scan(true);
    if (table.listenerReads[60] > before) searched.push_back(scan);
  }
  EXPECT_EQ(searched, (std::vector<int>{1, 8, 15}));
}

// Ollama and llama-server are left out of the candidates even when an extra port points at them.
// Names match in any case, as "OLLAMA" shows, and 7002 comes from the runner's own name without
// being an extra port.
TEST(RunnerScannerTests, ExtraPortsOfOllamaOrLlamaServersAreNoCandidates) {
  FakeTable table;
  table.extraPorts = {7000, 7001};
  table.add(70, "llama-server", 1, {loopback(7000)});
  table.add(71, "OLLAMA", 1, {loopback(7001)});
  table.add(72, "omlx", 1, {loopback(7002)});
  const RunnerScan scan = table.scanner().scan(true);
  EXPECT_EQ(portsOf(scan.candidates), (std::vector<std::int64_t>{7002}));
}

TEST(RunnerScannerTests, ReadsNoMoreThanNamesWhenNoRunnerIsNamed) {
  FakeTable table;
  // Must be set before scanner() is called, or the scanner gets no callback for names alone.
  table.namesAlone = true;
  table.add(1, "systemd");
  table.add(2, "python3", 1, {loopback(8000)});
  RunnerScanner scanner = table.scanner();
  EXPECT_EQ(scanner.scan(true), RunnerScan());
  EXPECT_EQ(table.infoReads, 0);
  table.add(3, "llama-server", 1, {loopback(8080)});
  EXPECT_EQ(scanner.scan(true).llamaServers.size(), 1u);
  // One runner's name is enough for all three processes to be read in full, as the count goes from
  // 0 to 3.
  EXPECT_EQ(table.infoReads, 3);
  // An extra port could be anyone's: every process is read.
  table.processes.erase(3);
  table.extraPorts = {8000};
  // The python3 process has no runner's name, so it can only be found through its port, which the
  // names alone would never show.
  EXPECT_EQ(portsOf(scanner.scan(true).candidates), (std::vector<std::int64_t>{8000}));
}

// A process read once is known while its name, unchanged, is read through the same kept file:
// a scan reads in full only what is new, a process that took an ended one's pid, one that
// started another program, and those named like runners.
TEST(RunnerScannerTests, ReadsInFullOnlyTheProcessesThatChanged) {
  FakeTable table;
  table.namesAlone = true;
  // An empty map gives every pid the mark 1. It has to exist before scanner() is called, because
  // the scanner gets its mark callback only then.
  table.nameMarks.emplace();
  table.add(1, "systemd");
  table.add(2, "bash", 1);
  table.add(3, "python3", 2);
  table.add(4, "sleep", 1);
  table.processes[4].uid = kExcluded;
  table.add(10, "ollama", 1, {loopback(11434)});
  table.add(11, "sh", 10);
  RunnerScanner scanner = table.scanner();
  EXPECT_EQ(scanner.scan(true).ollamaPIDs, (std::set<std::int32_t>{10, 11}));
  // The first scan knows nobody and reads the owners of all six processes, the excluded account's
  // pid 4 among them.
  EXPECT_EQ(table.ownerReads, 6);
  // The steps build on one another. Pid 10 is read each time, being named like a runner, and so is
  // 12 while it lives. The new mark adds pid 3 for one scan: 10, 12 and 3 make three reads.
  // Renaming 11 to "ollama" gives 10, 11 and 12, again three, and once 12 has ended, 10 and 11
  // remain.
  const struct {
    const char* change;
    std::function<void()> apply;
    int reads;
    std::set<std::int32_t> ollamaPIDs;
  } steps[] = {
      {"nothing", [] {}, 1, {10, 11}},
      {"a new process", [&] { table.add(12, "llama-server", 11); }, 2, {10, 11, 12}},
      {"a pid another process took", [&] { (*table.nameMarks)[3] = 2; }, 3, {10, 11, 12}},
      {"another program started", [&] { table.processes[11].info.name = "ollama"; }, 3, {10, 11, 12}},
      {"an ended process", [&] { table.processes.erase(12); }, 2, {10, 11}},
  };
  for (const auto& step : steps) {
    step.apply();
    // ownerReads runs on through all steps, so only the difference belongs to this scan.
    const int before = table.ownerReads;
    EXPECT_EQ(scanner.scan(true).ollamaPIDs, step.ollamaPIDs) << step.change;
    EXPECT_EQ(table.ownerReads - before, step.reads) << step.change;
  }
}

// Without the uid of the excluded account the scanner cannot tell whose processes to leave out, so
// it reports nothing at all rather than processes that should have been hidden.
TEST(RunnerScannerTests, AnUnknownAccountLookupMakesTheScanEmpty) {
  FakeTable table;
  table.add(10, "LM Studio", 1, {loopback(1234)});
  table.lookupFails = true;
  RunnerScanner scanner = table.scanner();
  EXPECT_EQ(scanner.scan(true), RunnerScan());
  table.lookupFails = false;  // tried again at the next scan
  EXPECT_EQ(scanner.scan(true).candidates.size(), 1u);
}

}  // namespace
}  // namespace vorbel
