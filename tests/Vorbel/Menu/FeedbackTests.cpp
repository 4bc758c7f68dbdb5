/*
 * Exercises the feedback mail, the web link fallback and the copied diagnostics against a fake
 * desktop that records what it is asked to open, show or put on the clipboard. Each test builds a
 * board of machines and passes it on with a fixture folder as the file system root, so the
 * system's name comes from the os-release written there and not from the host running the tests.
 */
#include <gtest/gtest.h>

#include "Support/FixtureTree.h"
#include "Vorbel/Menu/Feedback.h"
#include "ZidedezUzar/Snapshot/FeedbackLink.h"

namespace vorbel {
namespace {

using testing::FixtureTree;

class FeedbackTest : public ::testing::Test {
 protected:
  FeedbackTest() { root.write("etc/os-release", "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n"); }

  static MachineBoard boardOf(std::vector<MachineInfo> machines) { return MachineBoard(machines, Instant{}); }
  static MachineInfo thisMachine() {
    MachineInfo info = MachineInfo::placeholder();
    info.chip.name = "Ryzen 7 7840U";
    return info;
  }

  FixtureTree root;
  FakeDesktopServices desktop;
};

TEST_F(FeedbackTest, TheChipIsThisMachinesOrUnknown) {
  EXPECT_EQ(feedbackFacts(boardOf({thisMachine()}), root.root()).chip, "Ryzen 7 7840U");
  EXPECT_EQ(feedbackFacts(boardOf({}), root.root()).chip, "unknown");
  // Only the id differs from the first case: the chip's name is still filled in, yet it must not
  // be reported for a machine other than this one.
  MachineInfo other = thisMachine();
  other.id = MachineID{"studio"};
  EXPECT_EQ(feedbackFacts(boardOf({other}), root.root()).chip, "unknown");
}

TEST_F(FeedbackTest, TheMailOpensInTheMailAppOnlyForAPlainAddress) {
  const MachineBoard board = boardOf({thisMachine()});
  openFeedbackMail(FeedbackLink::subject, board, desktop, FeedbackLink::defaultSupportEmail, root.root());
  ASSERT_EQ(desktop.opened.size(), 1u);
  EXPECT_EQ(desktop.opened[0].rfind("mailto:support@kelmora.com?subject=Vorbel%20feedback&body=", 0), 0u);
  EXPECT_NE(desktop.opened[0].find("Chip%3A%20Ryzen%207%207840U"), std::string::npos);

  // The address carries a query of its own, which could add recipients to the mail. Nothing may be
  // opened for it, so the count stays at 1.
  openFeedbackMail("s", board, desktop, "a@b.c?bcc=x@y.z", root.root());
  EXPECT_EQ(desktop.opened.size(), 1u);
  desktop.opens = false;  // no mail app: nothing is reported
  openFeedbackMail("s", board, desktop, FeedbackLink::defaultSupportEmail, root.root());
  // The fake records the attempt even when it answers that nothing opened, hence 2: one from the
  // first mail and one from this.
  EXPECT_EQ(desktop.opened.size(), 2u);
}

TEST_F(FeedbackTest, AWebLinkWithoutABrowserIsShownToCopy) {
  const std::string url = "https://ollama.com/download";
  openWebLinkOrShow(url, desktop);
  EXPECT_EQ(desktop.opened, std::vector<std::string>{url});
  EXPECT_TRUE(desktop.shownTexts.empty());
  desktop.opens = false;
  openWebLinkOrShow(url, desktop);
  ASSERT_EQ(desktop.shownTexts.size(), 1u);
  EXPECT_EQ(desktop.shownTexts[0].text, url);
  EXPECT_NE(desktop.shownTexts[0].message.find("No web browser"), std::string::npos);
}

TEST_F(FeedbackTest, DiagnosticsBeforeAndAfterTheFirstSample) {
  MachineBoard board = boardOf({thisMachine()});
  copyDiagnostics(board, desktop, root.root());
  EXPECT_NE(desktop.clipboard.find("Debian GNU/Linux 12"), std::string::npos);
  EXPECT_NE(desktop.clipboard.find("Chip: Ryzen 7 7840U\n\nReadings:\n  none yet"), std::string::npos);

  // Only the memory reading is set, so after the update the same report must list memory as
  // available and the CPU load as unavailable.
  MetricsSnapshot snapshot{WallTime{}, MachineID::thisMac()};
  snapshot.memory = MemoryStats{};
  board.apply(MachineUpdate{MachineID::thisMac(), MachineStatus::live, snapshot}, Instant{});
  copyDiagnostics(board, desktop, root.root());
  EXPECT_NE(desktop.clipboard.find("  Memory: available"), std::string::npos);
  EXPECT_NE(desktop.clipboard.find("  CPU load: unavailable"), std::string::npos);
}

}  // namespace
}  // namespace vorbel
