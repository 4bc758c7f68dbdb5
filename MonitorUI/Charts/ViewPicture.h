#pragma once
// A view kept as a flat picture for a layer's contents: the live slide's two pictures and the
// live swap's image. Its graph lives on between renders, so an unchanged view keeps its nodes
// and state; layer hosts inside it draw their model values (the picture has no engine). A render
// at the size and scale of the last draws only what changed since then over a copy of it: a
// chart's still cells are not drawn again at every sample. A caller that knows better than the
// views what changed names the part to draw.
// Drawn over a copy, every picture it returned keeps its pixels. Drawn over the last, it copies
// nothing, and each earlier picture shows the newest pixels: for a layer that holds only its
// latest picture and is hidden, or takes the new one, whenever it is rendered again.
#include "Platform/ViewKit/Layers/LayerState.h"
#include "Platform/ViewKit/ViewGraph.h"

#include <memory>
#include <optional>
#include <vector>

namespace vorbel {

class ViewPicture {
 public:
  enum class Drawing { overCopy, overLast };
  explicit ViewPicture(Drawing drawing = Drawing::overCopy) : drawing_(drawing) {}

  // The view drawn at `size` (its ideal size when absent) at `scale` pixels per point; null
  // when the size is empty. `parts`: the only parts that differ from the last render at this
  // size and scale, whatever the views report; the rest of the last picture is kept.
  LayerImage render(const View& view, EnvironmentValues environment, std::optional<Size> size, double scale,
                    std::optional<std::vector<Rect>> parts = std::nullopt);
  // Moves the last picture's pixels `pixels` device pixels left, clearing the columns they leave
  // at the right: the next render at its size and scale draws its parts over the view as drawn
  // that much further left. The pictures returned before keep their pixels only drawn over a copy.
  void moveLeft(int pixels);

 private:
  // A new picture to return for `canvas_`'s pixels, which it shares.
  LayerImage showCanvas();

  Drawing drawing_;
  ViewGraph graph_;
  std::shared_ptr<QImage> canvas_;  // drawn over the last: the pixels every picture shows
  LayerImage last_;
  double lastScale_ = 0;
};

}  // namespace vorbel
