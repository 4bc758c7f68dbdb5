/*
 * Builds the rounded well around a tile's column and the fixed-height text line for its states.
 */
#include "MonitorUI/MemoryTiles/TileWell.h"

#include "MonitorUI/Theme/Theme.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"

namespace vorbel {

View tileWell(ViewList children, double spacing, double padding, const EnvironmentValues& environment) {
  // The background comes last, so it covers the padding and the full width.
  return VStack(HorizontalAlignment::leading, spacing, std::move(children))
      .padding(padding)
      .frame(FlexibleFrame{.maxWidth = kInfinity, .alignment = Alignment::leading()})
      .background(ShapeStyle(Theme::colors(environment).chartWell), RoundedRectangle(Theme::Radius::chartWell));
}

View tileStateLine(std::string text, Color color, bool centered) {
  View line = Text(std::move(text)).font(Font::system(13, FontWeight::medium)).foregroundColor(color);
  // Filling the width is what centres the text; the other frame sets the height alone.
  if (centered) return line.frame(FlexibleFrame{.maxWidth = kInfinity, .minHeight = 34, .maxHeight = 34});
  return line.frame(FixedFrame{.height = 34});
}

}  // namespace vorbel
