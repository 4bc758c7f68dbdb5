/*
 * Holds one sublayer showing a rendered image. Layer changes run with implicit actions disabled,
 * so the fade added for a new key is the only motion started here.
 */
#include "MonitorUI/Charts/LiveSwap.h"

#include "MonitorUI/Charts/LiveLayerView.h"

namespace vorbel {

LiveSwapView::LiveSwapView() {
  LayerTransaction tx;
  tx.setDisableActions();
  picture_->setAnchorPoint({0, 0});
  picture_->setContentsGravity(ContentsGravity::center);
  layer().addSublayer(picture_);
}

void LiveSwapView::update(const LiveSwapKey& key, Draw draw, double scale) {
  // Stored even under an unchanged key, so a later redraw at another scale uses the newest
  // drawing.
  draw_ = std::move(draw);
  const bool rescaled = scale != scale_;
  scale_ = scale;
  if (shown_ == key) {
    if (rescaled) redraw(scale);  // the window moved to a screen of another scale
    return;
  }
  // Read before shown_ is overwritten: a first picture has nothing to fade from.
  const bool fade = shown_.has_value();
  shown_ = key;
  redraw(scale);
  if (fade) picture_->addAnimation(LayerAnimation::fade(fadeSeconds).framed(kLiveFrameRates), "swap");
}

void LiveSwapView::redraw(double scale) {
  LayerTransaction tx;
  tx.setDisableActions();
  picture_->setContents(draw_ ? draw_(scale) : nullptr, scale);
}

void LiveSwapView::layout() {
  LayerTransaction tx;
  tx.setDisableActions();
  picture_->setFrame({{0, 0}, size()});
}

}  // namespace vorbel
