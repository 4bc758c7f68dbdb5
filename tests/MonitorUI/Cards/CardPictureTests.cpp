// Pictures of the compact, tiny and full machine cards on the mock machine and its mock history,
// in the dark and the light scheme, kept as test artifacts.
#include "MockSource/MockHistory.h"
#include "MonitorUI/CardModel/MachineCardModel.h"
#include "MonitorUI/Cards/MachineCardCompact.h"
#include "MonitorUI/Cards/MachineCardTiny.h"
#include "MonitorUI/MachineFixtures.h"
#include "MonitorUI/PictureSheet.h"
#include "MonitorUI/Theme/Theme.h"
#include "Platform/ViewKit/Shape.h"

#include <gtest/gtest.h>

namespace vorbel {
namespace {

using namespace test_support;

const MockHistory& mock() {
  static const MockHistory history(MockHistory::standardSeed);
  return history;
}

MachineCardModel mockCard() {
  return MachineCardModel::make(mock().entry, mock().store.get(), heardAt(0), LastSeenFormat{});
}

MachineCardModel offlineCard() {
  MachineEntry entry = mock().entry;
  entry.status = MachineStatus::offline;
  entry.info.name = "Studio";
  return MachineCardModel::make(entry, nullptr, heardAt(0), LastSeenFormat{});
}

View onCard(View content, ColorScheme s, double width, std::optional<double> height = std::nullopt) {
  const Theme::Colors& c = Theme::colors(s);
  return content.padding(Theme::Spacing::widgetPadding)
      .frame(FixedFrame{.width = width, .height = height})
      .background(ShapeStyle(c.cardBg), RoundedRectangle(Theme::Radius::card))
      .overlay(RoundedRectangle(Theme::Radius::card).strokeBorder(c.cardBorder, 0.5));
}

TEST(CardPictures, CompactAndTiny) {
  const MachineCardModel live = mockCard();
  const MachineCardModel offline = offlineCard();
  View sheet = schemesSideBySide([&](ColorScheme s) {
    return VStack(HorizontalAlignment::leading, 16,
                  {onCard(MachineCardCompact{live, LabelMode::both}, s, 364),
                   onCard(VStack(0, {View(MachineCardCompact{live, LabelMode::text}), View(MachineCardCompactFooter{live, LabelMode::both})}), s,
                          364),
                   onCard(MachineCardCompact{offline, LabelMode::icons}, s, 364),
                   HStack(VerticalAlignment::top, 16,
                          {onCard(MachineCardTiny{live, LabelMode::both}, s, 170, 170),
                           onCard(MachineCardTiny{offline, LabelMode::both}, s, 170, 170)})});
  });
  QImage image = writePicture(sheet, "monitorui-cards-compact-tiny.png");
  ASSERT_FALSE(image.isNull());
}

}  // namespace
}  // namespace vorbel
