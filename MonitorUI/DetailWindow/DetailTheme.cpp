/*
 * Derives each segment colour from the scheme's neutral by opacity; the selected fill lies over
 * the track, together about 0.26.
 */
#include "MonitorUI/DetailWindow/DetailTheme.h"

#include "MonitorUI/Theme/ThemeColors.h"

namespace vorbel::Theme {

Color segmentTrack(ColorScheme scheme) { return neutral(scheme, 0.08); }
Color segmentSelected(ColorScheme scheme) { return neutral(scheme, 0.2); }
Color segmentTextSelected(ColorScheme scheme) { return neutral(scheme, 0.95); }

}  // namespace vorbel::Theme
