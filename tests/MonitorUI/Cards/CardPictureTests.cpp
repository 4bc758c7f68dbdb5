// Pictures of the compact, tiny and full machine cards on the mock machine and its mock history,
// in the dark and the light scheme, kept as test artifacts.
#include "MockSource/MockHistory.h"
#include "MonitorUI/CardModel/MachineCardModel.h"
#include "MonitorUI/Cards/MachineCard.h"
#include "MonitorUI/Cards/MachineCardCompact.h"
#include "MonitorUI/Cards/MachineCardRow.h"
#include "MonitorUI/Cards/MachineCardTiny.h"
#include "MonitorUI/MachineFixtures.h"
#include "MonitorUI/PictureSheet.h"
#include "MonitorUI/Theme/Theme.h"
#include "Platform/ViewKit/Shape.h"

#include <gtest/gtest.h>

namespace vorbel {
namespace {

using namespace test_support;

// Built at the first call and kept until the program ends, so the tests share one history and the
// references into it stay valid.
const MockHistory& mock() {
  static const MockHistory history(MockHistory::standardSeed);
  return history;
}

// The current time is heardAt(0), so that no silence has built up and the machine shows as live.
MachineCardModel mockCard() {
  return MachineCardModel::make(mock().entry, mock().store.get(), heardAt(0), LastSeenFormat{});
}

MachineCardModel offlineCard() {
  // A copy, because the mock is shared: changing the entry itself would turn the live cards
  // offline as well. Its snapshot stays in place, and there is no history to draw from.
  MachineEntry entry = mock().entry;
  entry.status = MachineStatus::offline;
  entry.info.name = "Studio";
  return MachineCardModel::make(entry, nullptr, heardAt(0), LastSeenFormat{});
}

// The order matters: the padding lies inside the fixed frame, so a width of 364 is the outer width
// of the card, and the background and border then cover the whole frame. Without a height the
// content decides it.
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
  // The sheet is built through a function of the scheme, because onCard needs the colours of the
  // scheme it draws for.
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
  // The check is only that a picture was made; its content is not compared with anything, so a
  // change in looks does not fail the test.
  QImage image = writePicture(sheet, "monitorui-cards-compact-tiny.png");
  ASSERT_FALSE(image.isNull());
}

// Takes the model by value and moves it into the card, so a caller can pass the same live model
// for the closed and the open card.
MachineCard fullCard(MachineCardModel model, bool expanded) {
  MachineCard card{std::move(model)};
  card.isExpanded = expanded;
  // Given to each card, the offline one included, although that card's model was made without a
  // history.
  card.history = mock().store;
  // The handlers are set but do nothing, since no one clicks in a picture.
  card.onToggleExpanded = [] {};
  card.onOpenDetail = [] {};
  card.onWake = [] {};
  return card;
}

TEST(CardPictures, FullCards) {
  const MachineCardModel live = mockCard();
  // The scheme is left unnamed because these cards are not wrapped in onCard and bring their own
  // background.
  View sheet = schemesSideBySide([&](ColorScheme) {
    // The dropdown's card width.
    return VStack(HorizontalAlignment::leading, 16,
                  {View(fullCard(live, false)), View(fullCard(offlineCard(), false)), View(fullCard(live, true))})
        .frame(FixedFrame{.width = 376});
  });
  ASSERT_FALSE(writePicture(sheet, "monitorui-cards-full.png").isNull());
}

TEST(CardPictures, PanelRows) {
  const MachineCardModel live = mockCard();
  FloatingPanelLayout general = definition(FloatingPanelBuiltIn::general);
  // Starts from the built-in heat layout and changes only its shape, so the column is shown with
  // that layout's own readings.
  FloatingPanelLayout column = definition(FloatingPanelBuiltIn::heat);
  column.shape = FloatingPanelShape::column;
  FloatingPanelLayout ai = definition(FloatingPanelBuiltIn::localAI);
  ai.size = FloatingPanelSize(80);
  // A copy of the general layout, so the first two rows keep the original labels and size.
  FloatingPanelLayout icons = general;
  icons.labels = LabelMode::icons;
  icons.size = FloatingPanelSize(150);
  View sheet = schemesSideBySide([&](ColorScheme) {
    // Only the first row has a warning and a handler. The second shows the same layout for an
    // offline machine, and the others vary size, labels and shape on the live one.
    return VStack(HorizontalAlignment::leading, 12,
                  {View(MachineCardRow{live, general, FloatingPanelWarning::heat, {}, [] {}}),
                   View(MachineCardRow{offlineCard(), general, std::nullopt, {}, {}}),
                   View(MachineCardRow{live, ai, std::nullopt, {}, {}}), View(MachineCardRow{live, icons, std::nullopt, {}, {}}),
                   View(MachineCardRow{live, column, std::nullopt, {}, {}})});
  });
  ASSERT_FALSE(writePicture(sheet, "monitorui-cards-rows.png").isNull());
}

}  // namespace
}  // namespace vorbel
