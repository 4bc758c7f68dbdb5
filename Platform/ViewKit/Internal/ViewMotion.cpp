/*
 * Drives a view's motion through a layer: each animate call stores the end value on the layer and
 * adds an animation towards it, and the getters read back what the layer presents at that moment.
 */
#include "Platform/ViewKit/Internal/ViewMotion.h"

#include "Platform/ViewKit/Layers/Layer.h"
#include "Platform/ViewKit/Layers/LayerEngine.h"

#include <algorithm>

namespace vorbel {

// The engine's own root, so an engine that goes first leaves the layer without it.
ViewMotion::ViewMotion(LayerEngine* engine) : layer_(engine ? engine->makeRootLayer() : Layer::make()) {}
ViewMotion::~ViewMotion() = default;

bool ViewMotion::canAnimate() const { return layer_->engine() && !layer_->engine()->reduceMotion(); }

// Compares against the layer's clock, so an animation still listed but already ended does not
// count.
bool ViewMotion::isMoving() const {
  double now = layer_->currentTime();
  const auto& running = layer_->runningAnimations();
  return std::any_of(running.begin(), running.end(), [now](const Layer::Running& r) { return !r.hasEnded(now); });
}

Point ViewMotion::offset() const { return layer_->presentation().position; }
// The layer's bounds change only through animateSize, so without a bounds animation they may be
// stale: after animating to 200 wide, a plain layout at 150 must give 150.
Size ViewMotion::size(Size model) const { return resizes() ? layer_->presentation().bounds.size : model; }
bool ViewMotion::resizes() const { return layer_->animation("bounds") != nullptr; }
double ViewMotion::opacity() const { return layer_->presentation().opacity; }

// Actions are disabled so that setting the end value starts no implicit animation beside the
// explicit one. The key path doubles as the animation's key, which resizes() looks up.
void ViewMotion::animate(const char* keyPath, const LayerValue& from, const LayerValue& to, const Animation& animation) {
  LayerTransaction tx;
  tx.setDisableActions();
  layer_->setValue(keyPath, to);
  // Waits out its delay showing where it starts.
  layer_->addAnimation(LayerAnimation::fromAnimation(animation, keyPath, from, to, layer_->currentTime())
                           .filling(FillMode::backwards),
                       keyPath);
}

void ViewMotion::animateOffset(Point from, Point to, const Animation& a) { animate("position", from, to, a); }
// The origin stays zero because movement goes through "position".
void ViewMotion::animateSize(Size from, Size to, const Animation& a) { animate("bounds", Rect{{}, from}, Rect{{}, to}, a); }
void ViewMotion::animateOpacity(double from, double to, const Animation& a) { animate("opacity", from, to, a); }

void ViewMotion::stop() { layer_->removeAllAnimations(); }

}  // namespace vorbel
