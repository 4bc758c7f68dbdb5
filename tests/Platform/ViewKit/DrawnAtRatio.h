#pragma once
// A laid-out graph drawn on an image of a screen's pixel ratio, with the painter scaled by
// `scale`: what a screen of ratio 2 shows should equal ratio 1 drawn twice as large.
#include "Platform/ViewKit/ViewGraph.h"

#include <QImage>
#include <QPainter>

#include <cmath>

namespace vorbel::testing {

inline QImage drawnAtRatio(const ViewGraph& graph, double ratio, double scale) {
  const Size size = graph.size();
  QImage image(int(std::ceil(size.width * ratio * scale)), int(std::ceil(size.height * ratio * scale)),
               QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  image.setDevicePixelRatio(ratio);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(scale, scale);
  graph.draw(painter);
  painter.end();
  image.setDevicePixelRatio(1);
  return image;
}

}  // namespace vorbel::testing
