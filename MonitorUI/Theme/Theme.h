#pragma once
// The design tokens every view takes its measures from: type sizes, corner radii, spacings,
// shadows and the measures of the card row, compact and tiny cards, rings, floating panel and
// desktop widgets, all in points. Colours are in ThemeColors.h, the chart and tile constants
// in ThemeCharts.h.
#include "Platform/ViewKit/Color.h"
#include "Platform/ViewKit/Geometry.h"

#include <array>

namespace vorbel::Theme {

// Letter spacing for numbers: tighter for large figures, slightly looser for small ones.
constexpr double numberTracking(double size) {
  if (size >= 40) return -0.02 * size;
  if (size >= 32) return -0.01 * size;
  return 0.01 * size;
}

namespace Size {
inline constexpr double bigChartNumber = 48, heroNumber = 44, cardTemp = 32, cardLoad = 28,
                        cardTempCompact = 26, rowTemp = 22, netDisk = 20, cardName = 17, rowValue = 16,
                        cardNameCompact = 15, unitBig = 15, rowName = 14, label = 13, unitSmall = 13,
                        menuBarItem = 13, labelCompact = 12, subline = 12, labelMenuBar = 11;
}

namespace Radius {
inline constexpr double menuBarItem = 5, dropdown = 14, card = 12, floatingPanel = 12, widget = 22,
                        pill = 12, button = 6, memoryBar = 4, memoryBarSmall = 3, chartWell = 12,
                        chartPlate = 6, coreCell = 8, appIcon = 7;
}

namespace Spacing {
inline constexpr double menuBarPaddingX = 8, menuBarGap = 8, dropdownPadding = 16, dropdownGap = 16,
                        cardPadding = 16, cardGap = 16, cardGapCompact = 12, floatingTop = 4,
                        floatingSides = 16, floatingBottom = 8, widgetPadding = 16, pillHeight = 24,
                        pillHeightCompact = 20, pillPaddingX = 10, pillPaddingXCompact = 8,
                        buttonHeight = 24, buttonPaddingX = 10, memoryBarHeight = 8,
                        memoryBarHeightSmall = 6, chartWellPadding = 20, coreCellSize = 36, coreCellGap = 6;
}

// A drop shadow: blur radius, downward offset, and the opacity of its black.
struct Shadow {
  double radius = 0;
  double y = 0;
  double opacity = 0;
  bool operator==(const Shadow&) const = default;
  Color color() const { return Color::black().withOpacity(opacity); }

  static const Shadow dropdown, floatingPanel, widget;
};
inline constexpr Shadow Shadow::dropdown{30, 24, 0.5};
inline constexpr Shadow Shadow::floatingPanel{30, 24, 0.6};
inline constexpr Shadow Shadow::widget{15, 10, 0.35};

// The machine-card row.
namespace Row {
inline constexpr double height = 44, gap = 10, columnLineHeight = 28, columnGap = 6, nameWidth = 104,
                        nameGap = 8, itemGap = 3, stateWordOffset = 15, stateWordLineHeight = 14,
                        captionLineHeight = 14, statusLineSize = 14, wordSize = 11, iconSize = 13,
                        temperatureIconSize = 14, temperatureUnitSize = 12, dotSize = 8, dotHalo = 3;
}

namespace CompactCard {
inline constexpr double dotSize = 8, dotHalo = 3, iconSize = 13, itemGap = 3, labelHeight = 16,
                        labelGap = 2, headerGap = 8, minimumGap = 6, columnGap = 8, unitSize = 12,
                        temperatureUnitSize = 13, chartGap = 6, sparklineMinWidth = 24,
                        sparklineStroke = 1.5, footerGap = 12, footerPaddingTop = 8;
// Three columns, the third 1.4 times as wide.
inline constexpr std::array<double, 3> columnWeights{1.0, 1.0, 1.4};
inline constexpr vorbel::Size sparklineSize{32, 20};
inline constexpr int sparklinePoints = 30;
}  // namespace CompactCard

namespace TinyCard {
inline constexpr double thermometerSize = 18, temperatureUnitSize = 20, temperatureGap = 4;
}

namespace Rings {
// One ring each, outermost first.
inline constexpr std::array<double, 3> radii{68, 55, 42};
inline constexpr double strokeWidth = 11, trackOpacity = 0.2, boxSize = 150, centerOffsetY = 2,
                        iconSize = 10, partSize = 9, nameSize = 11, temperatureSize = 28,
                        temperatureUnitSize = 13;
}  // namespace Rings

namespace FloatingPanel {
inline constexpr double grabberWidth = 32, grabberHeight = 4, grabberRadius = 2, grabberPaddingTop = 4,
                        grabberPaddingBottom = 2, ruleHeight = 0.5;
}

namespace Widget {
inline constexpr vorbel::Size smallSize{170, 170}, mediumSize{364, 170}, largeSize{364, 382};
inline constexpr double designSmallSide = 174, largeGap = 16, largeRuleHeight = 0.5;
}  // namespace Widget

namespace StateMark {
inline constexpr double gap = 4;  // between a state's symbol and its word
}

}  // namespace vorbel::Theme
