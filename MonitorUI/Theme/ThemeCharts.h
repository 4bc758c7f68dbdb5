#pragma once
// Constants of the shared chart frame and of each detail tile (named by the tile kind's
// number), with the few rules those constants set. Lengths and type sizes in points,
// opacities 0...1, temperatures in degrees Fahrenheit, dashes as {on, off}. Their colours are
// in ThemeColors.h (Colors::chart, Colors::tile04, ...).
#include <algorithm>
#include <array>

namespace vorbel::Theme {

using Dash = std::array<double, 2>;

inline constexpr double nowHaloOpacity = 0.18;  // the halo round a "now" dot, in its own colour
inline constexpr double tile21FillOpacity = 0.5;

namespace Chart {
inline constexpr int gridDivisions = 5;
inline constexpr double gridLabel = 11, gridLabelLift = 3, gridLabelInset = 6, headerText = 13,
                        headerMachineIcon = 15, headerMeasureIcon = 14, timeLabel = 12, timeLabelGap = 8,
                        smallestNumber = 13, hoverText = 12, hoverPaddingX = 8, hoverPaddingY = 4,
                        hoverRadius = 6, hoverLabelGap = 8, hoverLabelInset = 4, hoverValueGap = 10,
                        hoverLabelWordGap = 4, smallestText = 11;
}  // namespace Chart

namespace Tile02 {  // load area
inline constexpr int gradientStops = 21;
inline constexpr double fillOpacityAtZero = 0.14, fillOpacityAtFull = 0.64;
inline constexpr double chartHeight = 180, topInset = 14, bottomInset = 6, lineWidth = 2.5, haloRadius = 9,
                        valueColumnWidth = 120, smallestValueColumnWidth = 64, valueNumber = 40, valueUnit = 18;
// Stop i of the fill gradient sits at load i / 20.
constexpr double stopLocation(int i) { return double(i) / (gradientStops - 1); }
constexpr double fillOpacity(int i) {
  return fillOpacityAtZero + (fillOpacityAtFull - fillOpacityAtZero) * stopLocation(i);
}
}  // namespace Tile02

namespace Tile03 {  // network
inline constexpr double fillOpacityAtCenter = 0.06, fillOpacityAtEdge = 0.55;
inline constexpr double chartHeight = 110, smallestChartHeight = 80, lineWidth = 2, valuesColumnWidth = 132,
                        smallestValuesColumnWidth = 92, valueNumber = 22, valueUnit = 12;
}  // namespace Tile03

namespace Tile04 {  // today against yesterday
inline constexpr double axisLowF = 90, axisHighF = 225;
inline constexpr double todayFillOpacity = 0.16, guideOpacity = 0.35, guideLabelOpacity = 0.8;
inline constexpr Dash yesterdayDash{5, 6}, guideDash{2, 6};
inline constexpr int gradientStops = 28;
inline constexpr double chartHeight = 240, axisInsetBottom = 10, axisInsetTop = 14, todayLineWidth = 3,
                        yesterdayLineWidth = 2, yesterdayDotRadius = 3.5, yesterdayDotStroke = 1.5,
                        rightColumnWidth = 150, smallestRightColumnWidth = 124, stateGlyph = 20, unit = 20;
// Where a temperature sits on the axis, 0 at the bottom to 1 at the top.
constexpr double axisPosition(double temperatureF) {
  return std::clamp((temperatureF - axisLowF) / (axisHighF - axisLowF), 0.0, 1.0);
}
// The temperature of gradient stop i (0 to 27), spread across the axis.
constexpr double gradientStopF(int i) { return axisLowF + (axisHighF - axisLowF) * i / (gradientStops - 1); }
}  // namespace Tile04

namespace Tile05 {  // heat ribbon
inline constexpr double flatHeat = 0.45, shortestCell = 10, tallestCell = 40;
inline constexpr double ribbonHeight = 44, smallestRibbonHeight = 20, cellGap = 1.5, cellRadius = 1.5,
                        keyBarWidth = 96, keyBarHeight = 4;
// A cell's height for its temperature's heat position: the shortest up to the flat heat, then
// growing linearly to the tallest at heat 1.
constexpr double cellHeight(double heat) {
  double rise = std::clamp((heat - flatHeat) / (1 - flatHeat), 0.0, 1.0);
  return shortestCell + (tallestCell - shortestCell) * rise;
}
}  // namespace Tile05

namespace Tile06To14 {
inline constexpr double groupLabel = 11;
}

namespace Tile06 {  // core mosaic
inline constexpr int columns = 6;
inline constexpr double minimumFill = 0.04, averageNumber = 24, name = 14, cellBorderWidth = 0.5;
}  // namespace Tile06

namespace Tile09 {  // throttle spotter
inline constexpr int tempGradientStops = 28;
inline constexpr double tempGradientLowF = 90, tempGradientHighF = 230;
inline constexpr double tempFillLow = 0.12, tempFillRise = 0.45, hotLineOpacity = 0.55, bandFillOpacity = 0.08,
                        hatchOpacity = 0.3, hatchWidth = 2.5, hatchPitch = 7, bandEdgeOpacity = 0.6,
                        pillFillOpacity = 0.16, pillBorderOpacity = 0.55, calloutFillOpacity = 0.1,
                        calloutBorderOpacity = 0.35;
inline constexpr Dash thresholdDash{2, 5}, bandEdgeDash{3, 4};
inline constexpr double plateHeight = 150, readoutColumnWidth = 200, smallestReadoutColumnWidth = 120,
                        readoutNumber = 44, readoutLineHeight = 48, lineWidth = 2.5, pillHeight = 24,
                        smallestPillHeight = 16;
// The temperature of gradient stop i (0 to 27), 90 to 230 °F.
constexpr double tempGradientStopF(int i) {
  return tempGradientLowF + (tempGradientHighF - tempGradientLowF) * i / (tempGradientStops - 1);
}
}  // namespace Tile09

namespace Tile10 {  // core type split
inline constexpr double superFillOpacity = 0.7, hatchBackOpacity = 0.16, hatchStripeOpacity = 0.75,
                        hatchStripeWidth = 2, hatchSpacing = 6;
inline constexpr double chartHeight = 120, lineWidth = 2, legendSwatch = 12;
}  // namespace Tile10

namespace Tile11 {  // core timeline
inline constexpr double smallestRowScale = 0.6, cellRadius = 1.2, legendWidth = 420, legendBarWidth = 96,
                        legendBarHeight = 6;
// The row scale for a tile size in percent: percent / 100 within 0.4...1.25, never below 0.6.
constexpr double rowScale(double sizePercent) {
  return std::max(std::clamp(sizePercent / 100, 0.4, 1.25), smallestRowScale);
}
}  // namespace Tile11

namespace Tile12 {  // per-core bars
inline constexpr double barWidth = 11, barHeight = 132, barRadius = 3, barGap = 4, groupGap = 14,
                        peakMarkThickness = 2, peakMarkOverhang = 2;
}

namespace Tile13 {  // per-core lines
inline constexpr double fillOpacity = 0.16, cellInnerMargin = 6, cellGap = 8, lineWidth = 1.5, stateGlyph = 10;
}

namespace Tile14 {  // top apps
inline constexpr double nameColumnWidth = 98, valueColumnWidth = 52, rowGap = 6;
}

namespace Tile15 {  // power draw
inline constexpr int columns = 3;
inline constexpr double sparkFillOpacity = 0.16, cardInnerMargin = 14, valueNumber = 36, valueUnit = 15,
                        sparkLineWidth = 1.75, sparkHeight = 36, smallestSparkHeight = 20;
}  // namespace Tile15

namespace Tile21 {  // memory pressure gauge and band
inline constexpr Dash guideDash{2, 5};
inline constexpr double gaugeWidth = 300, gaugeHeight = 168, gaugeBoxHeight = 176, gaugeRadius = 118,
                        gaugeStroke = 22, zoneLabelOffset = 28, zoneLabel = 12, knobRadius = 14, knobStroke = 3,
                        knobDotRadius = 5, centerTextTop = 92, stateWord = 34, stateWordLineHeight = 38,
                        pressureText = 14, usedText = 13, gaugeGap = 12, bandHeight = 190, rowGap = 10,
                        lineWidth = 2.5, guideLabel = 11, nowDotRoom = 8, labelGap = 8, readoutNumber = 36,
                        readoutNumberLineHeight = 40, readoutUnit = 15, readoutWord = 13, readoutCaption = 11,
                        readoutWidth = 88, smallestReadoutWidth = 76, readoutGap = 16;
}  // namespace Tile21

namespace Tile25 {  // memory timeline
inline constexpr double height = 150, rowGap = 10, legendSwatch = 12, legendSwatchRadius = 3, legendText = 12,
                        legendGap = 16;
}

}  // namespace vorbel::Theme
