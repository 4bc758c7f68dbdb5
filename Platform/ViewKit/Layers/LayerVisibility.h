#pragma once
// Whether a layer shows at all, for the walks that skip what draws nothing.
#include "Platform/ViewKit/Layers/LayerState.h"

namespace vorbel {

// Whether a layer in this state draws nothing, nor anything inside it.
inline bool unseen(const LayerState& s) { return s.hidden || s.opacity <= 0; }

}  // namespace vorbel
