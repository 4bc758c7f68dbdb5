// The core timeline's column arithmetic, groups and their memory, placement and newest-column
// layers, and the per-core lines grid model.
#include "MonitorUI/CoreTiles/Tile11CoreTimelineModel.h"
#include "MonitorUI/CoreTiles/Tile11NewestColumn.h"
#include "MonitorUI/CoreTiles/Tile13PerCoreLinesModel.h"
#include "MonitorUI/CoreTiles/CoreTileFixtures.h"
#include "MonitorUI/Theme/HeatRamp.h"
#include "ZidedezUzar/Board/HeatBand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace vorbel {
namespace {

using namespace test_support;
using Model = Tile11CoreTimelineModel;
using Group = Tile11CoreGroup;

// Only the newest `count` seconds, at the end of the series, hold `value`; the older ones are
// unknown rather than zero. `count` must not exceed `total`, or the loop would start at a negative
// index.
CoreSeconds lastSeconds(int count, double value = 0.5, int total = 300) {
  CoreSeconds out(total, std::nullopt);
  for (int i = total - count; i < total; ++i) out[i] = value;
  return out;
}

// Drops the means, so a check can look at placement alone. Indices run from the oldest column to
// the newest, which is 59 at any phase.
std::vector<int> columnIndices(const CoreSeconds& values, int phase) {
  std::vector<int> out;
  for (const auto& [column, mean] : Model::columns(values, phase)) out.push_back(column);
  return out;
}

// Gives the same seconds to every core and a fixed phase in place of one read from a clock, so a
// result depends on the arguments alone.
Model modelOf(const std::vector<Group>& groups, int phase, const CoreSeconds& values) {
  return Model::make(groups, [phase] { return phase; }, [&](std::int64_t) { return values; });
}

// A column covers five seconds, and the phase tells how far the newest one has got: at phase p it
// holds p + 1 seconds. At phase 4, 300 seconds fill columns 0 to 59 exactly. At phase 0 the newest
// holds one second, the 295 before it fill columns 0 to 58, and the four left over go to a partial
// column at -1, hence 61.
TEST(CoreTimelineModel, ColumnsAlignToThePhase) {
  const CoreSeconds full = lastSeconds(300);
  EXPECT_EQ(Model::columns(full, 4).size(), 60u);
  EXPECT_EQ(Model::columns(full, 4).front().first, 0);
  EXPECT_EQ(Model::columns(full, 0).size(), 61u);
  EXPECT_EQ(Model::columns(full, 0).front().first, -1);
  EXPECT_EQ(Model::columns(full, 0).back().first, 59);
  EXPECT_TRUE(Model::columns({}, 2).empty());
  // Values only in the last 12 seconds: three columns at phases 1 to 4, four at phase 0.
  for (int phase = 1; phase <= 4; ++phase) EXPECT_EQ(columnIndices(lastSeconds(12), phase), (std::vector<int>{57, 58, 59})) << phase;
  // Counted back from the newest second, twelve split into 1, 5, 5 and 1 at phase 0. From phase 1
  // on, the newest column takes at least two, and the remaining ten or fewer fit in two columns.
  EXPECT_EQ(columnIndices(lastSeconds(12), 0), (std::vector<int>{56, 57, 58, 59}));
  // Missing and non-finite seconds are left out of a column's mean.
  CoreSeconds mixed = lastSeconds(5, 0.2, 5);
  mixed[1] = std::nullopt;
  mixed[2] = std::numeric_limits<double>::infinity();
  mixed[3] = 0.8;
  // The mean divides by the three usable seconds, not by five. The comparison is exact, so the
  // expected sum is written in the order of the seconds: another order of addition could round
  // differently.
  EXPECT_EQ(Model::columns(mixed, 4), (std::vector<std::pair<int, double>>{{59, (0.2 + 0.8 + 0.2) / 3}}));
}

// The before value is the mean of the newest column without its newest second, so it covers as
// many seconds as the phase says. At phase 2 these are 0.3 and 0.4, giving 0.35; at phase 0 there
// are none, and so no value.
TEST(CoreTimelineModel, BeforeValueOfTheNewestColumn) {
  CoreSeconds values{0.1, 0.2, 0.3, 0.4, 0.9};
  EXPECT_EQ(Model::partialMean(values, 0), std::nullopt);
  EXPECT_NEAR(*Model::partialMean(values, 2), 0.35, 1e-12);
  values.back() = std::nullopt;
  // The newest second is left out anyway, so losing it changes nothing: the four before it still
  // average 0.25.
  EXPECT_NEAR(*Model::partialMean(values, 4), 0.25, 1e-12);
  // The series may be shorter than the phase asks for; with nothing before its one second there is
  // no mean.
  EXPECT_EQ(Model::partialMean({0.5}, 4), std::nullopt);
}

// Rows are 7 apart, a label band is 21 tall and groups stand 8 apart. The first group ends at 21 +
// 4 * 7 = 49, so the second label starts at 57, and the total is 57 + 21 + 6 * 7 = 120.
TEST(CoreTimelineModel, GroupsBandsAndHeight) {
  const std::vector<Group> groups{{CoreType::performanceCore, {0, 1, 2, 3}}, {CoreType::efficiencyCore, {4, 5, 6, 7, 8, 9}}};
  const Model model = modelOf(groups, 4, {});
  ASSERT_EQ(model.labels.size(), 2u);
  EXPECT_EQ(model.labels[0], (Model::Label{"Performance cores", 0}));
  EXPECT_EQ(model.labels[1], (Model::Label{"Efficiency cores", 57}));
  EXPECT_EQ(model.labelTops, (std::vector<double>{0, 57}));
  EXPECT_EQ(model.height, 120);
  EXPECT_EQ(model.rowCount, 10);
  EXPECT_TRUE(model.cells.empty());
  // A row without data still has its entry here, so the index in `newest` stays the row's number
  // even when no cell is made.
  EXPECT_EQ(model.newest.size(), 10u);

  // Cores of the general type get an empty label and no band, so the height is that of the rows
  // alone: 3 * 7 = 21.
  const Model general = modelOf({{CoreType::general, {0, 1, 2}}}, 4, {});
  EXPECT_EQ(general.labels[0].text, "");
  EXPECT_TRUE(general.labelTops.empty());
  EXPECT_EQ(general.height, 21);
  EXPECT_EQ(modelOf({}, 4, {}).height, 0);
}

// Columns are 7 apart, so column 59 starts at 59 * 7 = 413 once it is full. Each second still to
// come moves it right by a fifth of that: at phase 0 four are missing, and 413 + 4 * 1.4 = 418.6.
TEST(CoreTimelineModel, CellsOfTheNewestColumn) {
  const std::vector<Group> one{{CoreType::general, {0}}};
  // Phase 4: the newest column at x 413; phase 0 at 418.6 with no before.
  const Model atFour = modelOf(one, 4, lastSeconds(300));
  ASSERT_TRUE(atFour.newest[0].now);
  EXPECT_NEAR(atFour.newest[0].now->rect.minX(), 413, 1e-9);
  // The newest column is kept apart from the finished ones, which leaves 59 of the 60.
  EXPECT_EQ(atFour.finished.size(), 59u);
  const Model atZero = modelOf(one, 0, lastSeconds(300));
  EXPECT_NEAR(atZero.newest[0].now->rect.minX(), 418.6, 1e-9);
  EXPECT_FALSE(atZero.newest[0].before);

  // Only the newest second: one cell, in column 59, and no before.
  const Model single = modelOf(one, 2, lastSeconds(1, 1.4));
  // A load above 1 is capped in both height and colour: 1.4 draws as a full cell, 6 tall at step
  // 100.
  ASSERT_EQ(single.cells.size(), 1u);
  EXPECT_EQ(single.cells[0].rect.size.height, 6);
  EXPECT_EQ(single.cells[0].colorStep, 100);
  EXPECT_FALSE(single.newest[0].before);

  // Newest second missing, earlier seconds of the column present: now equals before.
  CoreSeconds gap = lastSeconds(3, 0.6);
  gap.back() = std::nullopt;
  const Model held = modelOf(one, 3, gap);
  EXPECT_EQ(held.newest[0].now, held.newest[0].before);

  // Load 0: height 2 and step 0.
  const Model idle = modelOf(one, 4, lastSeconds(5, 0));
  EXPECT_EQ(idle.cells[0].rect.size.height, 2);
  EXPECT_EQ(idle.cells[0].colorStep, 0);
  // Cells stand on a common base at 6 within their row and grow upwards, so the lowest one, 2
  // tall, starts at 4.
  EXPECT_EQ(idle.cells[0].rect.minY(), 4);
}

// Both callbacks write to one list, which checks their order against each other and not just their
// counts. One phase serves all rows; asking again for a later core could cross a second and put
// its columns out of line with the rows above.
TEST(CoreTimelineModel, PhaseAskedOnceAfterTheFirstCore) {
  std::vector<std::string> calls;
  Model::make({{CoreType::general, {5, 6}}}, [&] { calls.push_back("phase"); return 9; },
              [&](std::int64_t core) { calls.push_back(std::to_string(core)); return CoreSeconds{}; });
  EXPECT_EQ(calls, (std::vector<std::string>{"5", "phase", "6"}));
}

// The phase counts whole seconds modulo five. After 7.9 seconds, seven have passed, which gives 2;
// a second before the reference wraps round to 4 instead of going negative. Without a time the
// newest column counts as full.
TEST(CoreTimelineModel, PhaseFollowsTheClock) {
  const WallTime reference{std::chrono::milliseconds(978307200000)};
  EXPECT_EQ(CoreTimelineSeconds::phase(std::nullopt), 4);
  EXPECT_EQ(CoreTimelineSeconds::phase(reference), 0);
  EXPECT_EQ(CoreTimelineSeconds::phase(reference + std::chrono::milliseconds(7900)), 2);
  EXPECT_EQ(CoreTimelineSeconds::phase(reference - std::chrono::seconds(1)), 4);
}

TEST(CoreGroupMemory, KeepsTheSameMachinesRowsAcrossAnEmptySample) {
  // The input is out of order and names core 3 twice. Grouping puts performance cores first, sorts
  // the numbers and keeps one row for a repeated core.
  const std::vector<Group> fresh = Group::groups(
      joined(cores(CoreType::efficiencyCore, 9, {0.1}), {{3, CoreType::performanceCore, 0.4, {}}, {1, CoreType::performanceCore, 0.2, {}}, {3, CoreType::performanceCore, 0.9, {}}}));
  EXPECT_EQ(fresh, (std::vector<Group>{{CoreType::performanceCore, {1, 3}}, {CoreType::efficiencyCore, {9}}}));

  Group::Memory memory;
  memory = memory.remember({"mac", fresh});
  memory = memory.remember({"mac", {}});  // a sample without cores leaves the memory
  EXPECT_EQ(memory, (Group::Memory{"mac", fresh}));
  EXPECT_EQ(Group::shown({}, "mac", memory), fresh);
  // Remembered rows are shown only for the machine they came from, so another machine, or none,
  // never takes over these.
  EXPECT_TRUE(Group::shown({}, "other", memory).empty());
  EXPECT_TRUE(Group::shown({}, std::nullopt, memory).empty());
  EXPECT_EQ(Group::shown({}, std::nullopt, Group::Memory{}), std::vector<Group>{});
}

// Only the rows are scaled; label bands keep their 21. A band counts once y has reached its end,
// so 20 gives 0 and 21 gives 21. At y 120 both bands lie above, and the other 78 shrink by 0.6: 42
// + 46.8 = 88.8.
TEST(CoreTimelinePlacement, LabelBandsKeepTheirHeight) {
  const Tile11Placement place{10, 2, 0.6, {0, 57}};
  EXPECT_EQ(place.bands(20), 0);
  EXPECT_EQ(place.bands(21), 21);
  EXPECT_EQ(place.bands(120), 42);
  EXPECT_NEAR(place.placedY(120), 42 + 0.6 * 78, 1e-9);
  // Across, the position is scaled and then shifted: 10 + 2 * 413 = 836. Down, y 25 lies 4 below
  // the first band, giving 21 + 2.4.
  const Rect placed = place.place(Rect{{413, 25}, {6, 2}});
  EXPECT_EQ(placed.minX(), 10 + 826);
  EXPECT_EQ(placed.size.width, 12);
  EXPECT_NEAR(placed.minY(), 21 + 0.6 * 4, 1e-9);
  EXPECT_NEAR(placed.size.height, 1.2, 1e-9);
}

// One load in every row: drawn at any scale, each cell lies on whole pixel rows, all are equally
// tall, rows follow each other at pitches at most a pixel apart, a pixel always stays between
// them, and the newest column's layers sit where the canvas draws its cells.
TEST(CoreTimelinePlacement, EqualRowsAreEquallyTallOnThePixelGrid) {
  struct Case {
    int rows;
    double rowScale, load;
  };
  const Case cases[] = {{6, 0.6, 1.0}, {6, 0.6, 0.4}, {12, 0.7, 0.5}, {18, 1.0, 0.4}, {18, 1.25, 1.0}, {64, 0.85, 0.0}};
  for (const Case& c : cases) {
    std::vector<std::int64_t> cores(static_cast<std::size_t>(c.rows));
    std::iota(cores.begin(), cores.end(), 0);
    // Five seconds at phase 4 make just the newest column, one cell a row, so `cells[i]` and
    // `looks[i]` below belong to the same row.
    const Model model = modelOf({{CoreType::performanceCore, cores}}, 4, lastSeconds(5, c.load));
    ASSERT_EQ(model.cells.size(), cores.size());
    for (double scale : {1.0, 1.5, 2.0}) {
      SCOPED_TRACE(::testing::Message() << c.rows << " rows, row scale " << c.rowScale << ", load " << c.load << ", scale " << scale);
      const Tile11Placement place{0, 1, c.rowScale, model.labelTops};
      const auto looks = Tile11NewestColumn{model.newest, place, std::nullopt}.looks(scale);
      std::vector<double> tops, bottoms;  // in pixels
      for (std::size_t i = 0; i < model.cells.size(); ++i) {
        const Rect cell = place.placeCell(model.cells[i].rect, scale);
        EXPECT_EQ(looks[i].first->frame, cell);
        tops.push_back(cell.minY() * scale);
        bottoms.push_back(cell.maxY() * scale);
        EXPECT_NEAR(tops.back(), std::round(tops.back()), 1e-9);
        EXPECT_NEAR(bottoms.back(), std::round(bottoms.back()), 1e-9);
        EXPECT_NEAR(bottoms.back() - tops.back(), bottoms.front() - tops.front(), 1e-9) << "row " << i;
      }
      std::vector<double> pitches;
      // Pitches are taken between bottoms, the edge the cells stand on. Six rows at row scale 0.6
      // and scale 1 are 4.2 pixels apart, so whole-pixel pitches have to mix 4 and 5.
      for (std::size_t i = 1; i < bottoms.size(); ++i) {
        pitches.push_back(bottoms[i] - bottoms[i - 1]);
        EXPECT_GE(tops[i] - bottoms[i - 1], 1 - 1e-9) << "row " << i;
      }
      const auto [least, most] = std::minmax_element(pitches.begin(), pitches.end());
      EXPECT_LE(*most - *least, 1 + 1e-9);
      // Rounding must not add up from row to row: in that example the five pitches should span
      // about 21 pixels.
      EXPECT_NEAR(bottoms.back() - bottoms.front(), std::round((c.rows - 1) * Model::rowPitch * c.rowScale * scale), 1)
          << "the rows span what they span unsnapped";
    }
  }
}

// The equal addresses show that the palette is built once and shared. Its index is a cell's
// `colorStep`, from 0 to 100.
TEST(CoreTimelineModel, PaletteFollowsTheHeatRamp) {
  const auto& palette = Model::heatPalette();
  EXPECT_EQ(&palette, &Model::heatPalette());
  EXPECT_EQ(palette[0], heatRamp(0));
  EXPECT_EQ(palette[100], heatRamp(1));
}

using Look = Tile11NewestColumnView::Look;

// A cell of the newest column at phase 4, standing on the same base at 6 as the model's cells.
Look look(double height, double heat) { return {Rect{{413, 6 - height}, {6, height}}, heatRamp(heat)}; }

// A pair holds the look now and the look before. Easing needs both: without a before the row shows
// its state at once, and without a now its layer is hidden, even if a before is given.
TEST(CoreTimelineNewestColumn, EasesOnlyForANewSample) {
  Tile11NewestColumnView view;
  const std::vector<Tile11NewestColumnView::LookPair> looks{{look(4, 0.5), look(3, 0.3)}, {look(2, 0), std::nullopt},
                                                            {std::nullopt, look(3, 0.3)}};
  view.apply(looks, heardAt(1), 0.4);
  ASSERT_EQ(view.rows().size(), 3u);
  // The layer's own frame is the final one from the start; the easing only plays over it.
  EXPECT_EQ(view.rows()[0]->frame(), looks[0].first->frame);
  EXPECT_TRUE(view.rows()[0]->hasAnimations());
  EXPECT_FALSE(view.rows()[1]->hasAnimations());  // a column just opened shows its state at once
  EXPECT_TRUE(view.rows()[2]->model().hidden);

  // The same sample again (a resize): frames move, no easing starts.
  view.rows()[0]->removeAnimation("ease");
  std::vector<Tile11NewestColumnView::LookPair> moved = looks;
  moved[0].first->frame.origin.x = 500;
  view.apply(moved, heardAt(1), 0.4);
  EXPECT_EQ(view.rows()[0]->frame().minX(), 500);
  // The first easing was removed above, so an animation found here could only have been started by
  // this second call.
  EXPECT_FALSE(view.rows()[0]->hasAnimations());

  // Fewer rows: the surplus layers go from the end.
  view.apply({looks[0]}, heardAt(2), -1);
  EXPECT_EQ(view.rows().size(), 1u);
  EXPECT_EQ(view.easedFor(), heardAt(2));
}

using Lines = Tile13PerCoreLinesModel;

// Six cells fit in a row, 88 apart across and 62 down, each 54 tall. The first group ends at 21 +
// 54 = 75, the next label follows 10 further on at 85, and its cells run from 106 to 160. Cell
// numbers count on across groups: core 0 is cell 5.
TEST(PerCoreLinesModel, LayoutOfGroupsAndRows) {
  const Lines layout({{CoreType::performanceCore, {10, 11, 12, 13}}, {CoreType::efficiencyCore, {0, 1, 2, 3, 4, 5}}});
  EXPECT_EQ(layout.labels, (std::vector<Lines::GroupLabel>{{"Performance cores", 0}, {"Efficiency cores", 85}}));
  ASSERT_EQ(layout.placed.size(), 10u);
  EXPECT_EQ(layout.placed[3], (Lines::Placed{{4, 13}, {264, 21}}));
  EXPECT_EQ(layout.placed[4], (Lines::Placed{{5, 0}, {0, 106}}));
  EXPECT_EQ(layout.height, 160);

  std::vector<std::int64_t> twelve(12);
  std::iota(twelve.begin(), twelve.end(), 0);
  const Lines rows({{CoreType::general, twelve}});
  EXPECT_EQ(rows.labels[0].text, "");
  // Unlike in the timeline, a group with an empty label still keeps the 21 above its cells.
  EXPECT_EQ(rows.placed[5].origin.y, 21);
  EXPECT_EQ(rows.placed[6].origin, (Point{0, 83}));
  EXPECT_EQ(Lines({}).height, 0);
}

// The load is that of the newest second only, while the heat falls back to the last known one, so
// a gap keeps its colour. NaN counts as unknown, and a load above 1 is passed on uncapped.
TEST(PerCoreLinesModel, ReadingsKeepTheLastKnownHeat) {
  struct Case {
    CoreSeconds values;
    std::optional<double> load;
    std::optional<double> heatOf;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Case> cases{
      {{}, std::nullopt, std::nullopt},
      {{0.2, 0.95, std::nullopt}, std::nullopt, 0.95},
      {{0.2, 1.2}, 1.2, 1.2},
      {{std::nullopt, nan}, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const Lines::Reading reading(c.values);
    EXPECT_EQ(reading.load, c.load);
    EXPECT_EQ(reading.heat, c.heatOf ? std::optional(heatOfLoad(*c.heatOf)) : std::nullopt);
  }
  EXPECT_EQ(Lines::Reading(CoreSeconds{0.95}).stateSymbol(), "exclamationmark.octagon.fill");
  EXPECT_EQ(Lines::Reading(CoreSeconds{0.75}).stateSymbol(), "exclamationmark.triangle.fill");
  EXPECT_EQ(Lines::Reading(CoreSeconds{0.3}).stateSymbol(), std::nullopt);
}

// The second argument stretches the chart across: its width of 68 becomes 102 at 1.5. A lone value
// sits at the right edge, two span the full width, and sixty begin one step left of the chart.
TEST(PerCoreLinesModel, GraphPointsSpanTheChart) {
  EXPECT_TRUE(Lines::Graph({}, 1).line.isEmpty());
  EXPECT_EQ(Lines::Graph({0.5}, 1).line.boundingRect().minX(), 68);
  const Rect two = Lines::Graph({0, 1.2}, 1.5).line.boundingRect();
  EXPECT_EQ(two.minX(), 0);
  EXPECT_EQ(two.maxX(), 102);
  EXPECT_EQ(two.minY(), 2);
  EXPECT_EQ(two.maxY(), 24);
  CoreSeconds sixty(60, 0.5);
  EXPECT_NEAR(Lines::Graph(sixty, 1).line.boundingRect().minX(), -Lines::secondStep, 1e-9);
  EXPECT_TRUE(Lines::Graph(CoreSeconds(60, std::nullopt), 1).line.isEmpty());
}

}  // namespace
}  // namespace vorbel
