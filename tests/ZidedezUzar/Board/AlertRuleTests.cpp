/*
 * Checks a rule's whole life: made with defaults and limits, shown as a title, fed from a metrics
 * snapshot, stored as JSON and read back. A snapshot goes through reading(), which gives a number
 * with its text or nothing when the figure is unknown, and holds() compares that number with the
 * rule's value. Stored text goes through json() and rules(), which drops elements it cannot read,
 * clamps numbers, replaces repeated ids and caps the count. Most rules are built by one helper
 * with a fixed id, so whole rules can be compared with ==.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Platform/Base/Log.h"

#include "ZidedezUzar/Board/AlertRule.h"
#include "ZidedezUzar/Snapshot/MetricsSnapshot.h"

namespace vorbel {
namespace {

using Stat = AlertRule::Stat;
using Direction = AlertRule::Direction;

// The text must parse, as the result is dereferenced unchecked. The same id is spelled out in the
// JSON texts below, so change them together.
const Uuid kId = *Uuid::fromString("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
const Uuid kOtherId = *Uuid::fromString("00000000-0000-4000-8000-000000000001");

// An empty direction or value is passed on as it is, so that make() fills in the stat's own
// default.
AlertRule rule(Stat stat, std::optional<Direction> direction = {},
               std::optional<std::int64_t> value = {}, std::int64_t seconds = 10,
               std::optional<AlertApp> app = {}) {
  return AlertRule::make(kId, stat, std::move(app), direction, value, seconds);
}

ProcessUsage usage(const char* name, double cpu, std::optional<std::string> bundle = {}) {
  ProcessUsage u;
  u.name = name;
  u.bundleID = std::move(bundle);
  u.cpuPercent = cpu;
  return u;
}

// Limits depend on the stat: an app's CPU may go up to 1600 and swap up to 256, while seconds run
// from 5 to 3600 for a CPU load rule. A number outside is moved to the nearest limit, so 7200
// seconds becomes 3600, and one inside is left alone.
TEST(AlertRule, DefaultsAndClamping) {
  EXPECT_EQ(rule(Stat::diskFree).value, 20);
  EXPECT_EQ(rule(Stat::diskFree).direction, Direction::below);
  EXPECT_EQ(rule(Stat::swapUsed).value, 4);
  EXPECT_EQ(rule(Stat::swapUsed).direction, Direction::above);
  struct Case {
    Stat stat;
    std::int64_t given, expected;
  };
  for (const Case& c : {Case{Stat::cpuLoad, 0, 5}, Case{Stat::appCPU, 5000, 1600},
                        Case{Stat::swapUsed, 300, 256}, Case{Stat::diskFree, 12, 12},
                        Case{Stat::memoryPressure, -7, 5}}) {
    EXPECT_EQ(rule(c.stat, {}, c.given).value, c.expected) << rawValue(c.stat);
  }
  for (const auto& [given, expected] : {std::pair{3, 5}, {7200, 3600}, {12, 12}}) {
    EXPECT_EQ(rule(Stat::cpuLoad, {}, {}, given).seconds, expected) << given;
  }
}

TEST(AlertRule, SwitchingStatKeepsIdentityAppAndSeconds) {
  const AlertApp app{"Builder", std::nullopt};
  // The old value and direction are dropped because they make no sense in the new unit: above 95
  // percent becomes the disk default, below 20 GB.
  const AlertRule switched = rule(Stat::cpuLoad, Direction::above, 95, 30, app).with(Stat::diskFree);
  EXPECT_EQ(switched, rule(Stat::diskFree, Direction::below, 20, 30, app));
}

// The app's name appears only for the app CPU stat. A rule on another stat may still carry an app,
// kept for switching back, and its title ignores it.
TEST(AlertRule, Titles) {
  struct Case {
    AlertRule rule;
    const char* title;
  };
  for (const Case& c : {
           Case{rule(Stat::cpuLoad), "CPU load is above 90%"},
           Case{rule(Stat::appCPU), "App CPU is above 100%"},
           Case{rule(Stat::memoryPressure), "Memory pressure is above 80%"},
           Case{rule(Stat::swapUsed), "Swap used is above 4 GB"},
           Case{rule(Stat::diskFree), "Disk free is below 20 GB"},
           Case{rule(Stat::appCPU, {}, 150, 10, AlertApp{"Builder", {}}), "Builder CPU is above 150%"},
           Case{rule(Stat::cpuLoad, {}, {}, 10, AlertApp{"Builder", {}}), "CPU load is above 90%"},
       }) {
    EXPECT_EQ(c.rule.title(), c.title);
  }
  EXPECT_EQ(word(Direction::below), "Below");
  EXPECT_EQ(AlertRule::info(Stat::appCPU).choiceName, "App");
}

// A reading equal to the value holds in neither direction. Readings need not be whole: 49.9 is
// already below 50. The text plays no part in the comparison.
TEST(AlertRule, HoldsOnlyStrictlyBeyondTheValue) {
  const AlertRule above = rule(Stat::cpuLoad, Direction::above, 50);
  const AlertRule below = rule(Stat::cpuLoad, Direction::below, 50);
  EXPECT_FALSE(above.holds({50, "50%"}));
  EXPECT_FALSE(below.holds({50, "50%"}));
  EXPECT_TRUE(above.holds({51, "51%"}));
  EXPECT_TRUE(below.holds({49.9, ""}));
}

// A single core makes the overall load equal to the given one. Load is a fraction, 0.5 for 50%,
// and the cpu part must be set before its cores are touched.
MetricsSnapshot snapshotWithLoad(double load) {
  MetricsSnapshot s;
  s.cpu = CPUStats{};
  s.cpu->cores = {CoreStats{}};
  s.cpu->cores[0].load = load;
  return s;
}

// 0.625 is 62.5 percent and becomes 63, where rounding half to even would give 62. A tiny negative
// load must read "0%" with no minus sign. An infinite or absurdly large load gives no reading
// instead of a number.
TEST(AlertRule, ReadsPercentStatsRoundedHalfAwayFromZero) {
  struct Case {
    double load;
    std::optional<AlertRule::Reading> expected;
  };
  for (const Case& c : {Case{0.625, AlertRule::Reading{63, "63%"}},
                        Case{0.904, AlertRule::Reading{90, "90%"}},
                        Case{-0.001, AlertRule::Reading{0, "0%"}},
                        Case{std::numeric_limits<double>::infinity(), std::nullopt},
                        Case{1e11, std::nullopt}}) {
    EXPECT_EQ(rule(Stat::cpuLoad).reading(snapshotWithLoad(c.load)), c.expected) << c.load;
  }
  MetricsSnapshot s;
  EXPECT_EQ(rule(Stat::cpuLoad).reading(s), std::nullopt);
  EXPECT_EQ(rule(Stat::memoryPressure).reading(s), std::nullopt);
  // A memory part without a pressure figure is still unknown, not zero.
  s.memory = MemoryStats{};
  EXPECT_EQ(rule(Stat::memoryPressure).reading(s), std::nullopt);
  s.memory->pressure = 0.805;
  EXPECT_EQ(rule(Stat::memoryPressure).reading(s), (AlertRule::Reading{81, "81%"}));
}

TEST(AlertRule, ReadsAnAppsCPUFromTheBusiestApps) {
  const AlertApp builder{"Builder", std::nullopt};
  MetricsSnapshot s;
  const auto read = [&](Direction direction) {
    return rule(Stat::appCPU, direction, 100, 10, builder).reading(s);
  };
  EXPECT_EQ(read(Direction::above), std::nullopt);  // no process part
  s.processes = ProcessStats{};
  EXPECT_EQ(read(Direction::above), std::nullopt);  // empty top list
  // The rule's app has no bundle id, so this Builder, which has one, counts as a different app
  // although the names match.
  s.processes->topByCPU = {usage("Other", 50), usage("Builder", 180, "com.x.builder")};
  s.processes->topByMemory = {usage("Builder", 999)};  // only topByCPU is searched
  // An app missing from a filled top list reads as 0 for an above rule. For a below rule its real
  // figure is unknown, and a 0 would make the rule hold at once, since 0 < 100, so it gets no
  // reading.
  EXPECT_EQ(read(Direction::above), (AlertRule::Reading{0, "0%"}));
  EXPECT_EQ(read(Direction::below), std::nullopt);
  s.processes->topByCPU.push_back(usage("Builder", 150.5));
  EXPECT_EQ(read(Direction::below), (AlertRule::Reading{151, "151%"}));
  EXPECT_EQ(rule(Stat::appCPU).reading(s), std::nullopt);  // a rule without an app
}

// Swap is counted in binary units, 3 × 2^30 bytes being 3.0 GB, and disk in decimal ones. The disk
// value stays in GB, 1500, to match the unit of the rule's value, even where the text switches to
// TB.
TEST(AlertRule, ReadsSwapAndDiskInTheirUnits) {
  MetricsSnapshot s;
  s.swap = SwapStats{3ull << 30, 8ull << 30};
  s.disk = DiskStats{};
  s.disk->freeBytes = 1'500'000'000'000;
  const auto swap = rule(Stat::swapUsed).reading(s);
  ASSERT_TRUE(swap);
  EXPECT_EQ(swap->value, 3.0);
  EXPECT_EQ(swap->text, "3.0 GB");
  const auto disk = rule(Stat::diskFree).reading(s);
  ASSERT_TRUE(disk);
  EXPECT_EQ(disk->value, 1500.0);
  EXPECT_EQ(disk->text, "1.5 TB");
}

// The lists are joined in order, by CPU, by memory, then the rest, and an app already present is
// skipped. The bundle id decides when there is one: "Mail renamed" is the same app as Mail, and
// the name met first stays.
TEST(AlertRule, OffersTheBusiestAppsFirstThenEveryOther) {
  ProcessStats p;
  p.topByCPU = {usage("Builder", 90), usage("Mail", 5, "com.x.mail")};
  p.topByMemory = {usage("Mail renamed", 1, "com.x.mail"), usage("Browser", 1)};
  p.allApps = std::vector<AlertApp>{{"Mail", "com.x.mail"}, {"Notes", {}}, {"Builder", {}}};
  const std::vector<AlertApp> expected{
      {"Builder", {}}, {"Mail", "com.x.mail"}, {"Browser", {}}, {"Notes", {}}};
  EXPECT_EQ(AlertRule::appChoices(p, std::nullopt), expected);
  EXPECT_EQ(AlertRule::appChoices(p, AlertApp{"Notes", {}}), expected);

  // A chosen app that no longer runs is put in front, so the choice is not lost from the list. It
  // is offered even when there is no process data.
  const AlertApp gone{"Gone", {}};
  auto withGone = expected;
  withGone.insert(withGone.begin(), gone);
  EXPECT_EQ(AlertRule::appChoices(p, gone), withGone);
  EXPECT_EQ(AlertRule::appChoices(std::nullopt, gone), std::vector{gone});
  EXPECT_TRUE(AlertRule::appChoices(std::nullopt, std::nullopt).empty());
}

// The search text is trimmed and may match any part of a name; a blank one keeps the whole list in
// its order. Bundle ids are not searched, so "cafe.builder" finds nothing.
TEST(AlertRule, SearchesAppNamesIgnoringCaseAndDiacritics) {
  const std::vector<AlertApp> apps{{"Caf\u00E9", {}}, {"cafe", {}}, {"Builder", "cafe.builder"}};
  struct Case {
    const char* search;
    std::vector<AlertApp> expected;
  };
  for (const Case& c : {Case{" \t ", apps}, Case{"", apps},
                        Case{"cafe", {apps[0], apps[1]}}, Case{"CAF", {apps[0], apps[1]}},
                        Case{"\tbuild ", {apps[2]}}, Case{"cafe.builder", {}}}) {
    EXPECT_EQ(AlertRule::appChoices(apps, c.search), c.expected) << c.search;
  }
}

// Sorted keys make the text the same for equal rules. An absent app, or an absent bundle id within
// one, leaves its key out instead of writing null.
TEST(AlertRule, StoredTextHasSortedKeysAndLeavesOutAbsentApps) {
  EXPECT_EQ(AlertRule::json({}), "[]");
  EXPECT_EQ(AlertRule::json({rule(Stat::diskFree)}),
            R"([{"direction":"below","id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","seconds":10,)"
            R"("stat":"diskFree","value":20}])");
  EXPECT_EQ(AlertRule::json({rule(Stat::appCPU, {}, {}, 10, AlertApp{"Builder", {}})}),
            R"([{"app":{"name":"Builder"},"direction":"above","id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F",)"
            R"("seconds":10,"stat":"appCPU","value":100}])");
}

// The numbers sit within the limits, some right on them, and the ids differ, so reading back has
// nothing to alter. The list must also stay within maxCount, or its end would be cut off.
TEST(AlertRule, StoredRulesReadBackAsWritten) {
  std::vector<AlertRule> rules;
  for (Stat stat : allCases<Stat>()) {
    rules.push_back(AlertRule::make(Uuid::random(), stat, {}, Direction::below, {}, 3600));
  }
  rules.push_back(AlertRule::make(kOtherId, Stat::appCPU, AlertApp{"Mail", "com.x.mail"},
                                  Direction::above, 1600, 5));
  EXPECT_EQ(AlertRule::rules(AlertRule::json(rules)), rules);
}

// The members follow a comma, so they must not be empty. The id is in lower case, which reading
// accepts as well as the upper case that json() writes.
std::string storedRule(const std::string& members) {
  return R"({"id":"e621e1f8-c36c-495a-93fc-0c247a3e6e5f","stat":"cpuLoad","direction":"above",)" +
         members + "}";
}

// One bad member drops its whole rule; nothing is filled in with a default. 50.0 passes as a whole
// number and 50.5 does not. An app given as null means no app, but an app object without a proper
// name is an error. Directions are matched by exact case, so "Above" is unknown.
TEST(AlertRule, ReadsStoredRulesLeniently) {
  // Not a list of rules at all: no rules, never a failure.
  for (const char* text : {"", "[]", "{}", "null", "[", "\"rules\"", "\xff"}) {
    EXPECT_TRUE(AlertRule::rules(text).empty()) << text;
  }
  struct Case {
    const char* what;
    std::string element;
    bool kept;
  };
  const Case cases[] = {
      {"well formed", storedRule(R"("value":50,"seconds":10)"), true},
      {"null app", storedRule(R"("value":50,"seconds":10,"app":null)"), true},
      {"unknown members", storedRule(R"("value":50,"seconds":10,"extra":[1])"), true},
      {"whole number written with a fraction", storedRule(R"("value":50.0,"seconds":10)"), true},
      {"not an object", "42", false},
      {"no value", storedRule(R"("seconds":10)"), false},
      {"no seconds", storedRule(R"("value":50)"), false},
      {"fractional value", storedRule(R"("value":50.5,"seconds":10)"), false},
      {"value beyond 64 bits", storedRule(R"("value":1e30,"seconds":10)"), false},
      {"value as text", storedRule(R"("value":"50","seconds":10)"), false},
      {"app without a name", storedRule(R"("value":50,"seconds":10,"app":{"bundleID":"x"})"), false},
      {"app name not a string", storedRule(R"("value":50,"seconds":10,"app":{"name":3})"), false},
      {"unknown stat", R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","stat":"gpuLoad","direction":"above","value":1,"seconds":10})", false},
      {"unknown direction", R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","stat":"cpuLoad","direction":"Above","value":1,"seconds":10})", false},
      {"id not a UUID", R"({"id":"rule-1","stat":"cpuLoad","direction":"above","value":1,"seconds":10})", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AlertRule::rules("[" + c.element + "]").size(), c.kept ? 1u : 0u) << c.what;
  }
}

// Bad elements are dropped before the eight are counted. Ten good rules carry the values 10 to 19
// with a bad one before 12, and the result must be 10 to 17; counting the bad one would end it at
// 16.
TEST(AlertRule, ReadingBackDropsBadRulesClampsNumbersAndKeepsEight) {
  std::string text = "[";
  for (int i = 0; i < 10; ++i) {
    if (i == 2) text += R"({"stat":"cpuLoad"},)";  // a bad element: the good ones move up
    text += storedRule(R"("value":)" + std::to_string(10 + i) + R"(,"seconds":10)") + ",";
  }
  // Turns the comma after the last element into the closing bracket.
  text.back() = ']';
  const auto rules = AlertRule::rules(text);
  ASSERT_EQ(rules.size(), AlertRule::maxCount);
  for (std::size_t i = 0; i < rules.size(); ++i) EXPECT_EQ(rules[i].value, 10 + static_cast<int>(i));

  // Even the lowest 64-bit value is a readable number, so it is clamped to 5 and its rule kept,
  // unlike a number beyond 64 bits.
  const auto clamped = AlertRule::rules(
      R"([{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","stat":"memoryPressure","direction":"above","value":0,"seconds":99999},)"
      R"({"id":"00000000-0000-4000-8000-000000000001","stat":"cpuLoad","direction":"below","value":-9223372036854775808,"seconds":-1}])");
  ASSERT_EQ(clamped.size(), 2u);
  EXPECT_EQ(clamped[0].value, 5);
  EXPECT_EQ(clamped[0].seconds, 3600);
  EXPECT_EQ(clamped[1].direction, Direction::below);  // a stored direction is never reset
  EXPECT_EQ(clamped[1].value, 5);
  EXPECT_EQ(clamped[1].seconds, 5);
  EXPECT_EQ(clamped[1].id, kOtherId);
}

TEST(AlertRule, ReadingBackGivesALaterRuleWithATakenIdAFreshOne) {
  // Which stored ids the rules carry, in order: 0 is kId, 1 is kOtherId.
  struct Case {
    const char* what;
    std::vector<int> storedIds;
  };
  const Case cases[] = {
      {"distinct ids", {0, 1}},
      {"two with one id", {0, 0}},
      {"a duplicate after another rule", {0, 1, 0}},
      {"three with one id", {1, 1, 1}},
  };
  const Uuid known[] = {kId, kOtherId};
  // A different stat for each place lets a rule be recognised after its id has changed. A case can
  // therefore list at most three ids.
  const Stat stats[] = {Stat::cpuLoad, Stat::memoryPressure, Stat::diskFree};
  for (const Case& c : cases) {
    std::vector<AlertRule> stored;
    for (std::size_t i = 0; i < c.storedIds.size(); ++i) {
      stored.push_back(AlertRule::make(known[c.storedIds[i]], stats[i], {}, {}, {}, 10));
    }
    // Set up before the reading and anew for each case, so that a message is matched to the case
    // that caused it.
    LogCapture log;
    const auto rules = AlertRule::rules(AlertRule::json(stored));
    ASSERT_EQ(rules.size(), stored.size()) << c.what;
    bool renamed = false;
    for (std::size_t i = 0; i < rules.size(); ++i) {
      const auto earlier = std::vector<AlertRule>(stored.begin(), stored.begin() + i);
      // True for the first rule, as nothing comes before it. With the ids 0, 1, 0 the third rule
      // is the only one that finds its id taken.
      const bool firstWithId = std::none_of(earlier.begin(), earlier.end(), [&](const AlertRule& r) {
        return r.id == stored[i].id;
      });
      // The rule itself is kept; only a taken id is replaced, by one no other rule has.
      EXPECT_EQ(rules[i].stat, stored[i].stat) << c.what;
      // Checks both ways: the first holder keeps its id, and a later one must not.
      EXPECT_EQ(rules[i].id == stored[i].id, firstWithId) << c.what << ", rule " << i;
      for (std::size_t j = 0; j < i; ++j) EXPECT_NE(rules[i].id, rules[j].id) << c.what;
      renamed = renamed || !firstWithId;
    }
    // The log must mention repeated ids exactly when one was replaced, and stay silent about them
    // for distinct ids.
    EXPECT_EQ(log.contains("alerts", "more than once"), renamed) << c.what;
  }
}

}  // namespace
}  // namespace vorbel
