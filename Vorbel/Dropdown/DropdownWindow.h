#pragma once
// The dropdown's real windows: a dropdown panel (a popup that holds the keyboard and is
// dismissed by a click outside it) showing the content on its rounded background, and the
// shadow window below it, moved with it. Made once and shown again.
#include <QWidget>

#include "Platform/Desktop/Windows/Compositor.h"
#include "Platform/Desktop/Windows/Panel.h"
#include "Platform/Desktop/Windows/ShadowWindow.h"
#include "Vorbel/Dropdown/DropdownBackground.h"
#include "Vorbel/Dropdown/DropdownSurface.h"

namespace vorbel {

// How the dropdown (and the floating panel, with its own tint) is drawn on a display: with a
// compositor, its shadow window; where the compositor also blurs behind windows, a tint nearly
// opaque over that blur; where it does not, an opaque tint, so text behind it never reads
// through; without a compositor, no shadow window (it would be an opaque rectangle), an opaque
// tint and the window shaped to its rounded outline (translucent pixels, the corners outside it
// too, show black).
struct DropdownLook {
  bool shadow = true;
  double tintOpacity = 1;
  bool blurBehind = false;
  bool shapedToOutline = false;
  static constexpr double compositedTint = 0.94;
  static constexpr DropdownLook blurred() { return {true, compositedTint, true, false}; }
  // `whenBlurred` is the look where the compositor blurs behind windows.
  static DropdownLook forDisplay(Compositing compositing, DropdownLook whenBlurred = blurred()) {
    if (!compositing.composites) return {false, 1, false, true};
    if (!compositing.blursBehind) return {true, 1, false, false};
    return whenBlurred;
  }
  bool operator==(const DropdownLook&) const = default;
};

// Shows `panel` on `background` in `look`, with its shadow window below it or without one.
void showInLook(const DropdownLook& look, Panel& panel, DropdownBackground& background, ShadowWindow& shadow);

class DropdownWindow final : public DropdownSurface {
 public:
  // Takes ownership of `content`, whose size hint is the dropdown's ideal size. `compositing`
  // tells, each time the dropdown opens, what the display's compositor does (the live answer
  // when not given).
  explicit DropdownWindow(QWidget* content, std::function<Compositing()> compositing = {});

  Rect frame() const override { return panel_.frame(); }
  void setFrame(const Rect& frame) override;
  double fittingHeight() const override;
  void show() override;
  void hide() override;
  bool isVisible() const override { return panel_.isVisible(); }
  void setOnKey(std::function<bool(const PanelKeyPress&)> onKey) override { panel_.setOnKey(std::move(onKey)); }
  void setOnDismissed(std::function<void()> onDismissed) override;
  void setOnContentResized(std::function<void()> onResized) override {
    background_->setOnContentResized(std::move(onResized));
  }

  Panel& panel() { return panel_; }
  const ShadowWindow& shadow() const { return shadow_; }
  const DropdownBackground& background() const { return *background_; }
  const DropdownLook& look() const { return look_; }

 private:
  ShadowWindow shadow_;
  Panel panel_{PanelKind::dropdown};
  DropdownBackground* background_;  // owned by the panel
  std::function<Compositing()> compositing_;
  DropdownLook look_;
};

}  // namespace vorbel
