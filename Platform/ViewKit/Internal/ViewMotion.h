#pragma once
// Inside the view kit: the animated offset, size and opacity of a view, as one layer on the
// window's layer engine, so they share its clock, its frames and its reduce motion. Each
// animation runs from the value shown to a model value the layer keeps when it ends.
#include "Platform/ViewKit/Animation/Animation.h"
#include "Platform/ViewKit/Geometry.h"
#include "Platform/ViewKit/Layers/LayerState.h"

#include <memory>

namespace vorbel {

class Layer;
class LayerEngine;

class ViewMotion {
 public:
  explicit ViewMotion(LayerEngine* engine);
  ~ViewMotion();
  ViewMotion(const ViewMotion&) = delete;
  ViewMotion& operator=(const ViewMotion&) = delete;

  bool canAnimate() const;
  // Whether an animation has yet to end at the engine's time.
  bool isMoving() const;

  // What is shown now: the offset from where the layout put the view, its size (`model` when
  // the size does not animate) and its opacity.
  Point offset() const;
  Size size(Size model) const;
  bool resizes() const;
  double opacity() const;

  void animateOffset(Point from, Point to, const Animation& animation);
  void animateSize(Size from, Size to, const Animation& animation);
  void animateOpacity(double from, double to, const Animation& animation);
  // Shows the model values at once (a change that jumps).
  void stop();

 private:
  void animate(const char* keyPath, const LayerValue& from, const LayerValue& to, const Animation& animation);
  std::shared_ptr<Layer> layer_;
};

}  // namespace vorbel
