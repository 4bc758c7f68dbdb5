// The kernel texts local-server discovery reads besides socket diagnostics: the TCP tables of a
// network namespace and a process's command line.
#include <gtest/gtest.h>

#include <fstream>

#include "MachineSensors/LocalServers/Linux/ProcNetTcp.h"
#include "MachineSensors/LocalServers/Linux/ProcessNames.h"
#include "MachineSensors/Ollama/Linux/OllamaProcesses.h"
#include "Support/FixtureTree.h"

namespace vorbel {
namespace {

using Reach = ListeningPort::Reach;

TEST(ProcNetTcpTests, ReadsListenersAndConnectionsOfBothTables) {
  const std::string tcp =
      "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
      "   0: 0100007F:1F90 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 4242 1 0 100 0 0 10 0\n"
      "   1: 00000000:04D2 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 4243 1 0 100 0 0 10 0\n"
      "   2: 0100007F:C350 0100007F:1F90 01 00000000:00000000 00:00000000 00000000  1000        0 4244 1 0 20 4 30 10 -1\n"
      "   3: 0100007F:C351 0100007F:1F90 06 00000000:00000000 00:00000000 00000000  1000        0 0 1 0 20 4 30 10 -1\n"
      "   4: garbage\n";
  const auto sockets = parseProcNetTcp(tcp, false, TcpStates::listeningAndConnected);
  // Two listeners and one established connection remain of the five rows. The time-wait row and
  // the unreadable one are dropped without spoiling the rest.
  ASSERT_EQ(sockets.size(), 3u);
  // The last field tells whether an IPv4 client can reach the listener.
  EXPECT_EQ(ListeningPort::of(sockets[0]), (ListeningPort{8080, Reach::loopback, true}));
  EXPECT_EQ(sockets[0].uid, 1000u);
  EXPECT_EQ(sockets[0].inode, 4242u);
  EXPECT_EQ(ListeningPort::of(sockets[1]), (ListeningPort{1234, Reach::anyAddress, true}));
  EXPECT_EQ(sockets[2].state, TcpSocket::State::established);
  EXPECT_EQ(sockets[2].remotePort, 8080);
  EXPECT_EQ(parseProcNetTcp(tcp, false, TcpStates::listening).size(), 2u);

  // An IPv6 address is printed as four 32-bit words, each with its bytes reversed. The last word
  // 01000000 therefore ends in the byte 1, giving ::1, and FFFF0000 followed by 0100007F is the
  // IPv4-mapped form of 127.0.0.1. Ports 2328 and 2329 are 9000 and 9001.
  const std::string tcp6 =
      "  sl  local_address                         remote_address                        st\n"
      "   0: 00000000000000000000000001000000:1F90 00000000000000000000000000000000:0000 0A 00000000:00000000 "
      "00:00000000 00000000  1000        0 5151 1 0 100 0 0 10 0\n"
      "   1: 00000000000000000000000000000000:2328 00000000000000000000000000000000:0000 0A 00000000:00000000 "
      "00:00000000 00000000  1000        0 5152 1 0 100 0 0 10 0\n"
      "   2: 0000000000000000FFFF00000100007F:2329 00000000000000000000000000000000:0000 0A 00000000:00000000 "
      "00:00000000 00000000  1000        0 5153 1 0 100 0 0 10 0\n";
  const auto sockets6 = parseProcNetTcp(tcp6, true, TcpStates::listening);
  ASSERT_EQ(sockets6.size(), 3u);
  EXPECT_EQ(ListeningPort::of(sockets6[0]), (ListeningPort{8080, Reach::loopback, false}));  // ::1
  EXPECT_EQ(ListeningPort::of(sockets6[1]), (ListeningPort{9000, Reach::anyAddress, true}));  // :: is dual-stack
  EXPECT_EQ(ListeningPort::of(sockets6[2]), (ListeningPort{9001, Reach::loopback, true}));   // ::ffff:127.0.0.1
}

TEST(ProcessArgumentsTests, SplitsTheCommandLineAtZeroBytes) {
  using Arguments = std::optional<std::vector<std::string>>;
  // The length is given because a plain literal would end at its first zero byte: 13 + 7 + 5 = 25,
  // each part counted with its zero. In "\08080" the escape stops before the 8, which is no octal
  // digit, so the text after the zero byte is 8080.
  EXPECT_EQ(parseProcessArguments(std::string_view("llama-server\0--port\08080\0", 25)),
            (Arguments{{"llama-server", "--port", "8080"}}));
  // Two zero bytes in a row enclose an empty argument, which must be kept or later arguments would
  // shift. The last one counts even without a closing zero.
  EXPECT_EQ(parseProcessArguments(std::string_view("a\0\0b", 4)), (Arguments{{"a", "", "b"}}));
  EXPECT_EQ(parseProcessArguments("renamed by itself"), (Arguments{{"renamed by itself"}}));
  EXPECT_EQ(parseProcessArguments(""), std::nullopt);  // a kernel thread, or gone
}

// With room for one descriptor, process 41 takes it by being asked for first and 42 has to do
// without. Only when 41 is gone and the list is read again can the file of 42 be kept.
TEST(ProcessNamesTests, KeepsNameFilesWithinTheBudgetUntilTheirProcessGoes) {
  testing::FixtureTree tree;
  tree.write("proc/41/comm", "bash\n");
  tree.write("proc/42/comm", "llama-server\n");
  DescriptorBudget budget(1);
  {
    ProcessNames names(budget, tree.root());
    std::vector<std::int32_t> pids = names.listPIDs();
    // The order of the listing is not part of what is tested.
    std::sort(pids.begin(), pids.end());
    EXPECT_EQ(pids, (std::vector<std::int32_t>{41, 42}));
    EXPECT_EQ(names.name(41), "bash");
    EXPECT_EQ(names.name(42), "llama-server");  // past the budget: read afresh each time
    EXPECT_EQ(budget.used(), 1u);
    // A name read through the same kept file carries the same mark; one read afresh has none.
    const auto mark = names.mark(41);
    ASSERT_TRUE(mark);
    EXPECT_EQ(names.mark(42), std::nullopt);
    // This rewrites the same file in place, so the kept descriptor sees the new text. Replacing
    // the file would leave the descriptor on the old one.
    std::ofstream(tree.root() / "proc/41/comm") << "exec'd\n";  // a process may change its name
    EXPECT_EQ(names.name(41), "exec'd");
    EXPECT_EQ(names.mark(41), mark);
    EXPECT_EQ(names.name(43), std::nullopt);
    std::filesystem::remove_all(tree.root() / "proc/41");
    // Called for its side effect: the kept files of processes no longer listed are closed, which
    // gives their place in the budget back.
    names.listPIDs();  // the process is gone: its file is closed
    EXPECT_EQ(names.keptFiles(), 0u);
    EXPECT_EQ(names.name(42), "llama-server");
    EXPECT_EQ(names.keptFiles(), 1u);
    EXPECT_NE(names.mark(42), std::nullopt);
    // The new kept file has a mark of its own, so a caller that remembers the mark of 41 cannot
    // take this name for one read through the earlier file.
    EXPECT_NE(names.mark(42), mark);
  }
  // The end of the block destroyed the names, and with them the last kept descriptor went back to
  // the budget.
  EXPECT_EQ(budget.used(), 0u);
}

}  // namespace
}  // namespace vorbel
