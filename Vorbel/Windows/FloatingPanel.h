#pragma once
// The floating panel's real window: a floating panel (never activating, on every desktop, above
// other windows; a press held back until it is a click or a drag) showing the hosted content
// on its rounded translucent ground with 12-point corners, the shadow window below it (the
// shadow where the display composites, the translucency only where it also blurs behind windows,
// like the dropdown's), and the context menu built from the controller's menu. Made once by the controller and kept.
// A compositor that starts or ends while the panel shows changes its look at once.
#include <QMenu>

#include "Platform/Desktop/Hosting/HostingView.h"
#include "Platform/Desktop/Windows/CompositorWatch.h"
#include "Platform/Desktop/Windows/Panel.h"
#include "Platform/Desktop/Windows/ShadowWindow.h"
#include "Vorbel/Dropdown/DropdownBackground.h"
#include "Vorbel/Dropdown/DropdownWindow.h"
#include "Vorbel/Windows/FloatingPanelSurface.h"

namespace vorbel {

class FloatingPanel final : public FloatingPanelSurface {
 public:
  // Takes ownership of `content`, whose size hint is the panel's ideal size. `compositing` tells,
  // each time the panel shows, what the display's compositor does (the live answer when not
  // given).
  FloatingPanel(HostingView* content, FloatingPanelHooks hooks, std::function<Compositing()> compositing = {});

  Rect frame() const override { return panel_.frame(); }
  void setFrame(const Rect& frame) override;
  Size fittingSize() const override;
  void show() override;
  void hide() override;
  bool isVisible() const override { return panel_.isVisible(); }
  bool isSeen() const override { return panel_.isSeen(); }
  bool dragStarted() const override { return panel_.dragStarted(); }

  Panel& panel() { return panel_; }
  const ShadowWindow& shadow() const { return shadow_; }
  const DropdownBackground& background() const { return *background_; }
  // The context menu as the controller describes it now; the caller owns it.
  QMenu* makeMenu() const;

 private:
  FloatingPanelHooks hooks_;
  ShadowWindow shadow_;
  Panel panel_{PanelKind::floating};
  DropdownBackground* background_;  // owned by the panel
  std::function<Compositing()> compositing_;
  CompositorWatch compositorWatch_{[this] {
    if (isVisible()) show();
  }};
};

}  // namespace vorbel
