#pragma once
// The fixed measures of the detail window that its views share: tile gaps and paddings at the
// tight sizes, its own segmented controls, the options button and popover, the size slider,
// the layout-editing bar, the drop marks and the tray of hidden tiles; and the three colours of
// its segmented controls. Lengths in points; what scales with the chart size comes from
// DetailChartSize.
#include "Platform/ViewKit/Color.h"
#include "Platform/ViewKit/Environment.h"

#include <array>

namespace vorbel::Theme {

namespace Spacing {
inline constexpr double detailTileGap = 12, tightTileGap = 6, tightWellPadding = 12, tightCardPadding = 10,
                        detailTopInset = 44, segmentHeight = 28, segmentPaddingX = 12, segmentInset = 2,
                        segmentGap = 2, optionsButtonSize = 28, optionsButtonInset = 10,
                        optionsPopoverPadding = 16, optionsRowGap = 14, optionsRowTitleGap = 6,
                        optionsCommandGap = 2, optionsCommandIconGap = 8, optionsCommandIconWidth = 18,
                        optionsCommandPaddingX = 6, sizeControlHeight = 44, sizeControlGap = 10,
                        sizeSliderWidth = 200, sizePercentWidth = 44;
}  // namespace Spacing

namespace Radius {
inline constexpr double segmentTrack = 8;
}

namespace Size {
inline constexpr double sizeIconSmall = 11, sizeIconLarge = 17;
}

namespace Detail {
inline constexpr double editBarGap = 8, widthSegmentPaddingX = 10, editingChartOpacity = 0.4,
                        dropBarThickness = 4, dropBarInset = 3, trayGap = 10, chipGap = 8, chipIconGap = 5,
                        hintTrailingRoom = 100;
inline constexpr std::array<double, 2> dropOutlineDash{6, 4};
}  // namespace Detail

// The track of a segmented control, the fill behind its selected segment and that segment's
// text: white at 0.08, 0.2 and 0.95 in the dark scheme, black at the same opacities in the light.
Color segmentTrack(ColorScheme scheme);
Color segmentSelected(ColorScheme scheme);
Color segmentTextSelected(ColorScheme scheme);

}  // namespace vorbel::Theme
