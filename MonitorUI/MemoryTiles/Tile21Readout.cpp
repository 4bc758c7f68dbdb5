/*
 * Draws the figure column beside a memory chart and the row of swatches that explains the pressure
 * colours. The column stacks number, optional caption and state mark from top to bottom, and
 * frames itself with the measure that width() gives. Sizes come from the DetailChartSize in the
 * environment and colours from its scheme, so neither view keeps anything between draws.
 */
#include "MonitorUI/MemoryTiles/Tile21Readout.h"

#include "MonitorUI/Controls/ValueText.h"
#include "MonitorUI/Theme/LibraryEnvironment.h"
#include "MonitorUI/Theme/StateMark.h"
#include "MonitorUI/Theme/Theme.h"
#include "MonitorUI/Theme/ThemeCharts.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"

#include <algorithm>

namespace vorbel {

// The scaled width shrinks with the chart size, so the fixed minimum takes over once scaling would
// go below it. body() uses this same value, so a caller can reserve the room without building the
// view.
double Tile21Readout::width(const EnvironmentValues& environment) {
  return std::max(Theme::Tile21::smallestReadoutWidth,
                  environment.get<DetailChartSizeKey>().space(Theme::Tile21::readoutWidth));
}

View Tile21Readout::body(BodyContext& cx) const {
  const DetailChartSize size = cx.environment().get<DetailChartSizeKey>();
  const Theme::Colors& c = Theme::colors(cx.environment());
  const double numberSize = size.number(Theme::Tile21::readoutNumber);
  // Line height and number size scale by different functions, so the frame takes whichever is
  // larger and leaves the figure at least 2 pt more than its own size.
  ViewList column{View(ValueText(number, numberSize, size.text(Theme::Tile21::readoutUnit), FontWeight::semibold,
                                 FontWeight::semibold, c.text1, c.text2, 2))
                      .frame(FixedFrame{.height = std::max(size.space(Theme::Tile21::readoutNumberLineHeight),
                                                           numberSize + 2)})};
  if (caption) {
    column.push_back(Text(*caption)
                         .font(Font::system(size.text(Theme::Tile21::readoutCaption), FontWeight::medium))
                         .foregroundColor(c.text3));
  }
  // A style without a word shows an en dash, so the mark keeps its line in the column.
  column.push_back(StateMark{style, style.word.value_or(std::string("\u2013")), size.text(Theme::Tile21::readoutWord),
                             false, 24, 10, std::nullopt, true});
  return VStack(HorizontalAlignment::leading, size.space(4), std::move(column))
      .lineLimit(1)
      .frame(FixedFrame{.width = width(cx.environment()), .alignment = Alignment::leading()});
}

View PressureLegend::body(BodyContext& cx) const {
  const DetailChartSize size = cx.environment().get<DetailChartSizeKey>();
  const Theme::Colors& c = Theme::colors(cx.environment());
  const ColorScheme scheme = cx.environment().colorScheme;
  const double textSize = size.text(Theme::Tile25::legendText);
  const double swatch = size.text(Theme::Tile25::legendSwatch);
  ViewList items{Text("Pressure:").font(Font::system(textSize, FontWeight::medium)).foregroundColor(c.text3)};
  const std::pair<HeatLevel, const char*> levels[] = {
      {HeatLevel::calm, "Normal"}, {HeatLevel::warm, "Tight"}, {HeatLevel::hot, "Critical"}};
  for (const auto& [level, word] : levels) {
    items.push_back(HStack(VerticalAlignment::center, size.space(6),
                           {RoundedRectangle(Theme::Tile25::legendSwatchRadius)
                                .fill(StateStyle::of(level, scheme).color)
                                .frame(FixedFrame{swatch, swatch}),
                            Text(word).font(Font::system(textSize)).foregroundColor(c.tile25LegendText)}));
  }
  // The children are hidden from accessibility and one sentence stands for the row, so a changed
  // level word has to be changed in this label too.
  return HStack(VerticalAlignment::center, size.space(Theme::Tile25::legendGap), std::move(items))
      .accessibilityElement(AccessibilityChildBehavior::ignore)
      .accessibilityLabel("Memory pressure levels: Normal, Tight, Critical, as the system reports them");
}

}  // namespace vorbel
