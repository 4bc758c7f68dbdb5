// Dropping a dragged tile on a card: the drag record's states and the move a completed drop
// makes, and the drops that are refused or change nothing.
#include "MonitorUI/DetailWindow/DetailTileDropDelegate.h"

#include <gtest/gtest.h>

namespace vorbel {
namespace {

using ID = DetailTileID;

// Editing is switched on because validateDrop refuses drops without it, as the second test shows.
std::shared_ptr<DetailSelection> editing() {
  auto s = std::make_shared<DetailSelection>(MachineID::thisMac(), true, std::nullopt, nullptr, DetailChartSize::standard,
                                             DetailLayout::standard(), HistoryRange::fiveMinutes);
  s->setIsEditingLayout(true);
  return s;
}

DropInfo textDrop(std::string text) { return DropInfo({{kPlainTextType, std::move(text)}}, {0, 0}); }

std::vector<ID> order(const DetailSelection& s) {
  std::vector<ID> ids;
  for (const auto& e : s.layout().entries) ids.push_back(e.id);
  return ids;
}

TEST(DetailTileDrop, ADragStartsEntersLeavesAndLandsAfterAForwardTarget) {
  auto s = editing();
  const DragSource drag = detailTileDrag(s, ID::cpuLoad);
  ASSERT_EQ(drag.items().size(), 1u);
  EXPECT_EQ(drag.items()[0].data, "cpuLoad");
  drag.started();
  EXPECT_EQ(s->drag(), (DetailLayoutDrag{ID::cpuLoad, std::nullopt}));

  // Both delegates work on the one drag record in `s`, so the order of their enter and exit calls
  // matters.
  DetailTileDropDelegate onCore(s, ID::coreLoadAll), onGPU(s, ID::gpuLoad);
  const DropInfo info = textDrop("cpuLoad");
  EXPECT_TRUE(onCore.validateDrop(info));
  onCore.dropEntered(info);
  EXPECT_EQ(s->drag()->target, ID::coreLoadAll);
  // The next card is entered before the last one is left, so an exit may clear the target only
  // while it is still that card's own.
  onGPU.dropEntered(info);
  onCore.dropExited(info);
  EXPECT_EQ(s->drag()->target, ID::gpuLoad) << "a target that moved on is left alone";
  onGPU.dropExited(info);
  EXPECT_FALSE(s->drag()->target);
  onCore.dropEntered(info);
  EXPECT_EQ(onCore.dropUpdated(info), DropOperation::move);
  EXPECT_TRUE(onCore.performDrop(info));
  EXPECT_FALSE(s->drag());
  // The first tile dropped on the third lands right after it.
  const std::vector<ID> now = order(*s);
  // The order cpuLoad, gpuLoad, coreLoadAll becomes gpuLoad, coreLoadAll, cpuLoad: taking the tile
  // out shifts the other two forward.
  EXPECT_EQ(std::vector<ID>(now.begin(), now.begin() + 3), (std::vector<ID>{ID::gpuLoad, ID::coreLoadAll, ID::cpuLoad}));
}

TEST(DetailTileDrop, RefusedOrIdleDrops) {
  auto s = editing();
  DetailTileDropDelegate onCPU(s, ID::cpuLoad);
  EXPECT_FALSE(onCPU.validateDrop(textDrop("network"))) << "no drag in progress";
  EXPECT_FALSE(onCPU.performDrop(textDrop("network")));

  s->setDrag(DetailLayoutDrag{ID::network, ID::cpuLoad});
  EXPECT_FALSE(onCPU.validateDrop(DropInfo({{"image/png", "x"}}, {0, 0}))) << "no plain text";
  // A true result does not mean that a tile moved: the text names chipPower while the record names
  // network, so the drop is taken and the layout stays.
  EXPECT_TRUE(onCPU.performDrop(textDrop("chipPower")));
  EXPECT_EQ(s->layout(), DetailLayout::standard()) << "text naming another tile changes nothing";

  s->setIsEditingLayout(false);
  // Set again after the drop, so that the refusal below comes from editing being off and not from
  // a missing drag.
  s->setDrag(DetailLayoutDrag{ID::network, ID::cpuLoad});
  EXPECT_FALSE(onCPU.validateDrop(textDrop("network"))) << "not editing";

  // These calls go straight to applyDrop, past validateDrop, so the layout is what shows whether
  // the text was turned down.
  for (const char* text : {"", "notATile", "cpuload"}) {
    DetailTileDropDelegate::applyDrop(*s, ID::network, ID::cpuLoad, std::string(text));
    EXPECT_EQ(s->layout(), DetailLayout::standard()) << text;
  }
  DetailTileDropDelegate::applyDrop(*s, ID::network, ID::cpuLoad, std::nullopt);
  EXPECT_EQ(s->layout(), DetailLayout::standard());
  // Editing is still off and the move is made all the same: that condition is validateDrop's, not
  // this step's. The layout was standard until here, so network comes from further down to index
  // 0.
  DetailTileDropDelegate::applyDrop(*s, ID::network, ID::cpuLoad, std::string("network"));
  EXPECT_EQ(order(*s).front(), ID::network) << "moved backward: right before the target";
}

}  // namespace
}  // namespace vorbel
