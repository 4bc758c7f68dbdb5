/*
 * Draws a stat or chip part as a symbol, a word or both. Each constructor looks up the symbol and
 * word and passes them through StatLabelContent::make, which keeps what the mode shows; body then
 * draws the parts that are present.
 */
#include "MonitorUI/Theme/StatLabel.h"

#include "MonitorUI/Theme/SymbolSource.h"
#include "Platform/ViewKit/Text.h"
#include "ZidedezUzar/Snapshot/StatName.h"

namespace vorbel {

StatLabelContent StatLabelContent::make(std::string symbol, std::string word, LabelMode mode) {
  StatLabelContent c;
  if (showsIcon(mode)) c.symbolName = std::move(symbol);
  // Copied, not moved, because the accessibility label still needs the word.
  if (showsText(mode)) c.text = word;
  c.accessibilityLabel = std::move(word);
  return c;
}

// Font size comes before icon size here, the reverse of the member order; both are doubles, so
// swapped arguments still compile.
StatLabel::StatLabel(StatKind kind, LabelMode mode, double fontSize, double iconSize, Color color)
    : content(StatLabelContent::make(name(kind).symbol(), name(kind).full(), mode)),
      iconSize(iconSize),
      fontSize(fontSize),
      color(color) {}

StatLabel::StatLabel(ChipPart part, LabelMode mode, double fontSize, double iconSize, Color color)
    : content(StatLabelContent::make(std::string(symbolName(part)), std::string(label(part)), mode)),
      iconSize(iconSize),
      fontSize(fontSize),
      color(color) {}

View StatLabel::body() const {
  ViewList row;
  if (content.symbolName)
    row.push_back(SymbolSource::image(*content.symbolName)
                      .font(Font::system(iconSize, FontWeight::medium))
                      .imageScale(ImageScale::medium));
  if (content.text) row.push_back(Text(*content.text).font(Font::system(fontSize, FontWeight::medium)).lineLimit(1));
  return HStack(VerticalAlignment::center, 5, std::move(row))
      .foregroundStyle(color)
      .accessibilityElement(AccessibilityChildBehavior::ignore)
      .accessibilityLabel(content.accessibilityLabel);
}

}  // namespace vorbel
