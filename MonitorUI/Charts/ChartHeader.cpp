/*
 * Lays out a chart's title row and gives it a single spoken label. The body reads type sizes and
 * colours from the environment, adds symbol and name as the label mode asks, and puts the time
 * window last behind a spacer. The symbol for a machine is chosen apart from this, by matching the
 * start of its model line.
 */
#include "MonitorUI/Charts/ChartHeader.h"

#include "MonitorUI/Theme/LibraryEnvironment.h"
#include "MonitorUI/Theme/SymbolSource.h"
#include "MonitorUI/Theme/ThemeCharts.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Text.h"

#include <array>
#include <string_view>
#include <utility>

namespace vorbel {

View ChartHeader::body(BodyContext& cx) const {
  const DetailChartSize size = cx.environment().get<DetailChartSizeKey>();
  const Theme::Colors& colors = Theme::colors(cx.environment());
  ViewList group;
  if (showsIcon(labels)) {
    group.push_back(SymbolSource::image(measureSymbol)
                        .font(Font::system(size.text(Theme::Chart::headerMeasureIcon), FontWeight::medium)));
  }
  if (showsText(labels)) {
    group.push_back(Text(measure).font(Font::system(size.text(Theme::Chart::headerText), FontWeight::semibold)));
  }
  // The title takes the room up to the window, which keeps its width; sharing with the spacer
  // would cut a long title at half the free width.
  ViewList row{HStack(VerticalAlignment::center, 4, std::move(group)).foregroundStyle(colors.chartHeaderName).layoutPriority(1),
               Spacer(8)};
  if (window) {
    row.push_back(Text(*window)
                      .font(Font::system(size.text(Theme::Chart::headerText), FontWeight::medium))
                      .foregroundColor(colors.text3Low)
                      .fixedSize());
  }
  // The children are ignored for accessibility, so the spoken label is all that is read and names
  // the measure even when only its symbol shows.
  return HStack(VerticalAlignment::center, size.space(6), std::move(row))
      .lineLimit(1)
      .accessibilityElement(AccessibilityChildBehavior::ignore)
      .accessibilityLabel(spokenLabel())
      .accessibilityAddTraits(AccessibilityTrait::isHeader);
}

// With measure "CPU" and window "60 s" this gives "CPU, last 60 s".
std::string ChartHeader::spokenLabel() const { return window ? measure + ", last " + *window : measure; }

std::string ChartHeader::machineSymbol(const MachineInfo& model) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kDesktops{{
      {"Mac mini", "macmini"},
      {"Mac Studio", "macstudio"},
      {"Mac Pro", "macpro.gen3"},
      {"iMac", "desktopcomputer"},
  }};
  // None of these prefixes begins another, so their order is free. "MacBook Pro" does not start
  // with "Mac Pro" and falls through to the laptop, as does an empty line.
  for (const auto& [prefix, symbol] : kDesktops) {
    if (model.detail.starts_with(prefix)) return std::string(symbol);
  }
  return "laptopcomputer";
}

}  // namespace vorbel
