/*
 * Builds the cards' small marks from symbols, shapes and text. The label mode decides which parts
 * of an icon or caption appear, while fixed frames and hidden copies keep the layout steady. The
 * dot and icon are hidden from assistive technologies, and the caption speaks its text instead.
 */
#include "MonitorUI/Cards/CardPieces.h"

#include "MonitorUI/Theme/SymbolSource.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Controls.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"

namespace vorbel {

View symbolImage(const std::string& name, double size, Color color) {
  return SymbolSource::image(name).font(Font::system(size, FontWeight::medium)).foregroundStyle(color);
}

View CardDot::body() const {
  const double side = metrics.dotSize;
  View dot = style.isHollow ? Circle().strokeBorder(style.color, 1.5) : Circle().fill(style.color);
  // With the default sizes, 8 + 2 * 3 gives a halo 14 wide.
  const double haloSide = side + 2 * metrics.dotHalo;
  View halo = Circle().fill(style.tint).frame(FixedFrame{.width = haloSide, .height = haloSide});
  View drawn = ZStack({halo, dot.frame(FixedFrame{.width = side, .height = side})});
  // Otherwise the layout box stays at 8 and the halo spills 3 over each side.
  const double box = metrics.haloTakesSpace ? haloSide : side;
  return drawn.frame(FixedFrame{.width = box, .height = box}).accessibilityHidden();
}

View CardIcon::body() const {
  View icon = symbolImage(symbolName, size, color).accessibilityHidden();
  // Without a slot symbol the state shape gets no exception and disappears in text mode.
  if (!slotSymbol) return showsIcon(labels) ? icon : View();
  // An invisible copy holds the width, so swapping or hiding the icon does not shift its
  // neighbours.
  View slot = symbolImage(*slotSymbol, size, color).hidden().accessibilityHidden();
  return ZStack({slot, (showsIcon(labels) || isStateShape) ? icon : View()});
}

View CardLabel::body(BodyContext& cx) const {
  const Color color = Theme::colors(cx.environment()).text2;
  ViewList items;
  if (symbolName && showsIcon(labels)) items.push_back(symbolImage(*symbolName, metrics.iconSize, color));
  if (showsText(labels)) items.push_back(Text(text).font(Font::system(metrics.textSize, FontWeight::medium)).foregroundColor(color).lineLimit(1));
  // The label keeps its full width, and the text is spoken even when only the icon shows.
  return HStack(VerticalAlignment::center, metrics.gap, std::move(items))
      .fixedSize(true, false)
      .frame(FixedFrame{.height = metrics.height})
      .accessibilityElement(AccessibilityChildBehavior::ignore)
      .accessibilityLabel(text);
}

View detailButton(View label, std::function<void()> action) {
  return Button(std::move(label), std::move(action)).buttonStyle(ButtonStyle::plain).accessibilityHint("Opens details");
}

}  // namespace vorbel
