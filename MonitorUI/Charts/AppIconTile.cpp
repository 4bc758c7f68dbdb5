/*
 * Draws the tile in one of two ways, as a layer holding the app's image or as a rounded square
 * with a symbol, then gives both the same fixed size.
 */
#include "MonitorUI/Charts/AppIconTile.h"

#include "MonitorUI/Theme/SymbolSource.h"
#include "MonitorUI/Theme/Theme.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Layers/LayerHost.h"
#include "Platform/ViewKit/Shape.h"

namespace vorbel {

namespace {

// The icon stretched over the tile.
class AppIconView final : public LayerHostView {
 public:
  void show(const AppIcon& icon) {
    LayerTransaction tx;
    // Without this the layer would fade from the old icon to the new one.
    tx.setDisableActions();
    layer().setContentsGravity(ContentsGravity::resize);
    // The scale is image pixels per point of the tile: an image 56 pixels wide gives 2. A null or
    // zero-width image falls back to 1.
    layer().setContents(icon, icon && icon->width() > 0 ? icon->width() / AppIconTile::side : 1);
  }
};

}  // namespace

View AppIconTile::body(BodyContext& cx) const {
  View tile;
  if (icon) {
    tile = LayerHost<AppIconView>([] { return std::make_unique<AppIconView>(); },
                                  [icon = icon](AppIconView& view, const EnvironmentValues&) { view.show(icon); });
  } else {
    // White at 0.08 whatever the scheme, as the tile sits on the dark chart well.
    tile = RoundedRectangle(Theme::Radius::appIcon)
               .fill(Color::white().withOpacity(0.08))
               .overlay(SymbolSource::image(placeholderSymbol)
                            .font(Font::system(14, placeholderWeight))
                            .foregroundStyle(Theme::colors(cx.environment()).iconNeutral));
  }
  return tile.frame(FixedFrame{side, side}).accessibilityHidden();
}

}  // namespace vorbel
