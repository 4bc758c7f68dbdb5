/*
 * Checks the floating panel's row on two levels: the content it works out from a machine and a
 * layout, and the view it draws from that. The content tests call content() without any graph and
 * look at which cells remain, whether they are blank or missing a value, and which status or note
 * goes with them. The view tests lay the row out in a ViewGraph and read its size and
 * accessibility tree, and one presses its button. Fixtures supply a calm machine and a layout
 * builder, and each case changes only the status, filter, held levels or hardware it is about.
 */
#include "MonitorUI/Cards/MachineCardRow.h"
#include "MonitorUI/MachineFixtures.h"
#include "Platform/ViewKit/Rendering.h"
#include "Platform/ViewKit/ViewGraph.h"
#include "ZidedezUzar/Snapshot/StatName.h"

#include <gtest/gtest.h>

namespace vorbel {
namespace {

using namespace test_support;
using Special = FloatingPanelItem::Special;

// The temperature and load cells are subject to the heat filter; the disk cell is not, so it stays
// when a filter drops the others.
const FloatingPanelItem kCPUTemp = FloatingPanelItem::stat(MenuBarItem::cpuTemp);
const FloatingPanelItem kCPULoad = FloatingPanelItem::stat(MenuBarItem::cpuLoad);
const FloatingPanelItem kWarnings{Special::warnings};
const FloatingPanelItem kDisk{Special::diskFree};

// The defaults give a plain row at 100 percent with no filtering, so a test names only what it
// varies.
FloatingPanelLayout layoutOf(std::vector<FloatingPanelItem> items, HeatFilter filter = HeatFilter::all,
                             FloatingPanelShape shape = FloatingPanelShape::row, std::int64_t percent = 100) {
  FloatingPanelLayout layout;
  layout.items = std::move(items);
  layout.heatFilter = filter;
  layout.shape = shape;
  layout.size = FloatingPanelSize(percent);
  return layout;
}

MachineCardModel cardOf(const MachineEntry& entry) { return MachineCardModel::build(entry, {}, {}, heardAt(1), LastSeenFormat{}); }

// Temperatures of 150 and 140 °F and a load of 0.2 all count as calm, so a filter other than `all`
// drops their cells unless a level is held for them.
MetricsSnapshot calmSnapshot() {
  MetricsSnapshot s = snapshotAt(0);
  s.temperatures = TemperatureStats{150, 140, {}};
  s.cpu = CPUStats{cores(CoreType::general, 0, {0.2}), {}};
  s.disk = DiskStats{};
  s.disk->freeBytes = 500'000'000'000;
  return s;
}

// Keeps the order of the cells, so comparing the lists also checks that filtering does not reorder
// them.
std::vector<std::string> idsOf(const MachineCardRow::Content& content) {
  std::vector<std::string> ids;
  for (const auto& stat : content.stats) ids.emplace_back(stat.item.id());
  return ids;
}

TEST(RowContent, PresenceGivesStatusTextsAndWarnings) {
  const FloatingPanelLayout layout = layoutOf({kCPUTemp, kWarnings});
  struct Case {
    const char* name;
    MachineEntry entry;
    std::optional<std::string> statusText;
    bool warningShown;
    bool valuesMissing;
  };
  const Case cases[] = {
      {"live", liveEntry(calmSnapshot()), std::nullopt, true, false},
      {"waiting", entryOf(MachineStatus::waiting, std::nullopt), std::nullopt, false, true},
      {"offline, never seen", entryOf(MachineStatus::offline, std::nullopt), "Offline", false, true},
      {"offline, seen", entryOf(MachineStatus::offline, calmSnapshot()), "Offline \u00B7 seen 8:00\u202FPM", false, true},
      {"not set up", entryOf(MachineStatus::notSetUp, std::nullopt), "Not set up", false, true},
  };
  for (const Case& c : cases) {
    // The low-disk warning is passed in every case, so a blank warnings cell comes from the
    // machine's status and not from there being nothing to warn about.
    MachineCardRow row{cardOf(c.entry), layout, FloatingPanelWarning::lowDisk, {}, {}};
    MachineCardRow::Content content = row.content(LastSeenFormat{});
    EXPECT_EQ(content.statusText, c.statusText) << c.name;
    // Both cells exist even when they show nothing. Only their contents change with the status,
    // and the indexing below relies on this.
    ASSERT_EQ(content.stats.size(), 2u) << c.name;
    // An offline machine's last temperature counts as missing even though its snapshot is still
    // there, so an old reading is not shown as a current one.
    EXPECT_EQ(content.stats[0].text.isMissing(), c.valuesMissing) << c.name;
    EXPECT_EQ(!content.stats[1].isBlank, c.warningShown) << c.name;
    EXPECT_EQ(content.note, std::nullopt) << c.name;
  }
}

TEST(RowContent, HeatFilterKeepsHotAndHeldCells) {
  const MachineCardModel calm = cardOf(liveEntry(calmSnapshot()));
  const FloatingPanelLayout items = layoutOf({kCPUTemp, kCPULoad, kDisk});
  struct Case {
    const char* name;
    HeatFilter filter;
    HeldLevels held;
    std::vector<std::string> shown;
    std::optional<std::string> note;
  };
  // The CPU is calm by its reading, so only a held level can keep its cell. Held at warm, it
  // passes `warmAndHot` but not `hotOnly`. The load cell has no held level and goes in both cases,
  // and since the disk cell remains, no note is needed.
  const Case cases[] = {
      {"all", HeatFilter::all, {}, {"cpuTemp", "cpuLoad", "diskFree"}, std::nullopt},
      {"warm and hot drops calm heat cells", HeatFilter::warmAndHot, {}, {"diskFree"}, std::nullopt},
      {"a held warm level keeps a calm cell", HeatFilter::warmAndHot, {{kCPUTemp, HeatLevel::warm}}, {"cpuTemp", "diskFree"}, std::nullopt},
      {"hot only ignores a held warm", HeatFilter::hotOnly, {{kCPUTemp, HeatLevel::warm}}, {"diskFree"}, std::nullopt},
  };
  for (const Case& c : cases) {
    // A copy for each case, so that one case's filter does not carry over to the next.
    FloatingPanelLayout layout = items;
    layout.heatFilter = c.filter;
    MachineCardRow::Content content = MachineCardRow{calm, layout, std::nullopt, c.held, {}}.content(LastSeenFormat{});
    EXPECT_EQ(idsOf(content), c.shown) << c.name;
    EXPECT_EQ(content.note, c.note) << c.name;
  }
  // Only heat cells, all calm: a note in their place.
  auto noteOf = [&](const MachineCardModel& model, FloatingPanelLayout layout) {
    return MachineCardRow{model, std::move(layout), std::nullopt, {}, {}}.content(LastSeenFormat{});
  };
  // The note's words follow the filter: `hotOnly` says that nothing is hot, while `warmAndHot` can
  // say that all is calm. An empty layout had no cell to drop and so gets no note.
  EXPECT_EQ(noteOf(calm, layoutOf({kCPUTemp, kCPULoad}, HeatFilter::hotOnly)).note, "Nothing hot");
  EXPECT_EQ(noteOf(calm, layoutOf({kCPUTemp}, HeatFilter::warmAndHot)).note, "All calm");
  EXPECT_EQ(noteOf(calm, layoutOf({}, HeatFilter::hotOnly)).note, std::nullopt);
  // A heat cell without a reading is dropped by any filter but `all`.
  const MachineCardModel waiting = cardOf(entryOf(MachineStatus::waiting, std::nullopt));
  EXPECT_TRUE(noteOf(waiting, layoutOf({kCPUTemp}, HeatFilter::warmAndHot)).stats.empty());
}

TEST(RowContent, StatsTheMachineDoesNotHaveTakeNoCell) {
  const auto performance = FloatingPanelItem::stat(MenuBarItem::performanceCoreLoad);
  const auto efficiency = FloatingPanelItem::stat(MenuBarItem::efficiencyCoreLoad);
  const auto battery = FloatingPanelItem::stat(MenuBarItem::batteryPower);
  const FloatingPanelLayout layout = layoutOf({kCPULoad, performance, efficiency, battery});
  // Starts from a complete profile and replaces the core counts, so that the two profiles differ
  // only in whether they tell kinds of core apart.
  ChipProfile twoKinds = ChipProfile::m5Pro();
  twoKinds.superCores = std::nullopt;
  twoKinds.performanceCores = 8;
  twoKinds.efficiencyCores = 4;
  ChipProfile oneKind = twoKinds;
  // Without counts for each kind, the two cells for core kinds have nothing to report.
  oneKind.performanceCores = oneKind.efficiencyCores = std::nullopt;
  MetricsSnapshot onBattery = calmSnapshot();
  onBattery.battery = BatteryStats{};
  struct Case {
    const char* name;
    MachineEntry entry;
    std::vector<std::string> shown;
  };
  // A live snapshot without a battery settles that there is none, so the cell goes. While a
  // machine is waiting, nothing has ruled a battery out and the cell stays; its core kinds are
  // already known from the machine's info, so those cells go even then.
  const Case cases[] = {
      {"two kinds of core, no battery", liveEntry(calmSnapshot(), machineInfo("Box", twoKinds)),
       {"cpuLoad", "performanceCoreLoad", "efficiencyCoreLoad"}},
      {"one kind of core", liveEntry(calmSnapshot(), machineInfo("Box", oneKind)), {"cpuLoad"}},
      {"one kind, on battery", liveEntry(onBattery, machineInfo("Box", oneKind)), {"cpuLoad", "batteryPower"}},
      {"one kind, waiting", entryOf(MachineStatus::waiting, std::nullopt, machineInfo("Box", oneKind)),
       {"cpuLoad", "batteryPower"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(idsOf(MachineCardRow{cardOf(c.entry), layout, std::nullopt, {}, {}}.content(LastSeenFormat{})), c.shown)
        << c.name;
  }
}

TEST(RowContent, EqualityComparesActionsByPresence) {
  const MachineCardModel calm = cardOf(liveEntry(calmSnapshot()));
  // The lambdas in the first two rows have different types, so the rows can be equal only if the
  // action's presence is all that counts.
  MachineCardRow a{calm, layoutOf({kCPUTemp}), std::nullopt, {}, [] {}};
  MachineCardRow b{calm, layoutOf({kCPUTemp}), std::nullopt, {}, [] {}};
  MachineCardRow none{calm, layoutOf({kCPUTemp}), std::nullopt, {}, {}};
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a == none);
}

RenderOptions at(std::optional<Size> size = std::nullopt) {
  RenderOptions o;
  o.environment.colorScheme = ColorScheme::dark;
  o.size = size;
  return o;
}

TEST(RowView, ScalesWithTheLayoutSize) {
  const MachineCardModel calm = cardOf(liveEntry(calmSnapshot()));
  for (std::int64_t percent : {80, 100, 150}) {
    MachineCardRow row{calm, layoutOf({kCPUTemp, kDisk}, HeatFilter::all, FloatingPanelShape::row, percent), std::nullopt, {}, {}};
    ViewGraph graph(at().environment);
    graph.update(View(row).accessibilityIdentifier("row"));
    Size size = graph.idealSize();
    // The row is 44 points high at 100 percent and scales in proportion: 80 gives 35.2 and 150
    // gives 66.
    EXPECT_DOUBLE_EQ(size.height, 44.0 * percent / 100) << percent;
  }
}

TEST(RowView, CellsSpeakTheirNameAndValue) {
  const MachineCardModel calm = cardOf(liveEntry(calmSnapshot()));
  bool opened = false;
  MachineCardRow row{calm, layoutOf({kCPUTemp, kWarnings}), std::nullopt, {}, [&] { opened = true; }};
  // A graph that lives on, so a press reaches the view.
  ViewGraph graph(at().environment);
  graph.update(row);
  // The graph is laid out at its own ideal size, so no cell is squeezed when the tree is read.
  graph.layout(graph.idealSize());
  AccessibilityNode tree = graph.accessibilityTree();
  const AccessibilityNode* temp = tree.find(StatName::cpuTemp.spoken());
  ASSERT_NE(temp, nullptr);
  EXPECT_EQ(temp->value, "150 \u00B0F");
  // The blank warnings cell is hidden; the name is a button that opens the details.
  EXPECT_EQ(tree.find(StatName::warnings.spoken()), nullptr);
  const AccessibilityNode* name = tree.find(calm.spokenTitle());
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->hint, "Opens details");
  EXPECT_TRUE(hasTrait(name->traits, AccessibilityTrait::isButton));
  // The press runs the action before it returns, so the flag can be checked on the next line.
  EXPECT_TRUE(name->perform("press"));
  EXPECT_TRUE(opened);

  // An offline row keeps the width of its hidden cells and shows its status over them.
  MachineCardRow offline{cardOf(entryOf(MachineStatus::offline, std::nullopt)), layoutOf({kCPUTemp, kDisk}), std::nullopt, {}, {}};
  MachineCardRow live{calm, layoutOf({kCPUTemp, kDisk}), std::nullopt, {}, {}};
  ViewGraph a(at().environment), b(at().environment);
  a.update(offline);
  b.update(live);
  // Equal widths keep a row from jumping when its machine goes offline; the hidden cells still
  // take part in the layout.
  EXPECT_DOUBLE_EQ(a.idealSize().width, b.idealSize().width);
  AccessibilityNode offlineTree = accessibilityTree(offline, at());
  EXPECT_NE(offlineTree.find("Offline"), nullptr);
  // A hidden cell keeps its room but must leave the tree, or a screen reader would read out a
  // temperature that is not on show.
  EXPECT_EQ(offlineTree.find(StatName::cpuTemp.spoken()), nullptr);
}

}  // namespace
}  // namespace vorbel
