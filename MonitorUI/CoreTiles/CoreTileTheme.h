#pragma once
// Design constants of the core tiles beyond the shared chart ones (ThemeCharts.h): the empty
// note, the mosaic's header, the bars' footnote, the split's legend, the timeline's gaps and the
// lines grid. Points unless said; none of them scales with the detail window's chart size
// unless the tile passes it through the size rules.
namespace vorbel::Theme {

namespace Tile06To14 {
inline constexpr double emptyNoteSymbolGap = 6, emptyNotePaddingX = 10, emptyNotePaddingY = 4, emptyNoteRadius = 6,
                        emptyNoteText = 13;
}

namespace Tile06 {
inline constexpr double chipLine = 12, averageUnit = 13, averageIcon = 14, averageIconGap = 3, headerGap = 6,
                        headerMinGap = 8, groupLabel = 12, labelToCells = 6, groupGap = 12;
}

namespace Tile10 {
inline constexpr double headerToChart = 8, chartToLegend = 10, chartToTimeLabels = 12, legendItemGap = 12,
                        legendItemGapThreeKinds = 4, legendLabel = 11, legendValue = 16, legendLabelToValue = 2,
                        legendSwatchRadius = 3, legendSwatchGap = 6, oneKindText = 13;
}

namespace Tile11 {
inline constexpr double headerGap = 8, legendGap = 18, legendItemGap = 16, legendBarGap = 6, labelText = 12;
}

namespace Tile12 {
inline constexpr double headerToBars = 10, barsToFootnote = 16, barsToLabel = 6, peakLegendWidth = 15,
                        footnoteSwatchGap = 8, footnoteText = 12;
}

namespace Tile13 {
inline constexpr double cellText = 11, cellTextLine = 14, cellRowGap = 2, stateGlyphGap = 3, groupLabel = 12,
                        groupLabelLine = 15, labelGap = 6, groupGap = 10, baselineWidth = 1, cellRadius = 8;
}

namespace Tile14 {
inline constexpr double headerToRows = 10, emptyRowsHeight = 194, footnoteText = 12, valueNumber = 17,
                        valueUnit = 12, barRadius = 4;
}

}  // namespace vorbel::Theme
