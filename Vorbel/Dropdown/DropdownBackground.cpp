#include "Vorbel/Dropdown/DropdownBackground.h"

#include <QEvent>
#include <QPainter>

#include "MonitorUI/Theme/ThemeColors.h"
#include "Vorbel/Windows/QtColor.h"
#include "Vorbel/Windows/RoundedMask.h"

namespace vorbel {

DropdownBackground::DropdownBackground(QWidget* content) : content_(content) {
  setAttribute(Qt::WA_TranslucentBackground);
  content_->setParent(this);
  setTintOpacity(Theme::colors(ColorScheme::dark).dropdownBg.opacity);
}

void DropdownBackground::setTintOpacity(double opacity) {
  if (opacity == opacity_) return;
  opacity_ = opacity;
  // The dropdown is always dark; the mask is drawn at the highest scale a screen may have.
  Color tint = Theme::colors(ColorScheme::dark).dropdownBg;
  tint.opacity = opacity;
  mask_ = roundedMaskImage(RoundedMaskRadius::dropdown, 3, toQColor(tint));
  update();
}

QSize DropdownBackground::sizeHint() const { return content_->sizeHint(); }

bool DropdownBackground::event(QEvent* event) {
  // A child's updateGeometry() arrives here: its ideal size changed.
  if (event->type() == QEvent::LayoutRequest && onResized_) onResized_();
  return QWidget::event(event);
}

void DropdownBackground::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  drawRoundedMask(painter, QRectF(rect()), mask_, RoundedMaskRadius::dropdown);
}

void DropdownBackground::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  content_->setGeometry(rect());
}

}  // namespace vorbel
