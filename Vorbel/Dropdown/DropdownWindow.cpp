/*
 * Drives the panel and its shadow as one pair: they are moved, shown and hidden together. The look
 * is chosen anew at each show() and applied by showInLook(), which takes the shadow's place from
 * the panel's current frame. The frame should therefore be set before showing.
 */
#include "Vorbel/Dropdown/DropdownWindow.h"

#include "MonitorUI/Theme/Theme.h"
#include "Platform/Desktop/Windows/Compositor.h"

namespace vorbel {

namespace {

ShadowLook dropdownShadow() {
  const Theme::Shadow& token = Theme::Shadow::dropdown;
  return {token.radius, token.y, token.opacity, RoundedMaskRadius::dropdown};
}

}  // namespace

// The look is applied to panel and background before the panel appears, and the shadow is shown
// first so that the panel comes in front of it.
void showInLook(const DropdownLook& look, Panel& panel, DropdownBackground& background, ShadowWindow& shadow) {
  // A window shaped to its outline shows no translucent pixel: it needs no alpha channel.
  panel.setTranslucent(!look.shapedToOutline);
  background.setTintOpacity(look.tintOpacity);
  background.setShapedToOutline(look.shapedToOutline);
  if (look.shadow) {
    shadow.place(panel.frame());
    shadow.show();
  } else {
    shadow.hide();
  }
  panel.show();
  // Asked of the top-level window that holds the background, once it is shown.
  if (look.blurBehind) askForBlurBehind(*background.window());
}

DropdownWindow::DropdownWindow(QWidget* content, std::function<Compositing()> compositing)
    : shadow_(dropdownShadow()),
      background_(new DropdownBackground(content)),
      compositing_(compositing ? std::move(compositing) : std::function<Compositing()>(displayCompositing)) {
  // From here the panel owns the background; the member is a plain pointer for later calls.
  panel_.setContent(background_);
}

void DropdownWindow::setFrame(const Rect& frame) {
  panel_.setFrame(frame);
  shadow_.place(frame);
}

double DropdownWindow::fittingHeight() const { return background_->sizeHint().height(); }

void DropdownWindow::show() {
  // Asked at every opening: a compositor may have started or ended since the last.
  look_ = DropdownLook::forDisplay(compositing_());
  showInLook(look_, panel_, *background_, shadow_);
}

void DropdownWindow::hide() {
  panel_.hide();
  shadow_.hide();
}

void DropdownWindow::setOnDismissed(std::function<void()> onDismissed) {
  // A dismissal by the desktop does not pass through hide(), so the shadow is taken down here,
  // before the controller is told.
  panel_.setOnDismissed([this, onDismissed = std::move(onDismissed)] {
    shadow_.hide();
    if (onDismissed) onDismissed();
  });
}

}  // namespace vorbel
