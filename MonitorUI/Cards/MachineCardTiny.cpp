/*
 * Builds the smallest card as three blocks in a column: header, CPU temperature and a pair of
 * readings. The header depends on trailing(), whose result also decides how the name behaves when
 * space is short. Each block takes its texts, symbols and accents from the model and its colours
 * from the current scheme, and the labels setting is handed on to every caption and reading below
 * the header.
 */
#include "MonitorUI/Cards/MachineCardTiny.h"

#include "MonitorUI/Cards/CardPieces.h"
#include "MonitorUI/Cards/MachineCardCompact.h"
#include "MonitorUI/Controls/ProportionalColumns.h"
#include "MonitorUI/Controls/ValueText.h"
#include "MonitorUI/Theme/StateMark.h"
#include "MonitorUI/Theme/Theme.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "MonitorUI/Widgets/WidgetAsOfBadge.h"
#include "Platform/ViewKit/Text.h"
#include "ZidedezUzar/Snapshot/StatName.h"

namespace vorbel {
namespace {

namespace Tokens = Theme::CompactCard;
const CardLabelMetrics kCaption{Tokens::iconSize, Theme::Size::labelCompact, Tokens::itemGap, Tokens::labelHeight};
const CardMetrics kDot{Tokens::dotSize, Tokens::dotHalo, false, Tokens::iconSize};

// The as-of caption before the status word (the compact card has them the other way round).
std::optional<View> trailing(const MachineCardModel& m, ColorScheme scheme) {
  // An as-of caption wins over the pill, so a card with both shows the caption alone. Without a
  // caption, a pill whose style has no word also counts as nothing, and the caller then gives the
  // name the whole line.
  const Theme::Colors& c = Theme::colors(scheme);
  if (m.asOfText) return View(WidgetAsOfBadge{*m.asOfText});
  if (!m.pill) return std::nullopt;
  StateStyle pill = m.pill->style(scheme);
  if (!pill.word) return std::nullopt;
  std::optional<Color> color;
  // A state word on a card that isn't live is drawn in the secondary text colour in place of its
  // own.
  if (m.presence != MachineCardModel::Presence::live) color = c.text2;
  return View(StateMark{pill, pill.word, Theme::Size::label, false, Theme::Spacing::pillHeight, Theme::Spacing::pillPaddingX, color, true});
}

}  // namespace

View MachineCardTiny::body(BodyContext& cx) const {
  const ColorScheme scheme = cx.environment().colorScheme;
  const Theme::Colors& c = Theme::colors(scheme);
  const MachineCardModel& m = model;

  View name = Text(m.name).font(Font::system(Theme::Size::cardNameCompact, FontWeight::semibold)).foregroundColor(c.text1).lineLimit(1);
  ViewList headerItems{CardDot{m.status.style(scheme), kDot}};
  if (auto end = trailing(m, scheme)) {
    // The trailing element is never squeezed: the name shows whole or not at all.
    headerItems.push_back(fittingCaption(name));
    headerItems.push_back(Spacer(0));
    headerItems.push_back(end->layoutPriority(1));
  } else {
    // With nothing beside it, the name may be shortened to fit instead of vanishing.
    headerItems.push_back(name);
  }
  // The whole line is spoken as the model's title, so the dot, caption and status word are not
  // read out separately.
  View header = HStack(VerticalAlignment::center, Tokens::headerGap, std::move(headerItems))
                    .frame(FixedFrame{.height = 20})
                    .accessibilityElement(AccessibilityChildBehavior::ignore)
                    .accessibilityLabel(m.spokenTitle());

  // Passed twice below: iconSymbol() picks the symbol to draw from it, and CardIcon also receives
  // it as the slot, so a state shape can replace the thermometer without moving the number.
  const std::string& s = symbolName(StatKind::cpuTemp);
  const CardReading& t = m.cpuTemp;
  // The icon and number first keep their natural size, then sit at the leading edge of a frame as
  // wide as the card. In the other order the figures could be squeezed.
  View temperature =
      VStack(HorizontalAlignment::leading, 0,
             {CardLabel{"cpu", "CPU", labels, kCaption},
              HStack(VerticalAlignment::center, Theme::TinyCard::temperatureGap,
                     {CardIcon{t.iconSymbol(s), Theme::color(t.accent(), scheme), labels, Theme::TinyCard::thermometerSize,
                               t.showsStateShape(), s},
                      ValueText(t.text, Theme::Size::heroNumber, Theme::TinyCard::temperatureUnitSize, FontWeight::semibold,
                                FontWeight::semibold, Theme::color(t.numberColor(), scheme), std::nullopt, 2)})
                  .fixedSize()
                  .frame(FlexibleFrame{.maxWidth = kInfinity, .alignment = Alignment::leading()})});

  View readings = ProportionalColumns{{1, 1}, Tokens::columnGap}({
      VStack(HorizontalAlignment::leading, 0,
             {CardLabel{std::nullopt, label(StatKind::cpuLoad), labels, kCaption},
              CompactNumber{m.cpuLoad, symbolName(StatKind::cpuLoad), labels}}),
      VStack(HorizontalAlignment::leading, 0,
             {CardLabel{std::nullopt, StatName::memoryPressure.shortName(), labels, kCaption},
              CompactNumber{m.memoryPressure, symbolName(StatKind::memoryPressure), labels}}),
  });
  // The two spacers share the spare height, which pins the header to the top and the readings to
  // the bottom with the temperature between them.
  return VStack(HorizontalAlignment::leading, 0, {header, Spacer(0), temperature, Spacer(0), readings})
      .frame(FlexibleFrame{.maxWidth = kInfinity, .maxHeight = kInfinity, .alignment = Alignment::topLeading()});
}

}  // namespace vorbel
