// The detail window's state: which assignments notify, the rules that follow a change of the
// machine, the layout and the editing flag, the layout reset and its undo, and what the tiles
// are shown; the drop mark of a dragged tile; the tiles' titles and notes.
#include "MonitorUI/DetailWindow/DetailEditing.h"
#include "MonitorUI/DetailWindow/DetailSelection.h"
#include "MonitorUI/DetailWindow/DetailTileCard.h"
#include "MonitorUI/DetailWindow/DetailTileContent.h"
#include "MonitorUI/DetailWindow/DetailView.h"
#include "MonitorUI/DetailWindow/LiveNearView.h"
#include "MonitorUI/DetailWindow/SleepHoldsTile.h"
#include "MonitorUI/MachineFixtures.h"
#include "Platform/ViewKit/Rendering.h"
#include "Platform/ViewKit/ViewGraph.h"
#include "ZidedezUzar/History/HistoryStore.h"

#include <gtest/gtest.h>

#include <set>

namespace vorbel {
namespace {

using namespace test_support;

// Checks the state behind the detail window in plain memory: a selection is built, changed through
// its setters and read back, with a history store whose clock stands still at one sample time.
// Notification tests wrap a read in observation tracking, run a change and compare the count. Tile
// tests go one level further and build the views around such a selection, then judge them by what
// an update reports or by the labels in the accessibility tree. The drop mark, row identity and
// chip layout are checked as functions of their inputs, with no selection involved.
std::shared_ptr<const HistoryStore> storeFor(const MachineID& id) {
  return std::make_shared<HistoryStore>(id, std::nullopt, [] { return sampleTime(0); }, HistoryStore::dayBeforeIn(""));
}

// The starting point most state tests share: this computer, visible, no entry, no history,
// standard size and layout, five-minute range. The equal-assignment test depends on these exact
// values, since it writes them again and expects silence.
DetailSelection fresh() {
  return DetailSelection(MachineID::thisMac(), true, std::nullopt, nullptr, DetailChartSize::standard,
                         DetailLayout::standard(), HistoryRange::fiveMinutes);
}

// How many times a read of the selection is told of a change while `change` runs.
template <class Read, class Change>
int notices(DetailSelection&, Read read, Change change) {
  // The tracker outlives this call when nothing changes: it counts into a counter of its own.
  auto count = std::make_shared<int>(0);
  // Only what `read` touches is tracked, so a change to some other property of the selection
  // leaves the count at 0. The read has to come before the change, or there would be nothing to
  // notify.
  withObservationTracking([&] { read(); }, [count] { ++*count; });
  change();
  return *count;
}

// A layout that differs from the standard one, built anew on each call. Tests compare it by value,
// so a reset followed by an undo must give back an equal layout, not the same object.
DetailLayout moved() {
  DetailLayout l = DetailLayout::standard();
  l.move(0, 3);
  return l;
}

TEST(DetailSelectionState, EqualAssignmentsNotifyNobodyButAStoreAlwaysDoes) {
  DetailSelection s = fresh();
  const MachineEntry entry = liveEntry(snapshotAt(0));
  // Entry, sleep holds and drag start out empty, so they are filled first. The assignments below
  // then repeat a value already held instead of setting one for the first time.
  s.setEntry(entry);
  s.setSleepHolds(SleepHolds{});
  s.setDrag(DetailLayoutDrag{DetailTileID::network, std::nullopt});
  EXPECT_EQ(notices(s, [&] { s.chartSize(); }, [&] { s.setChartSize(DetailChartSize::standard); }), 0);
  EXPECT_EQ(notices(s, [&] { s.range(); }, [&] { s.setRange(HistoryRange::fiveMinutes); }), 0);
  EXPECT_EQ(notices(s, [&] { s.isVisible(); }, [&] { s.setIsVisible(true); }), 0);
  EXPECT_EQ(notices(s, [&] { s.entry(); }, [&] { s.setEntry(entry); }), 0);
  EXPECT_EQ(notices(s, [&] { s.sleepHolds(); }, [&] { s.setSleepHolds(SleepHolds{}); }), 0);
  EXPECT_EQ(notices(s, [&] { s.layout(); }, [&] { s.setLayout(DetailLayout::standard()); }), 0);
  EXPECT_EQ(notices(s, [&] { s.drag(); }, [&] { s.setDrag(DetailLayoutDrag{DetailTileID::network, std::nullopt}); }), 0);
  // The counterpart to the zeros above: the same read with a value that does differ is told once,
  // which shows that the tracking works at all.
  EXPECT_EQ(notices(s, [&] { s.range(); }, [&] { s.setRange(HistoryRange::week); }), 1);
  const auto store = storeFor(MachineID::thisMac());
  // The store is put in place before counting, so the next line assigns the identical pointer.
  // Stores are thus exempt from the equality check that silences the other setters.
  s.setHistory(store);
  EXPECT_EQ(notices(s, [&] { s.history(); }, [&] { s.setHistory(store); }), 1) << "the same store again";
  // A change in place notifies even when it changes nothing.
  EXPECT_EQ(notices(s, [&] { s.layout(); }, [&] { s.changeLayout([](DetailLayout& l) { l.move(0, 0); }); }), 1);
}

TEST(DetailSelectionState, TheMachineStaysAnOfferedOne) {
  // The constructor is handed a machine that is not on offer and falls back to this computer; the
  // setter below does the same. Both ways in have to keep the rule, because either could bring in
  // an unknown identifier.
  DetailSelection s(MachineID{"studio"}, false, std::nullopt, nullptr, DetailChartSize::standard,
                    DetailLayout::standard(), HistoryRange::fiveMinutes);
  EXPECT_EQ(s.machine(), MachineID::thisMac());
  s.setMachine(MachineID{"other"});
  EXPECT_EQ(s.machine(), MachineID::thisMac());
  EXPECT_FALSE(DetailMachineOption::showsSwitch());
  EXPECT_EQ(DetailMachineOption::all().front().title, "This computer");
}

TEST(DetailSelectionState, LeavingEditingClearsTheDrag) {
  DetailSelection s = fresh();
  s.setIsEditingLayout(true);
  s.setDrag(DetailLayoutDrag{DetailTileID::network, DetailTileID::cpuLoad});
  s.setIsEditingLayout(false);
  EXPECT_FALSE(s.drag());
  // A drag can be set while editing is off, so the next line turns off what is already off. The
  // setter must clear the drag even when the flag itself does not change; returning early on an
  // equal value would leave the drag behind.
  s.setDrag(DetailLayoutDrag{DetailTileID::network, std::nullopt});
  s.setIsEditingLayout(false);
  EXPECT_FALSE(s.drag()) << "a leftover drag goes even when editing was already off";
}

TEST(DetailSelectionState, ResetUndoAndTheLifeOfTheUndoPoint) {
  DetailSelection s = fresh();
  // The undo point holds the layout from before the reset, so the layout has to differ from the
  // standard one first.
  s.setLayout(moved());
  s.resetLayout();
  EXPECT_EQ(s.layout(), DetailLayout::standard());
  EXPECT_EQ(s.layoutBeforeReset(), moved());
  // The layout is already standard here. Saving it again would overwrite the undo point with the
  // standard layout and lose the arrangement the user could still get back.
  s.resetLayout();
  EXPECT_EQ(s.layoutBeforeReset(), moved()) << "a second reset keeps the first undo point";
  s.undoLayoutReset();
  EXPECT_EQ(s.layout(), moved());
  EXPECT_FALSE(s.layoutBeforeReset());

  // The undo above used up the undo point, so a fresh reset makes a new one for the two edits that
  // follow. Moving a tile from 0 to 0 leaves the layout standard and keeps the point; moving it
  // from 0 to 2 makes a new arrangement, and the point goes.
  s.resetLayout();
  s.changeLayout([](DetailLayout& l) { l.move(0, 0); });
  EXPECT_TRUE(s.layoutBeforeReset()) << "an edit that leaves the standard layout keeps the undo point";
  s.changeLayout([](DetailLayout& l) { l.move(0, 2); });
  EXPECT_FALSE(s.layoutBeforeReset());

  DetailSelection idle = fresh();
  // The read touches all three things the end of a session clears, so a notice from any one of
  // them would be counted. With nothing to clear, ending the session must stay silent.
  EXPECT_EQ(notices(idle, [&] { idle.isEditingLayout(); idle.layoutBeforeReset(); idle.drag(); },
                    [&] { idle.endLayoutSession(); }),
            0);
  // Editing, an undo point and a drag are all set up before the session ends, so each expectation
  // below sees a value that was really cleared.
  s.setIsEditingLayout(true);
  s.setLayout(moved());
  s.resetLayout();
  s.setDrag(DetailLayoutDrag{DetailTileID::network, std::nullopt});
  s.endLayoutSession();
  EXPECT_FALSE(s.isEditingLayout());
  EXPECT_FALSE(s.layoutBeforeReset());
  EXPECT_FALSE(s.drag());
}

TEST(DetailSelectionState, ShowsOnlyTheShownMachinesDataAndHistoryOnlyWhileVisible) {
  DetailSelection s = fresh();
  s.setEntry(liveEntry(snapshotAt(0)));
  s.setHistory(storeFor(MachineID::thisMac()));
  EXPECT_TRUE(s.shownEntry());
  EXPECT_TRUE(s.shownHistory());
  s.setIsVisible(false);
  // Hiding the window withholds the history from the tiles but does not drop it: the plain getter
  // on the next line still returns the store, and showing the window again needs no new
  // assignment.
  EXPECT_FALSE(s.shownHistory());
  EXPECT_TRUE(s.history());
  // Visibility is restored first, so that the missing history below can only come from the store
  // belonging to another machine. The selection itself still points at this computer.
  s.setIsVisible(true);
  s.setEntry(liveEntry(snapshotAt(0), machineInfo("Studio", ChipProfile::m5Pro(), MachineID{"studio"})));
  s.setHistory(storeFor(MachineID{"studio"}));
  EXPECT_FALSE(s.shownEntry());
  EXPECT_FALSE(s.shownHistory());
}

// A new sample reaches a card's chart without the card or the window around it being built
// again: they follow the layout and the editing, the chart in the card the sample.
TEST(DetailTiles, ANewSampleRebuildsATilesChartButNotItsCardOrTheWindow) {
  const auto s = std::make_shared<DetailSelection>(MachineID::thisMac(), true, liveEntry(snapshotAt(0)), nullptr,
                                                   DetailChartSize::standard, DetailLayout::standard(), HistoryRange::fiveMinutes);
  const EnvironmentValues env;
  BodyContext cx(env, nullptr);
  const DetailLayoutEntry tile{DetailTileID::cpuLoad, DetailTileWidth::full, false};
  double second = 0;
  // Each call moves the sample on by a second, giving entries for 1, 2 and 3. An equal entry would
  // notify nobody, and the two zeros below would then prove nothing.
  const auto nextSample = [&] { s->setEntry(liveEntry(snapshotAt(++second))); };
  EXPECT_EQ(notices(*s, [&] { (void)DetailTileCard{s, tile, false}.body(cx); }, nextSample), 0);
  EXPECT_EQ(notices(*s, [&] { (void)DetailView{s, true}.body(cx); }, nextSample), 0);
  // The innermost content reads the entry itself and so is told. This also confirms that the
  // sample in the two checks above was a real change.
  EXPECT_EQ(notices(*s, [&] { (void)DetailTileShownContent{s, tile.id}.body(); }, nextSample), 1);
}

TEST(DetailDropMark, StandsWhereTheDraggedTileWillLand) {
  const DetailLayout layout = DetailLayout::standard();  // cpuLoad first, network later
  using E = DetailDropEdge;
  const auto drag = [](DetailTileID dragged, DetailTileID target) { return DetailLayoutDrag{dragged, target}; };
  // The edge follows the order in the layout: a tile dragged forward lands after its target and is
  // marked at the bottom, one dragged backward lands before it and is marked at the top. With the
  // last argument true the same two cases give trailing and leading.
  EXPECT_EQ(detailDropEdge(drag(DetailTileID::cpuLoad, DetailTileID::network), layout, DetailTileID::network, false), E::bottom);
  EXPECT_EQ(detailDropEdge(drag(DetailTileID::network, DetailTileID::cpuLoad), layout, DetailTileID::cpuLoad, false), E::top);
  EXPECT_EQ(detailDropEdge(drag(DetailTileID::cpuLoad, DetailTileID::network), layout, DetailTileID::network, true), E::trailing);
  EXPECT_EQ(detailDropEdge(drag(DetailTileID::network, DetailTileID::cpuLoad), layout, DetailTileID::cpuLoad, true), E::leading);
  // No mark appears when a tile is over itself, when the tile asked about is not the target, or
  // when there is no drag.
  EXPECT_FALSE(detailDropEdge(drag(DetailTileID::network, DetailTileID::network), layout, DetailTileID::network, false));
  EXPECT_FALSE(detailDropEdge(drag(DetailTileID::network, DetailTileID::cpuLoad), layout, DetailTileID::gpuLoad, false));
  EXPECT_FALSE(detailDropEdge(std::nullopt, layout, DetailTileID::gpuLoad, false));
  // In an empty layout neither tile has a position to compare; the answer is then the edge before
  // the target.
  EXPECT_EQ(detailDropEdge(drag(DetailTileID::network, DetailTileID::cpuLoad), DetailLayout{}, DetailTileID::cpuLoad, true),
            E::leading);
}

TEST(DetailTiles, EveryTileHasItsOwnTitleAndRowsAreKnownByTheirFirstTile) {
  std::set<std::string> titles;
  for (DetailTileID id : allCases<DetailTileID>()) titles.insert(title(id));
  // The set drops duplicates, so two tiles sharing a title would bring the count below 13. Adding
  // a tile also means changing this number.
  EXPECT_EQ(titles.size(), 13u);
  EXPECT_EQ(title(DetailTileID::gpuLoad), "GPU active");
  EXPECT_EQ(title(DetailTileID::sleepHolds), "Keeping the computer awake");
  const DetailLayoutEntry a{DetailTileID::network, DetailTileWidth::half, false},
      b{DetailTileID::chipPower, DetailTileWidth::half, false};
  // The same two tiles in the other order make a row with another identity, because only the first
  // tile counts.
  EXPECT_EQ(rowID(DetailRow::pair(a, b)), DetailTileID::network);
  EXPECT_EQ(rowID(DetailRow::pair(b, a)), DetailTileID::chipPower);
  // Charts are live near the view in the scrolling window, and wherever the window is drawn.
  EXPECT_TRUE(nearViewLive(true, true, true));
  // When the second argument is true the third decides; when it is false, as in the next line, a
  // false third argument no longer stops the chart.
  EXPECT_FALSE(nearViewLive(true, true, false));
  EXPECT_TRUE(nearViewLive(true, false, false));
  EXPECT_FALSE(nearViewLive(false, false, true));
}

// Away from the five-minute range, a tile of live seconds says how many it shows: as many as
// its header names.
TEST(DetailTiles, ALiveOnlyNoteNamesTheSpanItsTileShows) {
  const MachineEntry entry = liveEntry(snapshotAt(0));
  struct Case {
    DetailTileID id;
    std::string span;
  };
  const Case cases[] = {{DetailTileID::coreLoadAll, "5 min"},
                        {DetailTileID::coreLoadEach, "1 min"},
                        {DetailTileID::cpuSlowdowns, "5 min"},
                        {DetailTileID::gpuSlowdowns, "5 min"}};
  for (const Case& c : cases) {
    RenderOptions options{.size = Size{800, 700}};
    // The range is passed through the environment, as the note depends on it. One hour is a range
    // at which these tiles still show only live seconds.
    options.environment.set<HistoryRangeKey>(HistoryRange::hour);
    const AccessibilityNode tree = accessibilityTree(View(DetailTileContent{c.id, entry, nullptr, {}}), options);
    std::vector<std::string> notes;
    for (const AccessibilityNode* leaf : tree.leaves())
      if (leaf->label.starts_with("Live data only")) notes.push_back(leaf->label);
    // Comparing the whole list requires exactly one note per tile: a missing note and a doubled
    // one both fail.
    EXPECT_EQ(notes, std::vector<std::string>{"Live data only: this chart shows the last " + c.span + " at every range."})
        << title(c.id);
  }
  RenderOptions options{.size = Size{800, 700}};
  const AccessibilityNode eachCore = accessibilityTree(View(DetailTileContent{DetailTileID::coreLoadEach, entry, nullptr, {}}), options);
  // The header of the each-core tile must name the same 1 min as its note in the table above.
  EXPECT_NE(eachCore.find("Core load, each core, last 1 min"), nullptr);
}

// A tile's chart follows every sample, but of the entry only what it shows: a new reading of the
// process lists alone leaves the window's views as they are, a newer sample does not.
TEST(DetailTiles, ANewProcessListAloneLeavesTheChartsAsTheyAre) {
  using namespace std::chrono_literals;
  MetricsSnapshot sample = snapshotAt(0);
  // Cores, GPU load and a process list are all filled in, so each of the three tiles has a reading
  // to draw and the process list has an entry to alter.
  sample.cpu = CPUStats{.cores = cores(CoreType::general, 0, {0.3, 0.5})};
  sample.gpu = GPUStats{.load = 0.3};
  sample.processes = ProcessStats{.topByCPU = {ProcessUsage{.pid = 1, .name = "a", .cpuPercent = 5}}};
  for (DetailTileID id : {DetailTileID::cpuLoad, DetailTileID::gpuLoad, DetailTileID::coreLoadAll}) {
    auto selection = std::make_shared<DetailSelection>(MachineID::thisMac(), true, liveEntry(sample), nullptr,
                                                       DetailChartSize::standard, DetailLayout::standard(),
                                                       HistoryRange::fiveMinutes);
    ViewGraph graph{EnvironmentValues{}};
    const View root = View(DetailTileShownContent{selection, id}).frame(FixedFrame{.width = 800, .height = 400});
    // Without this settling, the first checked update could report a change that comes from the
    // views storing their own state rather than from the new entry.
    for (int settling = 0; settling < 2; ++settling) {  // what the tiles remember on appearing
      graph.update(root);
      graph.layout({800, 400});
    }
    // The copy differs from the held entry only in one process name. The assignment is still a
    // real change to the selection, so the quiet update has to come from the tile comparing just
    // what it shows.
    MachineEntry entry = *selection->entry();
    entry.snapshot.edit().processes->topByCPU[0].name = "b";
    selection->setEntry(entry);
    EXPECT_FALSE(graph.update(root)) << title(id);
    graph.layout({800, 400});
    // The name stays "b", so against the previous assignment only the time last heard has moved.
    // That alone must be enough to refresh the chart, even with the same readings.
    entry.lastHeardAt = *entry.lastHeardAt + 1s;
    selection->setEntry(entry);
    EXPECT_TRUE(graph.update(root)) << title(id);
  }
}

TEST(DetailTiles, TheSleepHoldsTileTellsAReadNotFinishedFromOneThatFailed) {
  const std::string header = "Keeping the computer awake";
  struct Case {
    const char* what;
    SleepHoldsReading holds;
    // The expected leaves in reading order, with the header first.
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      {"before the first read", SleepHoldsNotReadYet{}, {header, "Checking\u2026"}},
      {"a failed read", SleepHoldsUnreadable{}, {header, "Not available on this computer"}},
      {"nothing held", SleepHolds{}, {header, std::string(SleepHolds::noneNote)}},
      {"only system work", SleepHolds{{}, true},
       {header, std::string(SleepHolds::noneNote), std::string(SleepHolds::hiddenSentence)}},
  };
  for (const Case& c : cases) {
    const AccessibilityNode tree = accessibilityTree(View(SleepHoldsTile{c.holds}), RenderOptions{.size = Size{400, 200}});
    std::vector<std::string> labels;
    for (const AccessibilityNode* leaf : tree.leaves()) labels.push_back(leaf->label);
    // The full list is compared, so a state that showed an extra line, such as the empty note next
    // to the failure text, would fail.
    EXPECT_EQ(labels, c.labels) << c.what;
  }
}

TEST(DetailHiddenTiles, ChipsWrapOntoNewLinesWhereTheyNoLongerFit) {
  ViewList chips;
  for (int i = 0; i < 3; ++i)
    chips.push_back(View(Color::white()).frame(FixedFrame{100, 20}).accessibilityIdentifier("chip" + std::to_string(i)));
  ViewGraph g;
  g.update(CustomLayout(DetailFlowLayout{8}, std::move(chips)));
  // Two chips and one gap take 100 + 8 + 100 = 208; a third would need 316 and exceeds 250, so it
  // starts a second line, and the height is 20 + 8 + 20 = 48. The width reported is the one used,
  // not the one proposed.
  EXPECT_EQ(g.sizeThatFits(ProposedSize{250.0, std::nullopt}), (Size{208, 48}));
  g.layout({250, 48});
  // The second chip starts after the first and its gap, at 100 + 8; the third returns to the left
  // edge, one line height and one gap down, at 20 + 8.
  EXPECT_EQ(g.frameOf("chip1")->origin, (Point{108, 0}));
  EXPECT_EQ(g.frameOf("chip2")->origin, (Point{0, 28}));
}

}  // namespace
}  // namespace vorbel
