/*
 * Checks the arrangement of detail tiles: their order, width and visibility, the saved JSON form
 * and the packing into rows. A layout is one ordered list of entries, and hiding a tile keeps its
 * entry, place and width. Reading saved data repairs what it can and appends the missing tiles, so
 * a damaged value still gives a complete list. Rows are derived from the visible entries, with two
 * neighbouring half tiles sharing a row. Menu moves also go by the visible entries, while moves by
 * index count the hidden ones.
 */
#include <gtest/gtest.h>

#include "Platform/Base/Json.h"
#include "ZidedezUzar/Layouts/DetailLayout.h"

namespace vorbel {
namespace {

using nlohmann::json;
using ID = DetailTileID;
using W = DetailTileWidth;

std::vector<ID> order(const DetailLayout& layout) {
  std::vector<ID> ids;
  for (const auto& entry : layout.entries) ids.push_back(entry.id);
  return ids;
}

std::vector<ID> firstThree(const DetailLayout& layout) {
  const auto ids = order(layout);
  // Needs at least three entries, or the end iterator would run past the list. The layouts tested
  // here hold all 13.
  return {ids.begin(), ids.begin() + 3};
}

DetailLayout read(const json& saved) { return DetailLayout::fromSaved(&saved); }

// Every tile that can be halved is half.
DetailLayout halvedWherePossible() {
  DetailLayout layout = DetailLayout::standard();
  // The result is ignored on purpose: tiles that allow just the full width refuse and stay full.
  for (ID id : allCases<ID>()) layout.setWidth(W::half, id);
  return layout;
}

DetailLayoutEntry entry(ID id, W width = W::full, bool hidden = false) { return {id, width, hidden}; }

TEST(DetailLayoutTest, StandardHoldsEveryTileFullAndShown) {
  const DetailLayout layout = DetailLayout::standard();
  ASSERT_EQ(layout.entries.size(), 13u);
  const auto defaultOrder = detailTileDefaultOrder();
  EXPECT_EQ(order(layout), std::vector<ID>(defaultOrder.begin(), defaultOrder.end()));
  for (const auto& e : layout.entries) EXPECT_EQ(e, entry(e.id));
  EXPECT_EQ(allowedWidths(ID::cpuTempRibbon), std::vector<W>{W::full});
  EXPECT_EQ(allowedWidths(ID::network), (std::vector<W>{W::half, W::full}));
}

TEST(DetailLayoutTest, SavedFormRoundTrips) {
  DetailLayout layout = halvedWherePossible();
  // Hiding leaves the half width in place, so the saved entry carries both. The move then sends
  // cpuLoad from the front to the end, which puts gpuLoad at index 0.
  layout.hide(ID::gpuLoad);
  layout.move(0, 12);
  EXPECT_EQ(layout.saved()[0], json({{"id", "gpuLoad"}, {"width", "half"}, {"hidden", true}}));
  EXPECT_EQ(read(layout.saved()), layout);
}

TEST(DetailLayoutTest, ReadsDamagedValuesLeniently) {
  // A saved value that is not an array, an empty array and no saved value at all each lead to the
  // standard layout.
  EXPECT_EQ(read(json::object()), DetailLayout::standard());
  EXPECT_EQ(read("cpuLoad"), DetailLayout::standard());
  EXPECT_EQ(read(json::array()), DetailLayout::standard());
  EXPECT_EQ(DetailLayout::fromSaved(nullptr), DetailLayout::standard());

  // A full-only tile cannot be half; the rest are appended in default order.
  const DetailLayout one = read(json::array({{{"id", "coreLoadAll"}, {"width", "half"}, {"hidden", true}}}));
  ASSERT_EQ(one.entries.size(), 13u);
  EXPECT_EQ(one.entries[0], entry(ID::coreLoadAll, W::full, true));
  EXPECT_EQ(one.entries[1], entry(ID::cpuLoad));
  EXPECT_EQ(one.entries[12], entry(ID::sleepHolds));

  // The first four elements name no known tile and are skipped; IDs are case-sensitive. A known
  // tile survives bad fields, which fall back to full width and shown. That is why "HALF" and
  // "yes" have no effect, and the number 1 does not count as true for hidden.
  const json elements = json::array({
      5,
      {{"width", "half"}},
      {{"id", 3}},
      {{"id", "CPULoad"}},
      {{"id", "network"}, {"width", "HALF"}, {"hidden", "yes"}},
      {{"id", "network"}, {"width", "half"}},  // a repeat: the first wins
      {{"id", "memoryUsed"}, {"width", "half"}, {"hidden", 1}},
  });
  const DetailLayout mixed = read(elements);
  ASSERT_EQ(mixed.entries.size(), 13u);
  EXPECT_EQ(mixed.entries[0], entry(ID::network));
  EXPECT_EQ(mixed.entries[1], entry(ID::memoryUsed, W::half));
  // After the two tiles that were read, the missing ones follow in default order, starting with
  // cpuLoad.
  EXPECT_EQ(mixed.entries[2], entry(ID::cpuLoad));
}

TEST(DetailLayoutTest, PacksAdjacentHalfTilesIntoPairs) {
  DetailLayout layout = halvedWherePossible();
  // Pairing runs from front to back. The last five tiles are all half and give two pairs, with
  // sleepHolds left over; it gets a row of its own but keeps its half width.
  const std::vector<DetailRow> expected = {
      DetailRow::pair(entry(ID::cpuLoad, W::half), entry(ID::gpuLoad, W::half)),
      DetailRow::full(entry(ID::coreLoadAll)),
      DetailRow::full(entry(ID::coreLoadEach)),
      DetailRow::full(entry(ID::cpuSlowdowns)),
      DetailRow::full(entry(ID::gpuSlowdowns)),
      DetailRow::full(entry(ID::cpuTempRibbon)),
      DetailRow::full(entry(ID::cpuTempVsYesterday)),
      DetailRow::pair(entry(ID::memoryPressure, W::half), entry(ID::memoryUsed, W::half)),
      DetailRow::pair(entry(ID::network, W::half), entry(ID::chipPower, W::half)),
      DetailRow::full(entry(ID::sleepHolds, W::half)),
  };
  EXPECT_EQ(layout.rows(), expected);

  // With gpuLoad hidden, the next visible tile after cpuLoad is the full coreLoadAll. Half tiles
  // further down are not pulled up to fill the gap.
  layout.hide(ID::gpuLoad);
  const auto rows = layout.rows();
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[0], DetailRow::full(entry(ID::cpuLoad, W::half)));
  EXPECT_EQ(rows[1], DetailRow::full(entry(ID::coreLoadAll)));

