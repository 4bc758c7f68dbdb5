#include "Vorbel/StatusItem/TrayPicture.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "Platform/ViewKit/Rendering.h"
#include "Platform/ViewKit/ViewGraph.h"

namespace vorbel {

EnvironmentValues trayEnvironment() {
  EnvironmentValues environment;
  environment.colorScheme = ColorScheme::dark;
  return environment;
}

double fittingWidth(const View& view) {
  ViewGraph graph(trayEnvironment());
  graph.update(view);
  return std::ceil(graph.idealSize().width);
}

QImage trayPicture(const View& view, Size size, double pixelRatio) {
  RenderOptions options;
  options.scale = pixelRatio;
  options.environment = trayEnvironment();
  options.size = size;
  QImage image = renderImage(view, options);
  image.setDevicePixelRatio(pixelRatio);
  return image;
}

QImage appMarkPicture(Size size, double pixelRatio) {
  const int width = int(std::ceil(size.width * pixelRatio));
  const int height = int(std::ceil(size.height * pixelRatio));
  QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  image.setDevicePixelRatio(pixelRatio);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // Three bars rising from calm to hot, as in the app's icon, filling the middle of the square.
  const double side = std::min(size.width, size.height);
  const double left = (size.width - side) / 2, top = (size.height - side) / 2;
  const double bar = side * 0.22, gap = side * 0.11, base = top + side * 0.88;
  const struct {
    double height;
    QColor color;
  } bars[] = {{0.34, QColor(0x34, 0xc7, 0x7b)}, {0.52, QColor(0xf5, 0xb9, 0x3e)}, {0.74, QColor(0xf0, 0x57, 0x4a)}};
  double x = left + (side - 3 * bar - 2 * gap) / 2;
  for (const auto& b : bars) {
    QPainterPath path;
    path.addRoundedRect(QRectF(x, base - side * b.height, bar, side * b.height), bar * 0.25, bar * 0.25);
    painter.fillPath(path, b.color);
    x += bar + gap;
  }
  return image;
}

}  // namespace vorbel
