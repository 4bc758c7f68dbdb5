// The card views by their layout sizes and what a screen reader finds in them.
#include "MonitorUI/Cards/CardPieces.h"
#include "MonitorUI/Cards/ExpandedSections.h"
#include "MonitorUI/Cards/MachineCard.h"
#include "MonitorUI/Cards/MachineCardCompact.h"
#include "MonitorUI/Cards/MachineCardTiny.h"
#include "MonitorUI/Charts/LiveLayerView.h"
#include "MonitorUI/Controls/ValueTextContent.h"
#include "MonitorUI/MachineFixtures.h"
#include "MonitorUI/Theme/Theme.h"
#include "Platform/ViewKit/Rendering.h"
#include "Platform/ViewKit/Text.h"
#include "Platform/ViewKit/ViewGraph.h"
#include "ZidedezUzar/History/HistoryStore.h"
#include "ZidedezUzar/Snapshot/StatName.h"
#include "ZidedezUzar/Snapshot/TemperatureUnit.h"

#include <gtest/gtest.h>

namespace vorbel {
namespace {

using namespace test_support;

EnvironmentValues darkEnvironment() {
  EnvironmentValues env;
  env.colorScheme = ColorScheme::dark;
  return env;
}

// Each call builds its own graph, so no measurement depends on an earlier one. With no proposal
// given, the result is the size the view takes when nothing limits it.
Size sizeOf(const View& view, ProposedSize proposal = ProposedSize::unspecified()) {
  ViewGraph graph(darkEnvironment());
  graph.update(view);
  return graph.sizeThatFits(proposal);
}

// Renders the view once, detached from any graph that lives on. Nodes found in the tree belong to
// it, so callers that keep a node pointer must first keep the tree in a local.
AccessibilityNode treeOf(const View& view, std::optional<Size> size = std::nullopt) {
  RenderOptions options;
  options.environment = darkEnvironment();
  options.size = size;
  return accessibilityTree(view, options);
}

// Collects labels from the leaves only, in the tree's order, and copies them so that the list
// outlives the tree.
std::vector<std::string> labelsOf(const AccessibilityNode& tree) {
  std::vector<std::string> out;
  for (const AccessibilityNode* leaf : tree.leaves()) out.push_back(leaf->label);
  return out;
}

// Matches a whole label, not a part of one: "Warm" is not found in "Studio, Warm".
bool contains(const std::vector<std::string>& labels, const std::string& label) {
  return std::find(labels.begin(), labels.end(), label) != labels.end();
}

// The card is built against the fixed time heardAt(1), not the real clock, so any wording that
// depends on a reading's age is the same on each run.
MachineCardModel cardOf(const MachineEntry& entry) { return MachineCardModel::build(entry, {}, {}, heardAt(1), LastSeenFormat{}); }

// A reading whose CPU, at 200 °F, gives the card the "Warm" pill that several tests look for; the
// GPU is at 150 °F. Power is not set here, and the Neural Engine tests rely on adding it
// themselves.
MetricsSnapshot warmSnapshot() {
  MetricsSnapshot s = snapshotAt(0);
  s.temperatures = TemperatureStats{200, 150, {}};
  s.cpu = CPUStats{cores(CoreType::general, 0, {0.3}), {}};
  MemoryStats memory;
  memory.pressure = 0.4;
  memory.pressureLevel = MemoryPressureLevel::normal;
  memory.usedBytes = 8ull << 30;
  s.memory = memory;
  return s;
}

TEST(CardPiecesTest, DotIconAndLabelSizes) {
  const StateStyle hollow = StateStyle::oldReading(ColorScheme::dark);
  EXPECT_EQ(sizeOf(CardDot{hollow, {8, 3, false, 13}}), (Size{8, 8}));
  // Turning the third field on adds the 3 points on both sides of the 8-point dot: 8 + 2 × 3 = 14.
  EXPECT_EQ(sizeOf(CardDot{hollow, {8, 3, true, 13}}), (Size{14, 14}));

  const Color white = Color::white();
  // The slot's width is measured in a mode that draws the icon, so the checks below hold whatever
  // width the symbol has on this platform.
  const double slot = sizeOf(CardIcon{"bolt.fill", white, LabelMode::both, 13, false, "bolt.fill"}).width;
  EXPECT_GT(slot, 0);
  // In text mode an icon with a slot keeps its width; one without a slot vanishes.
  EXPECT_EQ(sizeOf(CardIcon{"bolt.fill", white, LabelMode::text, 13, false, "bolt.fill"}).width, slot);
  EXPECT_EQ(sizeOf(CardIcon{"bolt.fill", white, LabelMode::text, 13, false, std::nullopt}).width, 0);

  const CardLabelMetrics metrics{13, 12, 3, 16};
  Size iconsOnly = sizeOf(CardLabel{std::nullopt, "Memory pressure", LabelMode::icons, metrics});
  // With no icon and the text turned off there is nothing to draw, yet the label keeps the
  // 16-point line height from its metrics, so a row does not collapse when the mode changes.
  EXPECT_EQ(iconsOnly.height, 16);
  EXPECT_EQ(iconsOnly.width, 0);
  // The words stay in the tree even at zero width, so a screen reader can still name the figure.
  EXPECT_EQ(labelsOf(treeOf(CardLabel{std::nullopt, "Memory pressure", LabelMode::icons, metrics})),
            std::vector<std::string>{"Memory pressure"});
  EXPECT_GT(sizeOf(CardLabel{"cpu", "CPU", LabelMode::both, metrics}).width, sizeOf(CardLabel{"cpu", "CPU", LabelMode::text, metrics}).width);
}

TEST(CompactCardTest, HeaderTrailingAndFooter) {
  MachineCardModel live = cardOf(liveEntry(warmSnapshot()));
  std::vector<std::string> labels = labelsOf(treeOf(MachineCardCompact{live, LabelMode::both}, Size{364, 140}));
  EXPECT_TRUE(contains(labels, "Warm")) << "the pill";
  EXPECT_TRUE(contains(labels, label(StatKind::cpuLoad)));

  MachineCardModel notSetUp = cardOf(entryOf(MachineStatus::notSetUp, std::nullopt));
  std::vector<std::string> setUp = labelsOf(treeOf(MachineCardCompact{notSetUp, LabelMode::both}, Size{364, 140}));
  EXPECT_TRUE(contains(setUp, "Not set up"));

  MachineCardModel waiting = cardOf(entryOf(MachineStatus::waiting, std::nullopt));
  // The footer is rendered alone, in icons mode and for a machine that has sent nothing, so both
  // its name and its missing value have to come from the accessibility text.
  AccessibilityNode footer = treeOf(MachineCardCompactFooter{waiting, LabelMode::icons}, Size{364, 30});
  const AccessibilityNode* down = footer.find(label(StatKind::networkDown));
  ASSERT_NE(down, nullptr);
  EXPECT_EQ(down->value, "No reading");

  // The gaps between sections stretch from 6 to 12 points with the height offered.
  const double natural = sizeOf(MachineCardCompact{live, LabelMode::both}, ProposedSize{364.0, std::nullopt}).height;
  // 1000 points is far more than the card can use, so the gaps reach their limit. Two gaps growing
  // from 6 to 12 give 2 × (12 − 6) = 12 points more than the natural height, and the rest of the
  // offer goes unused.
  const double tall = sizeOf(MachineCardCompact{live, LabelMode::both}, ProposedSize{364.0, 1000.0}).height;
  EXPECT_NEAR(tall - natural, 12, 1e-9);
}

// A long name is cut only where it meets the pill, and the pill keeps its width.
TEST(CompactCardTest, ALongNameTakesTheRoomUpToThePill) {
  // Lays out a card for the given name and returns the frames of the name and the pill. The frames
  // are copied out because the tree ends with the call.
  auto frames = [](const std::string& name) {
    const MachineCardModel model = cardOf(liveEntry(warmSnapshot(), machineInfo(name)));
    const AccessibilityNode tree = treeOf(MachineCardCompact{model, LabelMode::both}, Size{364, 140});
    // The tree holds the whole name even where the drawn text is cut, so the long name can be
    // looked up in full.
    const AccessibilityNode *shownName = tree.find(name), *pill = tree.find("Warm");
    // ASSERT_ macros need a function that returns void, so this records the failure and the next
    // line falls back to empty frames instead of following a null pointer.
    EXPECT_TRUE(shownName && pill) << name;
    return shownName && pill ? std::pair{shownName->frame, pill->frame} : std::pair<Rect, Rect>{};
  };
  const auto [shortName, shortPill] = frames("Studio");
  const auto [longName, longPill] = frames("Merrit's MacBook Pro with a Name Far Too Long for Any Card");
  // Between them: the header's spacing on each side of the spacer, and less than a letter more.
  EXPECT_LT(longPill.minX() - longName.maxX(), 2 * 8 + 15);
  EXPECT_EQ(longPill.width(), shortPill.width());
  // The short name must end more than 8 points before the pill, which shows that the tight fit
  // above comes from the long name and not from the layout itself.
  EXPECT_LT(shortName.maxX() + 8, shortPill.minX());
}

TEST(TinyCardTest, HeaderSpeaksTheTitle) {
  MachineCardModel live = cardOf(liveEntry(warmSnapshot()));
  // The name is replaced after the model is built; spokenTitle() puts the title together when
  // called, so it follows the change.
  live.name = "A machine with a very long name indeed";
  AccessibilityNode tree = treeOf(MachineCardTiny{live, LabelMode::both}, Size{138, 138});
  EXPECT_NE(tree.find(live.spokenTitle()), nullptr);
  // The as-of caption wins over the pill in view, the pill's word in speech.
  live.asOfText = "2 min ago";
  EXPECT_EQ(live.spokenTitle(), live.name + ", Warm");
}

// Sets the three actions the header depends on. They do nothing, because the card looks only at
// whether an action is there when it decides which buttons to show.
MachineCard full(MachineCardModel model) {
  MachineCard card{std::move(model)};
  card.onToggleExpanded = [] {};
  card.onOpenDetail = [] {};
  card.onWake = [] {};
  return card;
}

TEST(FullCardTest, HeaderButtonsAndPill) {
  struct Case {
    const char* name;
    MachineEntry entry;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  const Case cases[] = {
      {"live", liveEntry(warmSnapshot()), {"Warm", "More"}, {"Wake"}},
      {"offline with a wake action", entryOf(MachineStatus::offline, std::nullopt), {"Wake", "More"}, {"Offline"}},
      {"not set up", entryOf(MachineStatus::notSetUp, std::nullopt), {}, {"More", "Offline", "Wake"}},
  };
  // Each case runs at a wide and a narrow width, so a label may not vanish when the header has
  // less room. An offline machine that can be woken shows "Wake" in place of "Offline", and one
  // not set up has no "More" even though the action is set.
  for (const Case& c : cases) {
    for (double width : {376.0, 220.0}) {
      std::vector<std::string> labels = labelsOf(treeOf(full(cardOf(c.entry)), Size{width, 900}));
      for (const auto& label : c.present) EXPECT_TRUE(contains(labels, label)) << c.name << " " << width << " " << label;
      for (const auto& label : c.absent) EXPECT_FALSE(contains(labels, label)) << c.name << " " << width << " " << label;
    }
  }
  // The name opens the details only with an action.
  MachineCard card = full(cardOf(liveEntry(warmSnapshot())));
  const AccessibilityNode tree = treeOf(card, Size{376, 900});
  const AccessibilityNode* name = tree.find("Studio");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->hint, "Opens details");
  // With both actions cleared, the "More" button goes and the name stays as plain text without a
  // hint.
  card.onOpenDetail = {};
  card.onToggleExpanded = {};
  std::vector<std::string> plain = labelsOf(treeOf(card, Size{376, 900}));
  EXPECT_FALSE(contains(plain, "More"));
  EXPECT_EQ(treeOf(card, Size{376, 900}).find("Studio")->hint, "");
}

TEST(FullCardTest, TemperatureReadoutsKeepTheGapsBetweenTheirColumns) {
  struct Case {
    const char* name;
    TemperatureUnit unit;
    double cpuF, gpuF;
    std::optional<double> fanRPM;
    bool fullSize;  // the figures keep their largest size
  };
  // The readings are given in Fahrenheit whatever the unit shown. In the Celsius case 146 becomes
  // (146 − 32) × 5 / 9 ≈ 63 and 122 becomes 50, so both figures have two digits and fit at full
  // size.
  const Case cases[] = {
      {"three Fahrenheit digits and a four-digit fan", TemperatureUnit::fahrenheit, 146, 122, 3879, false},
      {"the hottest Fahrenheit figures", TemperatureUnit::fahrenheit, 999, 999, 9999, false},
      {"two Celsius digits and no fan", TemperatureUnit::celsius, 146, 122, std::nullopt, true},
  };
  // These must match the card's own padding and column gap. The last column may reach 376 − 16 =
  // 360 points.
  constexpr double kCardWidth = 376, kPadding = 16, kGap = 8;
  for (const Case& c : cases) {
    // The unit is shared by the whole process, so it is set before the card is built, rendered and
    // searched, and all three see the same one.
    setCurrentTemperatureUnit(c.unit);
    MetricsSnapshot snapshot = warmSnapshot();
    snapshot.temperatures = TemperatureStats{c.cpuF, c.gpuF, {}};
    if (c.fanRPM) snapshot.fans = std::vector<FanReading>{{0, *c.fanRPM, std::nullopt, std::nullopt}};
    const MachineCardModel model = cardOf(liveEntry(snapshot));
    const AccessibilityNode tree = treeOf(full(model), Size{kCardWidth, 900});
    const AccessibilityNode* cpu = tree.find(ValueTextContent::from(model.cpuTemp.text).spoken());
    const AccessibilityNode* gpuCaption = tree.find("GPU");
    const AccessibilityNode* gpu = tree.find(ValueTextContent::from(model.gpuTemp.text).spoken());
    const AccessibilityNode* fansCaption = tree.find(label(StatKind::fans));
    // The fans column is looked up in the case without a fan too, so it must stay in place and
    // show its missing value.
    const AccessibilityNode* fans = tree.find(ValueTextContent::from(model.fans).spoken());
    ASSERT_TRUE(cpu && gpuCaption && gpu && fansCaption && fans) << c.name << "\n" << tree.outline();
    // The gap is measured from the right edge of a figure to the left edge of the next column's
    // caption. The 0.01 allows for rounding in the layout.
    EXPECT_LE(cpu->frame.maxX() + kGap, gpuCaption->frame.minX() + 0.01) << c.name;
    EXPECT_LE(gpu->frame.maxX() + kGap, fansCaption->frame.minX() + 0.01) << c.name;
    EXPECT_LE(fans->frame.maxX(), kCardWidth - kPadding + 0.01) << c.name;
    // A figure of the next size down is lower than a line of the full size.
    const double smaller = sizeOf(Text("1").font(Font::system(Theme::Size::cardTemp - 4, FontWeight::semibold))).height;
    // This works in both directions: the narrow case must keep the full size, and the wide ones
    // must really have stepped down. The half point keeps rounding from deciding the answer.
    EXPECT_EQ(cpu->frame.height() > smaller + 0.5, c.fullSize) << c.name << ": " << cpu->frame.height();
  }
  // The unit outlasts this test, so Fahrenheit is put back for those that run after it.
  setCurrentTemperatureUnit(TemperatureUnit::fahrenheit);
}

MetricsSnapshot withNeuralEngine(MetricsSnapshot s) {
  s.power = PowerStats{.aneWatts = 0.2};
  return s;
}

TEST(FullCardTest, ExpandingAddsTheSections) {
  MachineCard card = full(cardOf(liveEntry(withNeuralEngine(warmSnapshot()))));
  // Measured before isExpanded is set, because the same card is then opened and compared with this
  // height.
  const double collapsed = sizeOf(card, ProposedSize{376.0, std::nullopt}).height;
  card.isExpanded = true;
  std::vector<std::string> labels = labelsOf(treeOf(card, Size{376, 2000}));
  for (const char* title : {"CPU", "GPU", "Neural Engine", "Memory", "Disk", "Less"}) EXPECT_TRUE(contains(labels, title)) << title;
  EXPECT_FALSE(contains(labels, "More"));
  // 200 points is a loose lower bound: it proves that sections with content were added without
  // fixing their exact height.
  EXPECT_GT(sizeOf(card, ProposedSize{376.0, std::nullopt}).height, collapsed + 200);
}

TEST(FullCardTest, TheNeuralEngineSectionShowsOnlyForAMachineThatReportsOne) {
  // Power is present but carries no Neural Engine figure, so the section must depend on aneWatts
  // itself and not on there being a power reading.
  MetricsSnapshot cpuPowerOnly = warmSnapshot();
  cpuPowerOnly.power = PowerStats{.cpuWatts = 12};
  struct Case {
    const char* what;
    MachineEntry entry;
    bool shows;
  };
  const Case cases[] = {
      {"a Neural Engine's power", liveEntry(withNeuralEngine(warmSnapshot())), true},
      {"offline, its last snapshot had one", entryOf(MachineStatus::offline, withNeuralEngine(warmSnapshot())), true},
      {"power without a Neural Engine", liveEntry(cpuPowerOnly), false},
      {"no power reading", liveEntry(warmSnapshot()), false},
      {"no snapshot yet", entryOf(MachineStatus::waiting, std::nullopt), false},
  };
  for (const Case& c : cases) {
    MachineCard card = full(cardOf(c.entry));
    card.isExpanded = true;
    const std::vector<std::string> labels = labelsOf(treeOf(card, Size{376, 2000}));
    EXPECT_EQ(contains(labels, "Neural Engine"), c.shows) << c.what;
    // The memory section shows in every case, which proves that the card did open and that a
    // missing Neural Engine section is not just a closed card.
    EXPECT_TRUE(contains(labels, "Memory")) << c.what;
  }
}

TEST(FullCardTest, TheMemoryBarMovesOnlyForALiveMachineWithMotionOn) {
  struct Case {
    const char* name;
    MachineEntry entry;
    bool reduceMotion;
    bool moves;
  };
  const Case cases[] = {
      {"live", liveEntry(warmSnapshot()), false, true},
      {"reduce motion", liveEntry(warmSnapshot()), true, false},
      {"offline", entryOf(MachineStatus::offline, warmSnapshot()), false, false},
  };
  for (const Case& c : cases) {
    EnvironmentValues env = darkEnvironment();
    env.reduceMotion = c.reduceMotion;
    // A graph is used directly because the probe inspects the graph's views, which the
    // accessibility tree does not expose, and because the motion setting differs from case to
    // case.
    ViewGraph graph(env);
    graph.update(full(cardOf(c.entry)));
    graph.layout({376, 900});
    EXPECT_EQ(LiveLevelProbe::count(graph) > 0, c.moves) << c.name;
  }
}

TEST(FullCardTest, EqualityComparesActionsByPresenceAndHistoriesByIdentity) {
  MachineCard a = full(cardOf(liveEntry(warmSnapshot())));
  // The two cards hold separate std::function objects, which cannot be compared with each other,
  // so equality can only ask whether both are set.
  MachineCard b = full(cardOf(liveEntry(warmSnapshot())));
  EXPECT_TRUE(a == b);
  b.onWake = {};
  EXPECT_FALSE(a == b);
  // Puts the wake action back, so that the history is the only difference in the next comparison.
  b = a;
  b.history = std::make_shared<HistoryStore>(MachineID::thisMac(), std::nullopt, [] { return sampleTime(0); },
                                             HistoryStore::dayBeforeIn(""));
  EXPECT_FALSE(a == b);
  EXPECT_EQ(fromRawValue<MachineCardVariant>("tiny"), MachineCardVariant::tiny);
  EXPECT_EQ(fromRawValue<MachineCardVariant>("wide"), std::nullopt);
}

TEST(ExpandedSectionsTest, HeadersTilesAndHistory) {
  // A machine with no snapshot is enough here: which tiles a section has and which of them get the
  // history does not depend on readings.
  const MachineEntry entry = entryOf(MachineStatus::waiting, std::nullopt);
  auto store = std::make_shared<HistoryStore>(MachineID::thisMac(), std::nullopt, [] { return sampleTime(0); },
                                              HistoryStore::dayBeforeIn(""));
  CPUSection cpu(entry, store, nullptr, LabelMode::both);
  std::vector<SectionTile> live = cpu.tiles(true);
  // Stops the test if the count is wrong, since the lines below index into the list.
  ASSERT_EQ(live.size(), 4u);
  EXPECT_EQ(live[0].history, nullptr);  // the mosaic charts no history
  // Comparing shared pointers compares addresses, so the tile must hold this very store and not
  // one with equal contents.
  EXPECT_EQ(live[1].history, store);
  EXPECT_EQ(live[2].history, store);
  // With false, no tile may receive the store, although the section itself was given one.
  for (const SectionTile& tile : cpu.tiles(false)) EXPECT_EQ(tile.history, nullptr);
  EXPECT_EQ(MemorySection(entry, store, nullptr, LabelMode::both).tiles(true).back().kind, SectionTileKind::loadedModels);
  EXPECT_EQ(GPUSection(entry, store, LabelMode::both).tiles(true).front().history, store);
  EXPECT_EQ(DiskSection(entry, nullptr, LabelMode::both).tiles(true).size(), 1u);

  // The title is spoken in each mode, including icons alone, where its text is not drawn.
  for (LabelMode mode : {LabelMode::text, LabelMode::icons, LabelMode::both}) {
    AccessibilityNode tree = treeOf(View(ExpandedSection{"Disk", "internaldrive", mode, {}}), Size{300, 40});
    EXPECT_EQ(labelsOf(tree), std::vector<std::string>{"Disk"});
  }
  EXPECT_GT(sizeOf(ExpandedSection{"Disk", "internaldrive", LabelMode::both, {}}).width,
            sizeOf(ExpandedSection{"Disk", "internaldrive", LabelMode::text, {}}).width);
}

}  // namespace
}  // namespace vorbel
