#pragma once
// The dropdown's background: its content on a dark tint with corners of radius 14 at any size,
// as opaque as the display needs. It tells when its content's ideal size changed.
#include <QImage>
#include <QWidget>

#include <functional>

#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/Desktop/Windows/RoundedMask.h"

namespace vorbel {

// The corner radii of the panels' backgrounds.
namespace RoundedMaskRadius {
inline constexpr double dropdown = 14;
inline constexpr double floatingPanel = 12;
}  // namespace RoundedMaskRadius

class DropdownBackground final : public QWidget {
 public:
  // Takes ownership of `content`, which fills the background. The floating panel's background
  // is the same with its own radius and tint.
  explicit DropdownBackground(QWidget* content, double radius = RoundedMaskRadius::dropdown,
                              Color tint = Theme::colors(ColorScheme::dark).dropdownBg);

  QWidget* content() const { return content_; }
  void setOnContentResized(std::function<void()> onResized) { onResized_ = std::move(onResized); }
  QSize sizeHint() const override;
  // The tint's opacity, 0 to 1.
  void setTintOpacity(double opacity);
  // Whether the window is shaped to the rounded outline (an X shape where nothing composites:
  // the translucent corners would show black), at every size; else it keeps no shape. Shaped,
  // it paints opaque pixels, those a window with alpha shows there, so its window needs none.
  void setShapedToOutline(bool shaped);
  double tintOpacity() const { return tint_.opacity; }
  // Whether it holds its drawn picture, made at the first paint after each showing.
  bool holdsPicture() const { return !drawn_.isNull(); }
  // Whether the corners' mask is made: not before the first drawing (the panels are built at
  // start, before the tray item's first picture, and most starts never open one).
  bool holdsCornerMask() const { return !mask_.isNull(); }

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void applyShape();
  // Draws the background's `part` (logical pixels) with `painter`.
  void drawPart(QPainter& painter, const QRectF& part);
  QWidget* content_;
  double radius_;
  Color tint_;
  QImage mask_;
  QImage drawn_;  // the background at the widget's size and scale
  bool shaped_ = false;
  std::function<void()> onResized_;
};

}  // namespace vorbel
