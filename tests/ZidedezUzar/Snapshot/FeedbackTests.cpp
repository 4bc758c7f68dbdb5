/*
 * Covers the texts that leave the app for support: the facts about build, system and chip, the
 * mail link made from them, and the diagnostics report that adds which readings a snapshot holds.
 * The same fixed facts feed both the link and the report, so their expected strings do not depend
 * on the build or the host. The app's identifiers and the rows of sleep holds are checked
 * alongside.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Platform/Base/BuildInfo.h"
#include "ZidedezUzar/Snapshot/AppIdentity.h"
#include "ZidedezUzar/Snapshot/Diagnostics.h"
#include "ZidedezUzar/Snapshot/FeedbackLink.h"
#include "ZidedezUzar/Snapshot/MetricsSnapshot.h"
#include "ZidedezUzar/Snapshot/SleepHolds.h"

namespace vorbel {
namespace {

// The build has to define this macro as the test data directory; the sample system roots are
// looked up beneath it.
const std::string kData = VORBEL_TEST_DATA_DIR;

TEST(AppIdentityTest, AppGroupIsTeamAndBundle) {
  EXPECT_EQ(std::string(AppIdentity::teamID) + "." + std::string(AppIdentity::bundleID),
            AppIdentity::appGroupID);
  EXPECT_EQ(AppIdentity::logSubsystem, AppIdentity::bundleID);
}

TEST(FeedbackFactsTest, SystemFromOSReleaseUnderARoot) {
  EXPECT_EQ(systemVersionText(kData + "/os-release-debian"), "Debian GNU/Linux 12");
  EXPECT_EQ(systemVersionText(kData + "/os-release-usrlib"), "Arch Linux");
  // A root without release information falls back to the plain system name instead of failing.
  EXPECT_EQ(systemVersionText(kData + "/no-such-root"), "Linux");
  const auto facts = FeedbackFacts::current("AMD Ryzen 7 7840U", kData + "/os-release-debian");
  EXPECT_EQ(facts, (FeedbackFacts{build_info::version, build_info::buildNumber,
                                  "Debian GNU/Linux 12", "AMD Ryzen 7 7840U"}));
}

const FeedbackFacts kFacts{"1.4", "212", "Debian GNU/Linux 12", "M\u00FC Chip"};

TEST(FeedbackLinkTest, SubjectAndBodyArePercentEncoded) {
  const auto link = FeedbackLink::url(kFacts, FeedbackLink::subject);
  ASSERT_TRUE(link.has_value());
  // Line breaks are encoded as CRLF (%0D%0A), and the ü of the chip name as its two UTF-8 bytes,
  // %C3%BC. The three leading breaks leave room above the separator for the user's message.
  EXPECT_EQ(*link,
            "mailto:support@kelmora.com?subject=Vorbel%20feedback&body="
            "%0D%0A%0D%0A%0D%0A---%0D%0AVorbel%201.4%20%28212%29%0D%0A"
            "Debian%20GNU%2FLinux%2012%0D%0AChip%3A%20M%C3%BC%20Chip");
}

TEST(FeedbackLinkTest, OnlyAPlainAddressMakesALink) {
  // The 26 characters reach just past the start of the query: 7 for the scheme, 16 for the address
  // and 3 for "?su". They show the address itself is left unencoded.
  EXPECT_EQ(FeedbackLink::url(kFacts, "s", "help@example.org")->substr(0, 26), "mailto:help@example.org?su");
  // In a mailto link, text after the question mark is read as further fields, so such an address
  // yields no link at all. supportEmail instead replaces an unsuitable address with the default
  // one.
  EXPECT_EQ(FeedbackLink::url(kFacts, "s", "a@b.c?cc=x@y.z"), std::nullopt);
  EXPECT_EQ(FeedbackLink::url(kFacts, "s", "a b@c"), std::nullopt);
  EXPECT_EQ(FeedbackLink::url(kFacts, "s", "nobody"), std::nullopt);
  EXPECT_EQ(FeedbackLink::supportEmail(std::nullopt), FeedbackLink::defaultSupportEmail);
  EXPECT_EQ(FeedbackLink::supportEmail("a@b.c&body=x"), FeedbackLink::defaultSupportEmail);
  EXPECT_EQ(FeedbackLink::supportEmail("first.last+vorbel@example.org"),
            "first.last+vorbel@example.org");
}

TEST(DiagnosticsTest, WithoutASnapshot) {
  EXPECT_EQ(Diagnostics::text(kFacts, nullptr),
            "Vorbel 1.4 (212)\nDebian GNU/Linux 12\nChip: M\u00FC Chip\n\nReadings:\n  none yet");
}

TEST(DiagnosticsTest, SaysWhichReadingsTheSnapshotHolds) {
  MetricsSnapshot snapshot{WallTime{}, MachineID::thisMac()};
  snapshot.cpu = CPUStats{};
  snapshot.memory = MemoryStats{};
  // An empty fan list still counts as available in the report, because presence decides and not
  // content.
  snapshot.fans = std::vector<FanReading>{};
  const std::string text = Diagnostics::text(kFacts, &snapshot);
  // One is added because the last line has no line break after it, as the ends_with check below
  // confirms.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n') + 1, 21);  // lines
  EXPECT_NE(text.find("\n  CPU load: available\n  Temperatures: unavailable\n  Fans: available\n"),
            std::string::npos);
  EXPECT_NE(text.find("\n  Memory: available\n"), std::string::npos);
  EXPECT_TRUE(text.ends_with("\n  Local AI runners: unavailable"));
}

TEST(SleepHoldsTest, RowIdentityAndWords) {
  using Kind = SleepHolds::Kind;
  const SleepHolds::Row builder{4312, "Builder", std::nullopt, {Kind::displayOn, Kind::macAwake}};
  EXPECT_EQ(builder.id(), "Builder#4312");
  EXPECT_EQ(builder.words(), "keeping the display on, keeping the computer awake");
  // Without a bundle identifier the id is the name, a hash sign and the process number, so a name
  // that itself contains "#1" simply gains a second part.
  EXPECT_EQ((SleepHolds::Row{2, "A#1", std::nullopt, {}}).id(), "A#1#2");
  EXPECT_EQ((SleepHolds::Row{2, "A", "com.a", {}}).id(), "com.a");
  EXPECT_EQ((SleepHolds::Row{2, "A", "com.a", {}}).words(), "");
  const SleepHolds::Row other{1, "B", "com.b", {Kind::macAwake}};
  // The order of rows is part of equality, so the same holds listed differently count as a change.
  EXPECT_NE((SleepHolds{{builder, other}, false}), (SleepHolds{{other, builder}, false}));
  EXPECT_EQ(SleepHolds::kindFromRawValue(2), std::nullopt);
  EXPECT_EQ(SleepHolds::kindFromRawValue(1), Kind::displayOn);
  EXPECT_LT(Kind::macAwake, Kind::displayOn);
}

}  // namespace
}  // namespace vorbel
