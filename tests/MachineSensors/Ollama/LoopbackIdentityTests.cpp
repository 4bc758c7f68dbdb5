/*
 * Checks how a process is recognised as the user's own Ollama, or as an engine it started, before
 * a loopback port is attributed to it. Sockets are first reduced to listeners and server ends,
 * then a process's sockets are weighed together with its owner, name, start time and parent. Most
 * tests use made-up tables held in maps, whose functions stand in for the system's; the live test
 * starts real processes instead. The resolver tests at the end go the other way, from a port to
 * the loopback address on which Ollama answers, and count how often the process table is read.
 */
#include "MachineSensors/Ollama/LoopbackIdentity.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <map>

#include "MachineSensors/Ollama/Linux/OllamaProcesses.h"
#include "MachineSensors/Ollama/OllamaHostResolver.h"
#include "Support/LoopbackPeers.h"

namespace vorbel {
namespace {

using testing::FakeRunnerProcess;
using Reach = ListeningPort::Reach;

// Sets only what a listener needs. v6Only matters for the IPv6 wildcard address, where it decides
// whether IPv4 clients are served too.
TcpSocket listening(std::array<std::uint8_t, 16> address, std::uint16_t port, bool v6Only = false) {
  TcpSocket socket;
  socket.state = TcpSocket::State::listening;
  socket.localAddress = address;
  socket.localPort = port;
  socket.v6Only = v6Only;
  return socket;
}

// IPv4 addresses are held in the 16-byte IPv4-mapped form, so one array type covers both families.
const auto v4 = [](std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
  return TcpSocket::mapped({a, b, c, d});
};
// All zeros is the IPv6 wildcard "::"; a final byte of 1 makes it the loopback "::1".
const std::array<std::uint8_t, 16> kAny6{};
const std::array<std::uint8_t, 16> kLoopback6{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};

TEST(ListeningPortTests, ReachAndFamilyOfAListener) {
  struct Case {
    TcpSocket socket;
    std::optional<ListeningPort> listener;
  };
  TcpSocket connected = listening(v4(127, 0, 0, 1), 80);
  // Address and port are those of a valid loopback listener, so the state alone must rule this
  // socket out.
  connected.state = TcpSocket::State::established;
  const std::vector<Case> cases{
      {listening(v4(127, 0, 0, 1), 11434), ListeningPort{11434, Reach::loopback, true}},
      {listening(v4(127, 0, 0, 2), 11434), ListeningPort{11434, Reach::otherAddress, true}},
      {listening(v4(0, 0, 0, 0), 11434), ListeningPort{11434, Reach::anyAddress, true}},
      {listening(v4(192, 168, 1, 5), 11434), ListeningPort{11434, Reach::otherAddress, true}},
      {listening(kAny6, 11434), ListeningPort{11434, Reach::anyAddress, true}},  // dual stack
      {listening(kAny6, 11434, true), ListeningPort{11434, Reach::anyAddress, false}},
      {listening(kLoopback6, 11434, true), ListeningPort{11434, Reach::loopback, false}},
      {connected, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ListeningPort::of(c.socket), c.listener);
}

// Peer port 0 asks whether the sockets include a listener on the port; any other value asks for
// the server end of the connection from that port. The flag after it decides whether a listener on
// any address is good enough.
TEST(ListeningPortTests, OwnsTheServerEndOfOnlyTheCallersConnection) {
  TcpSocket accepted;
  accepted.state = TcpSocket::State::established;
  accepted.ipv6Family = true;  // accepted on a dual-stack socket: IPv4-mapped addresses
  accepted.localAddress = v4(127, 0, 0, 1);
  accepted.remoteAddress = v4(127, 0, 0, 1);
  accepted.localPort = 11434;
  accepted.remotePort = 50000;
  const std::vector<TcpSocket> sockets{listening(v4(0, 0, 0, 0), 11434), accepted};
  EXPECT_TRUE(ownsLoopbackSocket(sockets, 11434, 0, true));
  EXPECT_FALSE(ownsLoopbackSocket(sockets, 11434, 0, false));  // engines may not listen on any address
  // With a peer port the connection itself is the proof, so the wildcard listener does not matter
  // even though the flag is false.
  EXPECT_TRUE(ownsLoopbackSocket(sockets, 11434, 50000, false));
  // The listener alone does not satisfy a question about a certain connection: 50001 is not the
  // peer of the accepted socket.
  EXPECT_FALSE(ownsLoopbackSocket(sockets, 11434, 50001, true));
  EXPECT_FALSE(ownsLoopbackSocket(sockets, 11435, 0, true));
  // The vector above holds its own copy, so this change affects only the socket passed in the next
  // line. Both ends must be loopback addresses.
  accepted.remoteAddress = v4(10, 0, 0, 7);
  EXPECT_FALSE(ownsLoopbackSocket({accepted}, 11434, 50000, true));
  // Without a host argument the question is about IPv4, which a listener on ::1 does not serve.
  EXPECT_FALSE(ownsLoopbackSocket({listening(kLoopback6, 11434, true)}, 11434, 0, true));
}

// An Ollama told to listen on [::1] alone is reached there, and its connections are told apart
// from IPv4 ones.
TEST(ListeningPortTests, OwnsTheServerEndOnTheIPv6Loopback) {
  TcpSocket accepted;
  accepted.state = TcpSocket::State::established;
  accepted.ipv6Family = true;
  accepted.localAddress = kLoopback6;
  accepted.remoteAddress = kLoopback6;
  accepted.localPort = 11434;
  accepted.remotePort = 50000;
  const std::vector<TcpSocket> sockets{listening(kLoopback6, 11434, true), accepted};
  EXPECT_TRUE(ownsLoopbackSocket(sockets, 11434, 0, false, OllamaHost::ipv6));
  EXPECT_TRUE(ownsLoopbackSocket(sockets, 11434, 50000, false, OllamaHost::ipv6));
  // The ports match, but the connection runs between IPv6 addresses. Port numbers are separate for
  // each family, so the address has to be compared as well.
  EXPECT_FALSE(ownsLoopbackSocket(sockets, 11434, 50000, false, OllamaHost::ipv4));
  EXPECT_FALSE(ownsLoopbackSocket(sockets, 11434, 50001, false, OllamaHost::ipv6));
  // An IPv6-only wildcard follows the same rule as the IPv4 one: it counts for ::1 only when the
  // flag allows any address.
  EXPECT_FALSE(ownsLoopbackSocket({listening(kAny6, 11434, true)}, 11434, 0, false, OllamaHost::ipv6));
  EXPECT_TRUE(ownsLoopbackSocket({listening(kAny6, 11434, true)}, 11434, 0, true, OllamaHost::ipv6));
  // The socket is of the IPv6 family but carries mapped IPv4 addresses, so the addresses decide
  // and not the family.
  accepted.localAddress = accepted.remoteAddress = v4(127, 0, 0, 1);  // an IPv4 client on a dual-stack socket
  EXPECT_FALSE(ownsLoopbackSocket({accepted}, 11434, 50000, false, OllamaHost::ipv6));
  EXPECT_FALSE(ownsLoopbackSocket({listening(v4(127, 0, 0, 1), 11434)}, 11434, 0, true, OllamaHost::ipv6));

  struct Case {
    const char* what;
    std::vector<TcpSocket> sockets;
    std::optional<OllamaHost> host;
  };
  const std::vector<Case> cases{
      {"127.0.0.1", {listening(v4(127, 0, 0, 1), 11434)}, OllamaHost::ipv4},
      {"dual stack", {listening(kAny6, 11434)}, OllamaHost::ipv4},
      {"::1 and 127.0.0.1", {listening(kLoopback6, 11434, true), listening(v4(127, 0, 0, 1), 11434)}, OllamaHost::ipv4},
      {"::1", {listening(kLoopback6, 11434, true)}, OllamaHost::ipv6},
      {":: alone", {listening(kAny6, 11434, true)}, OllamaHost::ipv6},
      {"127.0.0.2", {listening(v4(127, 0, 0, 2), 11434)}, std::nullopt},
      {"another port", {listening(kLoopback6, 11500, true)}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(loopbackHostListening(c.sockets, 11434, true), c.host) << c.what;
}

// Process 3 has no known owner and 2 has the excluded id 777 as one of its two ids, which is
// enough to leave it out. The result keeps the order of the given processes, so 4 comes before 1.
TEST(PortOwnerTests, LeavesOutUnknownAndExcludedOwners) {
  const std::map<std::int32_t, ProcessOwner> owners{{1, {{501, 501}, 0}}, {2, {{777, 501}, 0}}, {4, {{501, 501}, 0}}};
  const auto ownersOf = [&](std::int32_t pid) -> std::optional<ProcessOwner> {
    const auto found = owners.find(pid);
    return found == owners.end() ? std::nullopt : std::optional(found->second);
  };
  const auto listenersOf = [](std::int32_t pid) {
    // The port is derived from the process, so a mix-up shows: process 4 must come with 1004.
    return std::vector<ListeningPort>{{1000 + pid, Reach::loopback, true}};
  };
  const std::vector<PortOwner> expected{{4, {1004, Reach::loopback, true}}, {1, {1001, Reach::loopback, true}}};
  EXPECT_EQ(PortOwner::listeners({4, 3, 2, 1}, std::set<std::uint32_t>{777}, ownersOf, listenersOf), expected);
  // An unknown set of excluded accounts differs from an empty one: nobody can be cleared, so no
  // listener is given.
  EXPECT_EQ(PortOwner::listeners({4, 1}, std::nullopt, ownersOf, listenersOf), std::vector<PortOwner>{});
}

// A process table of made-up processes for the identity checks.
struct FakeTable {
  // An owner is a list of user ids followed by the parent process; an info is the parent, the name
  // and the start time.
  std::map<std::int32_t, ProcessOwner> owners;
  std::map<std::int32_t, RunnerProcessInfo> infos;
  std::map<std::int32_t, std::vector<TcpSocket>> sockets;
  std::set<std::int32_t> trustedExecutables;

  // The functions refer to this table, so it must outlive the identity, and later changes to its
  // maps are seen by an identity made earlier.
  LoopbackIdentity identity(std::uint32_t me = 501) const {
    LoopbackIdentity identity;
    identity.currentUID = me;
    identity.excludedUIDs = std::set<std::uint32_t>{777};
    // The account of the Ollama service: its processes are accepted too, but only with a trusted
    // executable.
    identity.serviceUID = 990;
    identity.owners = [this](std::int32_t pid) -> std::optional<ProcessOwner> {
      const auto found = owners.find(pid);
      return found == owners.end() ? std::nullopt : std::optional(found->second);
    };
    identity.info = [this](std::int32_t pid) -> std::optional<RunnerProcessInfo> {
      const auto found = infos.find(pid);
      return found == infos.end() ? std::nullopt : std::optional(found->second);
    };
    // The port asked for is ignored and the full list returned, so picking the right socket is
    // left to the code under test.
    identity.sockets = [this](std::int32_t pid, int, std::uint16_t) {
      const auto found = sockets.find(pid);
      return found == sockets.end() ? std::vector<TcpSocket>{} : found->second;
    };
    identity.executableTrusted = [this](std::int32_t pid) { return trustedExecutables.contains(pid); };
    return identity;
  }
};

// Each process departs from the accepted pattern in at most one respect, so a wrong answer points
// to the check that failed. Names match regardless of case, and a wildcard listener is accepted
// for Ollama itself.
TEST(LoopbackIdentityTests, TheUsersOllamaListeningOnThePort) {
  FakeTable table;
  const auto ollamaOn = [&](std::int32_t pid, std::vector<std::uint32_t> uids, std::string name,
                            std::array<std::uint8_t, 16> address) {
    table.owners[pid] = {std::move(uids), 1};
    table.infos[pid] = {1, std::move(name), 100};
    table.sockets[pid] = {listening(address, 11434)};
  };
  ollamaOn(10, {501, 501}, "ollama", v4(0, 0, 0, 0));
  ollamaOn(11, {501, 501}, "Ollama", v4(127, 0, 0, 1));
  ollamaOn(12, {502, 502}, "ollama", v4(127, 0, 0, 1));        // another user
  // One id of the current user is not enough: a process that runs with two different ids is
  // refused.
  ollamaOn(13, {0, 501}, "ollama", v4(127, 0, 0, 1));          // ids differ
  ollamaOn(14, {501, 501}, "ollama", v4(192, 168, 1, 5));      // not loopback
  ollamaOn(15, {501, 501}, "python3", v4(127, 0, 0, 1));       // not ollama
  ollamaOn(16, {990, 990}, "ollama", v4(127, 0, 0, 1));        // the service, checked executable
  ollamaOn(17, {990, 990}, "ollama", v4(127, 0, 0, 1));        // the service, unchecked executable
  table.trustedExecutables = {16};
  const LoopbackIdentity identity = table.identity();
  struct Case {
    std::int32_t pid;
    int port;
    bool users;
  };
  // The last row covers what the table cannot answer: process 0, port 0, a port the process does
  // not listen on, and a process that does not exist.
  const std::vector<Case> cases{{10, 11434, true},  {11, 11434, true},  {12, 11434, false}, {13, 11434, false},
                                {14, 11434, false}, {15, 11434, false}, {16, 11434, true},  {17, 11434, false},
                                {0, 11434, false},  {10, 0, false},     {10, 8188, false},  {99, 11434, false}};
  for (const Case& c : cases) EXPECT_EQ(identity.isUsersOllama(c.pid, c.port, 0), c.users) << c.pid << ":" << c.port;
  // Run by an excluded account, nobody is the user's Ollama.
  EXPECT_FALSE(table.identity(777).isUsersOllama(10, 11434, 0));
}

// usersOllamaHost makes the same checks but says which loopback address to use, so an Ollama on
// ::1 alone is found instead of being refused for not serving IPv4.
TEST(LoopbackIdentityTests, TheUsersOllamaOnTheIPv6LoopbackAlone) {
  FakeTable table;
  const auto ollamaOn = [&](std::int32_t pid, std::uint32_t uid, std::array<std::uint8_t, 16> address) {
    table.owners[pid] = {{uid, uid}, 1};
    table.infos[pid] = {1, "ollama", 100};
    table.sockets[pid] = {listening(address, 11434, true)};
  };
  ollamaOn(10, 501, kLoopback6);
  ollamaOn(11, 502, kLoopback6);  // another user
  // The helper sets v6Only here too, yet an IPv4 address is still reached over IPv4: the flag has
  // a meaning only for IPv6 addresses.
  ollamaOn(12, 501, v4(127, 0, 0, 1));
  const LoopbackIdentity identity = table.identity();
  EXPECT_EQ(identity.usersOllamaHost(10, 11434), OllamaHost::ipv6);
  EXPECT_TRUE(identity.isUsersOllama(10, 11434, 0, OllamaHost::ipv6));
  EXPECT_FALSE(identity.isUsersOllama(10, 11434, 0, OllamaHost::ipv4));
  EXPECT_EQ(identity.usersOllamaHost(11, 11434), std::nullopt);
  EXPECT_EQ(identity.usersOllamaHost(12, 11434), OllamaHost::ipv4);
  EXPECT_EQ(identity.usersOllamaHost(10, 8188), std::nullopt);
}

// An engine is accepted through its supervisor: process 21 must listen on its own port and have 20
// as its parent, and 20 must pass as the user's Ollama on the supervisor's port.
TEST(LoopbackIdentityTests, AnEngineOfTheUsersOllama) {
  FakeTable table;
  table.owners = {{20, {{501, 501}, 1}}, {21, {{501, 501}, 20}}};
  table.infos = {{20, {1, "ollama", 1}}, {21, {20, "llama-server", 5000}}};
  table.sockets = {{20, {listening(v4(127, 0, 0, 1), 11434)}}, {21, {listening(v4(127, 0, 0, 1), 40000)}}};
  LlamaServerProcess engine{.pid = 21, .port = 40000, .supervisor = 20, .supervisorPort = 11434, .startedAt = 5000};
  EXPECT_TRUE(table.identity().isUsersEngine(engine, 0));

  auto restarted = engine;
  // One unit off the table's 5000. The start time tells a process from a later one that was given
  // the same number.
  restarted.startedAt = 5001;
  auto otherSupervisor = engine;
  otherSupervisor.supervisor = 22;
  auto noSupervisorPort = engine;
  noSupervisorPort.supervisorPort.reset();
  // Each copy differs from the accepted engine in a single field, and each difference alone is
  // enough to refuse it.
  for (const auto& wrong : {restarted, otherSupervisor, noSupervisorPort}) {
    EXPECT_FALSE(table.identity().isUsersEngine(wrong, 0));
  }
  table.sockets[21] = {listening(v4(0, 0, 0, 0), 40000)};  // any address is refused for engines
  EXPECT_FALSE(table.identity().isUsersEngine(engine, 0));
}

// The name may itself hold spaces and parentheses, so it ends at the last closing one. The start
// time is 250 ticks at 100 per second, 2.5 seconds after the boot time of 1,700,000,000, and is
// given in microseconds: 1,700,000,002,500,000.
TEST(ProcessTableTests, ReadsAProcessStatLine) {
  const std::string stat = "4242 (ollama (x) y) S 17 4242 4242 0 -1 4194560 1 0 0 0 3 4 0 0 20 0 12 0 250 1 2 3";
  const auto info = parseRunnerProcessInfo(stat, 1'700'000'000, 100);
  ASSERT_TRUE(info);
  EXPECT_EQ(*info, (RunnerProcessInfo{17, "ollama (x) y", 1'700'000'002'500'000}));
  // The line ends before the start time, and without that a process could not be told from a later
  // one with its number.
  EXPECT_EQ(parseRunnerProcessInfo("4242 (ollama) S 17", 0, 100), std::nullopt);
  EXPECT_EQ(parseRunnerProcessInfo("garbage", 0, 100), std::nullopt);
  // A zombie has ended: it is no runner, whatever its name.
  std::string zombie = stat;
  // The search text includes the state letter, so it passes over the parenthesis inside the name,
  // which is followed by y; two further on stands the S.
  zombie[zombie.find(") S ") + 2] = 'Z';
  EXPECT_EQ(parseRunnerProcessInfo(zombie, 1'700'000'000, 100), std::nullopt);
}

// Processes named ollama in any case are the roots, and descendants are added at any depth: 40
// belongs through 30, whose parent is 20. A single pass would miss 30, which comes before its
// parent. The result keeps the order of the list and leaves out bash.
TEST(ProcessTableTests, TheOllamaTreeHoldsDescendants) {
  const std::vector<std::pair<std::int32_t, RunnerProcessInfo>> processes{
      {30, {20, "llama-server", 0}},  // listed before its parent
      {20, {1, "ollama", 0}},
      {40, {30, "helper", 0}},
      {50, {1, "OLLAMA", 0}},
      {60, {1, "bash", 0}},
  };
  EXPECT_EQ(ollamaProcessTree(processes), (std::vector<std::int32_t>{30, 20, 40, 50}));
}

// The real process table: a stand-in program that names itself, listening on each address.
TEST(LoopbackIdentityLive, FindsTheStandInOllamaByItsSockets) {
  struct Case {
    const char* bind;
    // The answer when no host is named, which means IPv4. The two listeners that serve IPv6 only
    // are therefore false here, although usersOllamaHost finds them.
    bool users;
    OllamaHost host;
  };
  const std::vector<Case> cases{{"127.0.0.1", true, OllamaHost::ipv4},
                                {"0.0.0.0", true, OllamaHost::ipv4},
                                {"::", true, OllamaHost::ipv4},
                                {"::v6only", false, OllamaHost::ipv6},
                                {"::1", false, OllamaHost::ipv6}};
  const LoopbackIdentity identity = LoopbackIdentity::live();
  for (const Case& c : cases) {
    FakeRunnerProcess process({"--bind", c.bind});
    ASSERT_NE(process.port(), 0) << c.bind;
    EXPECT_EQ(identity.isUsersOllama(process.pid(), process.port(), 0), c.users) << c.bind;
    EXPECT_EQ(identity.usersOllamaHost(process.pid(), process.port()), c.host) << c.bind;
    // The resolver is given only the port and must find the process itself; it has to agree with
    // the check made with the known process.
    OllamaHostResolver resolver(liveRunnerProcessSystem(), ProcessFilter::standard());
    EXPECT_EQ(resolver.resolve(process.port()), c.host) << c.bind;
  }
  // The whole name has to match, not just a part of it. The last check asks about the test's own
  // process, which does not hold that port.
  FakeRunnerProcess other({"--name", "not-ollama"});
  EXPECT_FALSE(identity.isUsersOllama(other.pid(), other.port(), 0));
  EXPECT_FALSE(identity.isUsersOllama(::getpid(), other.port(), 0));
}

// A table whose short names hold no Ollama is not read further; one that may hold it is.
TEST(OllamaHostResolverTests, ReadsProcessesOnlyWhenANameMayBeOllama) {
  struct Case {
    const char* what;
    std::map<std::int32_t, std::optional<std::string>> names;
    bool read;
  };
  const std::vector<Case> cases{
      {"no Ollama", {{10, "bash"}, {11, "llama-server"}}, false},
      {"an ended process", {{10, "bash"}, {11, std::nullopt}}, false},
      {"Ollama in capitals", {{10, "bash"}, {11, "OLLAMA"}}, true},
  };
  for (const Case& c : cases) {
    // Counts owner lookups, the sign that the table was read beyond its short names.
    int owners = 0;
    RunnerProcessSystem system;
    system.listPIDs = [&] {
      std::vector<std::int32_t> pids;
      for (const auto& [pid, name] : c.names) pids.push_back(pid);
      return pids;
    };
    system.name = [&](std::int32_t pid) { return c.names.at(pid); };
    // With no owner known, no process can be accepted, so each case ends at the IPv4 default and
    // the cases differ only in how much was read.
    system.owners = [&](std::int32_t) -> std::optional<ProcessOwner> {
      ++owners;
      return std::nullopt;
    };
    OllamaHostResolver resolver(system, ProcessFilter{{}, nullptr, std::set<std::uint32_t>{}});
    EXPECT_EQ(resolver.resolve(11434), OllamaHost::ipv4) << c.what;
    EXPECT_EQ(owners > 0, c.read) << c.what;
  }
  // No name function is set here, so the short names cannot rule anything out and the answer must
  // be yes.
  RunnerProcessSystem nameless;  // without short names every table may hold it
  EXPECT_TRUE(nameless.mayBeNamed({10}, "ollama"));
}

TEST(OllamaHostResolverTests, KeepsOneAnswerForThirtySeconds) {
  // Each listing of the processes stands for one full search, so the count shows which calls were
  // answered from memory.
  int scans = 0;
  RunnerProcessSystem system;
  system.listPIDs = [&] {
    ++scans;
    return std::vector<std::int32_t>{};
  };
  OllamaHostResolver resolver(system, ProcessFilter{{}, nullptr, std::set<std::uint32_t>{}});
  // A fixed moment is passed in, so the test neither waits nor depends on the real clock.
  const auto start = std::chrono::system_clock::time_point(std::chrono::hours(500000));
  resolver.host(11434, start);
  resolver.host(11434, start + std::chrono::seconds(29));
  // A time before the stored answer, as after the clock is set back, still uses that answer, so
  // there has been one search so far.
  resolver.host(11434, start - std::chrono::hours(1));
  EXPECT_EQ(scans, 1);
  resolver.host(11500, start + std::chrono::seconds(1));  // another port replaces the entry
  // Only one answer is kept, so asking for 11500 pushed out 11434 and this call searches again: 1
  // + 2 = 3.
  resolver.host(11434, start + std::chrono::seconds(2));
  EXPECT_EQ(scans, 3);
  // The answer now held dates from two seconds after the start, so it is exactly 30 seconds old,
  // which is already too old.
  resolver.host(11434, start + std::chrono::seconds(32));
  EXPECT_EQ(scans, 4);
}

}  // namespace
}  // namespace vorbel