  for (ID id : allCases<ID>()) layout.hide(id);
  EXPECT_TRUE(layout.rows().empty());
}

TEST(DetailLayoutTest, SetWidthRefusesWidthsATileDoesNotAllow) {
  DetailLayout layout = DetailLayout::standard();
  EXPECT_FALSE(layout.setWidth(W::half, ID::cpuTempRibbon));
  EXPECT_EQ(layout.entry(ID::cpuTempRibbon)->width, W::full);
  EXPECT_TRUE(layout.setWidth(W::half, ID::network));
  EXPECT_EQ(layout.entry(ID::network)->width, W::half);

  // A default-constructed layout has no entries, unlike the standard one. Even an allowed width is
  // refused when the tile is not in the list.
  DetailLayout missing;
  EXPECT_FALSE(missing.setWidth(W::full, ID::network));
  EXPECT_EQ(missing.entry(ID::network), std::nullopt);
}

TEST(DetailLayoutTest, MovesByIndexAndOntoAnotherTile) {
  DetailLayout layout = DetailLayout::standard();
  // The last index is 12, so 13 is out of range. Such moves leave the layout alone instead of
  // being clamped to the nearest end.
  layout.move(0, 13);
  EXPECT_EQ(layout, DetailLayout::standard());
  layout.move(-1, 0);
  EXPECT_EQ(layout, DetailLayout::standard());
  layout.move(0, 12);
  EXPECT_EQ(layout.entries.back().id, ID::cpuLoad);

  // Dragged down it lands after the target, dragged up before it.
  layout = DetailLayout::standard();
  // cpuLoad goes from index 0 to the target's index 2, and the two tiles in between shift up.
  // Moving it onto gpuLoad, now at index 0, restores the standard order.
  layout.move(ID::cpuLoad, ID::coreLoadAll);
  EXPECT_EQ(firstThree(layout), (std::vector<ID>{ID::gpuLoad, ID::coreLoadAll, ID::cpuLoad}));
  layout.move(ID::cpuLoad, ID::gpuLoad);
  EXPECT_EQ(layout, DetailLayout::standard());
  layout.move(ID::cpuLoad, ID::cpuLoad);
  EXPECT_EQ(layout, DetailLayout::standard());
}

TEST(DetailLayoutTest, MenuMovesSkipHiddenTiles) {
  DetailLayout layout = DetailLayout::standard();
  layout.hide(ID::gpuLoad);
  // The nearest visible tile above is cpuLoad at index 0, and the two swap places. The hidden
  // gpuLoad keeps index 1, so a single menu step always changes what is seen.
  layout.moveUp(ID::coreLoadAll);
  EXPECT_EQ(firstThree(layout), (std::vector<ID>{ID::coreLoadAll, ID::gpuLoad, ID::cpuLoad}));
  EXPECT_FALSE(layout.canMoveUp(ID::coreLoadAll));
  EXPECT_TRUE(layout.canMoveDown(ID::coreLoadAll));
  EXPECT_FALSE(layout.canMoveUp(ID::gpuLoad));  // hidden

  const DetailLayout before = layout;
  layout.moveUp(ID::coreLoadAll);  // first visible: nothing
  layout.moveDown(ID::gpuLoad);    // hidden: nothing
  EXPECT_EQ(layout, before);

  layout.hide(ID::sleepHolds);
  // chipPower sits at index 11 with just the hidden sleepHolds below, so it counts as the last
  // visible tile and the move does nothing.
  EXPECT_FALSE(layout.canMoveDown(ID::chipPower));
  layout.moveDown(ID::chipPower);
  EXPECT_EQ(layout.entries[11].id, ID::chipPower);

  layout.show(ID::gpuLoad);
  // Shown again at index 1, gpuLoad has the visible coreLoadAll above it and can move up.
  EXPECT_TRUE(layout.canMoveUp(ID::gpuLoad));
  layout.reset();
  EXPECT_EQ(layout, DetailLayout::standard());
}

}  // namespace
}  // namespace vorbel
