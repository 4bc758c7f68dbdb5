#pragma once
#include <functional>
#include <memory>

#include "Platform/ViewKit/Layers/Layer.h"
#include "Platform/ViewKit/Layers/LayerAnimation.h"
#include "Platform/ViewKit/Layers/LayerTransaction.h"

namespace vorbel {

// A figure's digits as a number roll shows them: a strip of `digits` digits one `pitch` apart,
// seen through a window that clips it to one. `digit(layer, d)` colours and places the d-th.
struct DigitRoll {
  std::shared_ptr<Layer> window = Layer::make();
  std::shared_ptr<Layer> strip = Layer::make();
  double pitch;

  DigitRoll(Rect windowFrame, double pitch, int digits, const std::function<void(Layer&, int)>& digit)
      : pitch(pitch) {
    window->setFrame(windowFrame);
    window->setMasksToBounds(true);
    strip->setAnchorPoint({0, 0});
    strip->setFrame({{0, 0}, {windowFrame.width(), pitch * digits}});
    for (int d = 0; d < digits; ++d) {
      auto layer = Layer::make();
      digit(*layer, d);
      strip->addSublayer(layer);
    }
    window->addSublayer(strip);
  }
  // Rolls the strip up by one digit over a second, as the next figure comes in.
  void rollByOne() const {
    LayerTransaction tx;
    tx.setDisableActions();
    strip->addAnimation(LayerAnimation::basic("position", Point{0, 0}, Point{0, -pitch}, 1), "roll");
    strip->setPosition({0, -pitch});
  }
};

}  // namespace vorbel
