#include "Vorbel/Dropdown/DropdownBackground.h"

#include <QEvent>
#include <QHideEvent>
#include <QPaintEvent>
#include <QPainter>

#include "Platform/Desktop/Hosting/HostingView.h"
#include "Platform/Desktop/Hosting/PaintBands.h"
#include "Vorbel/Windows/QtColor.h"

namespace vorbel {

DropdownBackground::DropdownBackground(QWidget* content, double radius, Color tint)
    : content_(content), radius_(radius), tint_(tint) {
  setAttribute(Qt::WA_TranslucentBackground);
  content_->setParent(this);
  // Hosted views draw the background beneath themselves with their own painter: a frame then
  // paints no widget but them.
  if (auto* hosting = dynamic_cast<HostingView*>(content_))
    hosting->setBackdrop([this](QPainter& painter, const QRectF& part) { drawPart(painter, part); });
}

void DropdownBackground::setTintOpacity(double opacity) {
  if (opacity == tint_.opacity) return;
  tint_.opacity = opacity;
  mask_ = QImage();
  drawn_ = QImage();
  update();
  // Hosted views draw it beneath themselves: Qt counts on them to repaint what they cover.
  content_->update();
}

void DropdownBackground::setShapedToOutline(bool shaped) {
  if (shaped != shaped_) {
    drawn_ = QImage();
    update();
    content_->update();
  }
  shaped_ = shaped;
  applyShape();
}

void DropdownBackground::applyShape() {
  // The background fills its window.
  if (shaped_) {
    window()->setMask(roundedRegion(size(), radius_));
  } else if (!window()->mask().isEmpty()) {
    window()->clearMask();
  }
}

QSize DropdownBackground::sizeHint() const { return content_->sizeHint(); }

bool DropdownBackground::event(QEvent* event) {
  // A child's updateGeometry() arrives here: its ideal size changed.
  if (event->type() == QEvent::LayoutRequest && onResized_) onResized_();
  return QWidget::event(event);
}

void DropdownBackground::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  for (const QRectF& band : paintBands(event->region(), devicePixelRatioF())) drawPart(painter, band);
}

void DropdownBackground::drawPart(QPainter& painter, const QRectF& part) {
  // Drawn once per size, scale and tint; a paint copies the part it repaints, unscaled.
  const double scale = devicePixelRatioF();
  if (drawn_.size() != size() * scale || drawn_.devicePixelRatio() != scale) {
    // Shaped, the window may have no alpha channel and keeps whatever its last paint left
    // beneath: the picture is opaque, its translucent pixels over black as a window with alpha
    // shows them where nothing composites, and each paint copies it over what was there.
    drawn_ = QImage(size() * scale, shaped_ ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    drawn_.setDevicePixelRatio(scale);
    drawn_.fill(shaped_ ? Qt::black : Qt::transparent);
    // The panels are always dark; the mask is drawn at the highest scale a screen may have. Made
    // at the first showing, not with the panel at start: drawing it wakes Qt's painting pool.
    if (mask_.isNull()) mask_ = roundedMaskImage(radius_, 3, toQColor(tint_));
    QPainter background(&drawn_);
    drawRoundedMask(background, QRectF(rect()), mask_, radius_);
  }
  painter.setClipRect(part);
  painter.drawImage(part, drawn_, QRectF(part.topLeft() * scale, part.size() * scale));
}

void DropdownBackground::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // Closed, not minimised: the picture, as large as the panel, is not kept for the next opening,
  // which draws it again in a moment.
  if (!event->spontaneous()) drawn_ = QImage();
}

void DropdownBackground::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  content_->setGeometry(rect());
  applyShape();
}

}  // namespace vorbel
