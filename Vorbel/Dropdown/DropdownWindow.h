#pragma once
// The dropdown's real windows: a dropdown panel (a popup that holds the keyboard and is
// dismissed by a click outside it) showing the content on its rounded background, and the
// shadow window below it, moved with it. Made once and shown again.
#include <QWidget>

#include "Platform/Desktop/Windows/Panel.h"
#include "Platform/Desktop/Windows/ShadowWindow.h"
#include "Vorbel/Dropdown/DropdownBackground.h"
#include "Vorbel/Dropdown/DropdownSurface.h"

namespace vorbel {

class DropdownWindow final : public DropdownSurface {
 public:
  // Takes ownership of `content`, whose size hint is the dropdown's ideal size.
  explicit DropdownWindow(QWidget* content);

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

 private:
  ShadowWindow shadow_;
  Panel panel_{PanelKind::dropdown};
  DropdownBackground* background_;  // owned by the panel
};

}  // namespace vorbel
