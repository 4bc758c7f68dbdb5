#pragma once
// The layer-backed views of the live primitives. Every live view that animates once-a-second
// readings derives from LiveLayerView, so the dropdown's self-check can count them; rolling
// figures are counted apart.
#include "Platform/ViewKit/Layers/LayerAnimation.h"
#include "Platform/ViewKit/Layers/LayerHost.h"

#include <cstddef>

namespace vorbel {

class LiveLayerView : public LayerHostView {};

// The frame rates live animations ask for: levels, dots, slides and swaps 7.5 to 15 a second
// (one frame every LiveScroll::frameInterval), rolling digits up to 30.
inline constexpr FrameRateRange kLiveFrameRates{7.5, 15, 15};
inline constexpr FrameRateRange kRollFrameRates{15, 30, 30};

// The fast-start, soft-landing curve of snappy levels, dots and rolling digits.
inline TimingCurve snappyCurve() { return TimingCurve::cubicBezier(0.2, 0.9, 0.25, 1.0); }

namespace LiveLevelProbe {
// The live layer views in a view graph (levels, now dots and the tiles' own live views).
std::size_t count(const ViewGraph& graph);
}  // namespace LiveLevelProbe

}  // namespace vorbel
