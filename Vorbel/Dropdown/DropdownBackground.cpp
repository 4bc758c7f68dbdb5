#include "Vorbel/Dropdown/DropdownBackground.h"

#include <QEvent>
#include <QPainter>

#include "MonitorUI/Theme/ThemeColors.h"
#include "Vorbel/Windows/QtColor.h"
#include "Vorbel/Windows/RoundedMask.h"

namespace vorbel {

DropdownBackground::DropdownBackground(QWidget* content, double radius, Color tint)
    : content_(content), radius_(radius) {
  setAttribute(Qt::WA_TranslucentBackground);
  content_->setParent(this);
  // The panels are always dark; the mask is drawn at the highest scale a screen may have.
  mask_ = roundedMaskImage(radius_, 3, toQColor(tint));
}

QSize DropdownBackground::sizeHint() const { return content_->sizeHint(); }

bool DropdownBackground::event(QEvent* event) {
  // A child's updateGeometry() arrives here: its ideal size changed.
  if (event->type() == QEvent::LayoutRequest && onResized_) onResized_();
  return QWidget::event(event);
}

void DropdownBackground::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  drawRoundedMask(painter, QRectF(rect()), mask_, radius_);
}

void DropdownBackground::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  content_->setGeometry(rect());
}

}  // namespace vorbel
