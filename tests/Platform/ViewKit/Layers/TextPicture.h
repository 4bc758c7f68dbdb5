#pragma once
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>

namespace vorbel {

// `text` antialiased in one colour, centred in a clear picture of `size` points at a device pixel
// ratio of `scale`: what a figure's digits are before they are blurred.
inline QImage textPicture(const QString& text, QColor colour, QSize size, int scale, int pixelSize) {
  QImage image(size * scale, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  image.setDevicePixelRatio(scale);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QFont font;
  font.setPixelSize(pixelSize);
  painter.setFont(font);
  painter.setPen(colour);
  painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, text);
  return image;
}

}  // namespace vorbel
