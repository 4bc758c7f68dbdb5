/*
 * Joins the panel window, the shadow window under it and the rounded background that holds the
 * content, and passes their events to the controller's hooks. The shadow is a separate window, so
 * both setFrame() and the moved callback have to place it again. Each showing asks for the
 * compositor's present abilities and applies one look to all three parts.
 */
#include "Vorbel/Windows/FloatingPanel.h"

#include "MonitorUI/Theme/Theme.h"
#include "Platform/Desktop/Windows/Compositor.h"
#include "Platform/Desktop/Windows/MenuLook.h"
#include "Platform/Desktop/Windows/MenuTitles.h"

namespace vorbel {

namespace {

// Uses the same corner radius as the background, so the shadow follows the panel's outline.
ShadowLook panelShadow() {
  const Theme::Shadow& token = Theme::Shadow::floatingPanel;
  return {token.radius, token.y, token.opacity, RoundedMaskRadius::floatingPanel};
}

Color panelTint() { return Theme::colors(ColorScheme::dark).floatBg; }

// Passes the length along, since a string_view need not end in a null character.
QString text(std::string_view words) { return QString::fromUtf8(words.data(), qsizetype(words.size())); }

}  // namespace

FloatingPanel::FloatingPanel(HostingView* content, FloatingPanelHooks hooks, std::function<Compositing()> compositing)
    : hooks_(std::move(hooks)),
      shadow_(panelShadow()),
      background_(new DropdownBackground(content, RoundedMaskRadius::floatingPanel, panelTint())),
      compositing_(compositing ? std::move(compositing) : std::function<Compositing()>(displayCompositing)) {
  panel_.setContent(background_);
  content->setOnSizeChange([this] {
    if (hooks_.sizeChanged) hooks_.sizeChanged();
  });
  panel_.setMakeContextMenu([this] { return makeMenu(); });
  // The shadow is placed before the hook runs, so it follows the panel even when no hook is set.
  panel_.setOnMoved([this](bool byDrag) {
    shadow_.place(panel_.frame());
    if (hooks_.moved) hooks_.moved(byDrag);
  });
  panel_.setOnSeenChanged([this](bool) {
    if (hooks_.seenChanged) hooks_.seenChanged();
  });
}

void FloatingPanel::setFrame(const Rect& frame) {
  panel_.setFrame(frame);
  shadow_.place(frame);
}

Size FloatingPanel::fittingSize() const {
  const QSize hint = background_->sizeHint();
  return {double(hint.width()), double(hint.height())};
}

void FloatingPanel::show() {
  // Asked at every showing: a compositor may have started or ended since the last. Where it
  // blurs behind windows, the panel keeps its own translucent tint over that blur.
  const DropdownLook look = DropdownLook::forDisplay(compositing_(), {true, panelTint().opacity, true, false});
  showInLook(look, panel_, *background_, shadow_);
}

void FloatingPanel::hide() {
  panel_.hide();
  shadow_.hide();
}

// Builds a new menu at each call from what the hook describes at that moment, or returns null
// without a menu hook.
QMenu* FloatingPanel::makeMenu() const {
  if (!hooks_.menu) return nullptr;
  const FloatingPanelMenu described = hooks_.menu();
  auto* menu = new QMenu();
  menu->setAttribute(Qt::WA_DeleteOnClose);
  QMenu* layouts = menu->addMenu(text(FloatingPanelMenu::layoutTitle));
  for (const FloatingPanelLayoutChoice& choice : described.layouts) {
    QAction* item = addTitledAction(*layouts, choice.name);
    item->setCheckable(true);
    item->setChecked(choice.isActive);
    // The hook and the id are copied into the connection, because the described menu is a local
    // that is gone by the time an item is picked.
    QObject::connect(item, &QAction::triggered, menu, [pick = hooks_.pickLayout, id = choice.id] {
      if (pick) pick(id);
    });
  }
  auto add = [menu](std::string_view title, const std::function<void()>& action) {
    QAction* item = menu->addAction(text(title));
    QObject::connect(item, &QAction::triggered, menu, [action] {
      if (action) action();
    });
    return item;
  };
  add(FloatingPanelMenu::editLayoutsTitle, hooks_.editLayouts);
  menu->addSeparator();
  // Stays in the menu but greyed out when there is no machine to open.
  add(FloatingPanelMenu::openDetailsTitle, hooks_.openDetails)->setEnabled(described.canOpenDetails);
  add(FloatingPanelMenu::closeTitle, hooks_.closeFromMenu);
  styleMenu(*menu, ColorScheme::dark);  // as dark as the panel
  return menu;
}

}  // namespace vorbel
