#pragma once
// A canvas redrawn only when a caller-given key changes: two still canvases with equal keys are
// equal, whatever their drawing functions capture, so the view graph keeps the drawn picture.
// A caller folds everything that changes the picture into the key.
#include "Platform/ViewKit/Canvas.h"

#include <concepts>

namespace vorbel {

template <std::equality_comparable Key>
struct StillCanvas {
  Key key;
  CanvasRenderer draw;

  View body() const { return Canvas(draw); }
  bool operator==(const StillCanvas& other) const { return key == other.key; }
};

}  // namespace vorbel
