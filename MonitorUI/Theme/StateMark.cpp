/*
 * Turns state styles into views. StateMark puts symbol and word in a row, lets its own word and
 * colour replace the style's, and adds the pill's padding, height and background on request.
 * StateGlyph stacks the symbol for its level, or a base symbol, over a hidden one that fixes the
 * size.
 */
#include "MonitorUI/Theme/StateMark.h"

#include "MonitorUI/Theme/SymbolSource.h"
#include "MonitorUI/Theme/Theme.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"

namespace vorbel {
namespace {

Font markFont(double size) { return Font::system(size, FontWeight::semibold); }

}  // namespace

View StateMark::body() const {
  // Empty when words are off or neither source has one; the row is then hidden from accessibility.
  std::optional<std::string> text = showsWord ? (word ? word : style.word) : std::nullopt;
  ViewList items;
  if (style.drawsShape) items.push_back(SymbolSource::image(style.symbolName));
  if (text) items.push_back(Text(*text).lineLimit(1));
  View row = HStack(VerticalAlignment::center, Theme::StateMark::gap, std::move(items))
                 .font(markFont(size))
                 .foregroundStyle(color.value_or(style.color))
                 .accessibilityElement(AccessibilityChildBehavior::ignore)
                 .accessibilityLabel(text.value_or(""))
                 .accessibilityHidden(!text.has_value());
  if (!isPill) return row;
  return row.padding(Edge::horizontal, pillPaddingX)
      .frame(FixedFrame{.height = pillHeight})
      .background(ShapeStyle(style.tint), Capsule(RoundedCornerStyle::continuous))
      .fixedSize();
}

View StateGlyph::body(BodyContext& cx) const {
  ColorScheme scheme = cx.environment().colorScheme;
  const StateStyle& hot = StateStyle::hot(scheme);
  // The hot symbol keeps the room, so every glyph takes the same space whatever it shows.
  View room = SymbolSource::image(hot.symbolName).hidden();
  View shown;
  // An absent level equals neither value, so the dereference below is reached only with a level
  // present.
  if (level == HeatLevel::warm || level == HeatLevel::hot) {
    const StateStyle& s = StateStyle::of(*level, scheme);
    shown = SymbolSource::image(s.symbolName).foregroundStyle(s.color);
  } else if (base) {
    shown = SymbolSource::image(*base).foregroundStyle(baseColor);
  }
  return ZStack({room, shown}).font(markFont(size)).accessibilityHidden();
}

}  // namespace vorbel
