#include "Vorbel/Dropdown/DropdownWindow.h"

#include "MonitorUI/Theme/Theme.h"
#include "Vorbel/Windows/RoundedMask.h"

namespace vorbel {

namespace {

ShadowLook dropdownShadow() {
  const Theme::Shadow& token = Theme::Shadow::dropdown;
  return {token.radius, token.y, token.opacity, RoundedMaskRadius::dropdown};
}

}  // namespace

DropdownWindow::DropdownWindow(QWidget* content)
    : shadow_(dropdownShadow()), background_(new DropdownBackground(content)) {
  panel_.setContent(background_);
}

void DropdownWindow::setFrame(const Rect& frame) {
  panel_.setFrame(frame);
  shadow_.place(frame);
}

double DropdownWindow::fittingHeight() const { return background_->sizeHint().height(); }

void DropdownWindow::show() {
  shadow_.place(panel_.frame());
  shadow_.show();
  panel_.show();
}

void DropdownWindow::hide() {
  panel_.hide();
  shadow_.hide();
}

void DropdownWindow::setOnDismissed(std::function<void()> onDismissed) {
  panel_.setOnDismissed([this, onDismissed = std::move(onDismissed)] {
    shadow_.hide();
    if (onDismissed) onDismissed();
  });
}

}  // namespace vorbel
