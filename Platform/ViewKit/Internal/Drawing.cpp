#include "Platform/ViewKit/Internal/Drawing.h"

#include <QImage>
#include <QLinearGradient>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>

namespace vorbel {

QColor toQColor(const Color& color, ColorScheme scheme) {
  Color c = color.resolved(scheme).toSRGB();
  auto clamp01 = [](double v) { return std::clamp(v, 0.0, 1.0); };
  return QColor::fromRgbF(float(clamp01(c.red)), float(clamp01(c.green)), float(clamp01(c.blue)),
                          float(clamp01(c.opacity)));
}

QPainterPath toQPainterPath(const Path& path, FillRule rule) {
  QPainterPath q;
  q.setFillRule(rule == FillRule::evenOdd ? Qt::OddEvenFill : Qt::WindingFill);
  for (const auto& e : path.elements()) {
    const Point* p = e.points;
    switch (e.verb) {
      case Path::Verb::move: q.moveTo(p[0].x, p[0].y); break;
      case Path::Verb::line: q.lineTo(p[0].x, p[0].y); break;
      case Path::Verb::quad: q.quadTo(p[0].x, p[0].y, p[1].x, p[1].y); break;
      case Path::Verb::cubic: q.cubicTo(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y); break;
      case Path::Verb::close: q.closeSubpath(); break;
    }
  }
  return q;
}

namespace {
QGradientStops convertedStops(const Gradient& g, ColorScheme scheme) {
  QGradientStops stops;
  for (const auto& s : g.stops) stops.append({std::clamp(s.location, 0.0, 1.0), toQColor(s.color, scheme)});
  return stops;
}

// The stops of the gradients painted lately, converted: a chart fills and strokes its newest
// columns with the same many-stop gradients at every repaint, and converting each stop's colour
// cost more than comparing the gradients. Per thread, as views may paint on worker threads; Qt
// shares the stops it is handed, so a kept list is not copied.
const QGradientStops& toStops(const Gradient& g, ColorScheme scheme) {
  struct Kept {
    Gradient gradient;
    ColorScheme scheme;
    QGradientStops stops;
  };
  constexpr std::size_t kMostKept = 4;
  thread_local std::array<std::optional<Kept>, kMostKept> kept;
  thread_local std::size_t next = 0;
  for (const auto& k : kept)
    if (k && k->scheme == scheme && k->gradient == g) return k->stops;
  std::optional<Kept>& slot = kept[std::exchange(next, (next + 1) % kMostKept)];
  slot = Kept{g, scheme, convertedStops(g, scheme)};
  return slot->stops;
}
}  // namespace

QBrush toQBrush(const ShapeStyle& style, const Rect& bounds, const EnvironmentValues& env) {
  if (auto* c = std::get_if<Color>(&style.value)) return QBrush(toQColor(*c, env.colorScheme));
  if (auto* g = std::get_if<LinearGradient>(&style.value)) {
    Point a = g->startPoint.in(bounds), b = g->endPoint.in(bounds);
    QLinearGradient q(a.x, a.y, b.x, b.y);
    q.setStops(toStops(g->gradient, env.colorScheme));
    return QBrush(q);
  }
  return QBrush(toQColor(env.resolvedForeground(), env.colorScheme));
}

QBrush toQBrush(const Shading& shading, ColorScheme scheme) {
  if (auto* c = std::get_if<Color>(&shading.value)) return QBrush(toQColor(*c, scheme));
  const auto& l = std::get<Shading::Linear>(shading.value);
  QLinearGradient q(l.startPoint.x, l.startPoint.y, l.endPoint.x, l.endPoint.y);
  q.setStops(toStops(l.gradient, scheme));
  return QBrush(q);
}

double strokeReach(const StrokeStyle& stroke) {
  const double join = stroke.lineJoin == LineJoin::miter ? std::max(stroke.miterLimit, 1.0) : 1.0;
  const double cap = stroke.lineCap == LineCap::square ? std::sqrt(2.0) : 1.0;
  return std::max(stroke.lineWidth, 1.0) / 2 * std::max(join, cap);
}

QPen toQPen(const StrokeStyle& stroke, const QBrush& brush) {
  QPen pen(brush, stroke.lineWidth);
  pen.setCapStyle(stroke.lineCap == LineCap::round    ? Qt::RoundCap
                  : stroke.lineCap == LineCap::square ? Qt::SquareCap
                                                      : Qt::FlatCap);
  pen.setJoinStyle(stroke.lineJoin == LineJoin::round   ? Qt::RoundJoin
                   : stroke.lineJoin == LineJoin::bevel ? Qt::BevelJoin
                                                        : Qt::SvgMiterJoin);
  // Qt measures the miter limit in half widths; the platform in full widths.
  pen.setMiterLimit(stroke.miterLimit * 2);
  if (!stroke.dash.empty() && stroke.lineWidth > 0) {
    // Qt measures dashes in line widths.
    QList<qreal> pattern;
    for (double d : stroke.dash) pattern.append(std::max(d, 1e-6) / stroke.lineWidth);
    if (pattern.size() % 2) pattern.append(pattern);  // an odd list repeats, as on the platform
    pen.setDashPattern(pattern);
    pen.setDashOffset(stroke.dashPhase / stroke.lineWidth);
  }
  return pen;
}

QImage paintLayer(QPainter& painter, const Rect& bounds, double scale, const std::function<void(QPainter&)>& paint,
                  LayerExtent extent) {
  // In the device's own pixels: on a high-density screen the device transform holds its pixel
  // ratio, which the painter's own transform leaves out.
  QTransform t = painter.deviceTransform();
  QRectF device = t.mapRect(QRectF(bounds.minX(), bounds.minY(), bounds.width(), bounds.height()));
  QRect pixels = device.toAlignedRect();
  if (extent == LayerExtent::visible) {
    // A window repaints a damaged strip: a layer the size of a whole card would cost every
    // frame as much as the card.
    if (painter.hasClipping()) pixels &= t.mapRect(painter.clipBoundingRect()).toAlignedRect();
    if (const QPaintDevice* target = painter.device()) {
      const double ratio = target->devicePixelRatioF();
      pixels &= QRect(0, 0, int(std::ceil(target->width() * ratio)), int(std::ceil(target->height() * ratio)));
    }
  }
  if (pixels.isEmpty()) return {};
  QImage layer(pixels.size(), QImage::Format_ARGB32_Premultiplied);
  layer.fill(Qt::transparent);
  layer.setOffset(pixels.topLeft());
  (void)scale;
  QPainter p(&layer);
  p.setRenderHints(painter.renderHints());
  p.setTransform(t * QTransform::fromTranslate(-pixels.left(), -pixels.top()));
  paint(p);
  p.end();
  return layer;
}

void drawLayer(QPainter& painter, const QImage& layer, const Rect&) { drawLayer(painter, layer, layer.offset()); }

void drawLayer(QPainter& painter, const QImage& pixels, QPoint offset) {
  if (pixels.isNull()) return;
  // Pixel for pixel onto the device. A picture of another pixel ratio is told the device's,
  // which copies its pixels: pictures kept for many frames carry the ratio they are drawn at.
  const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
  QImage atRatio = pixels;
  atRatio.setDevicePixelRatio(ratio);
  const QTransform& device = painter.deviceTransform();
  if (ratio == 1 && device.type() <= QTransform::TxTranslate && painter.paintEngine() &&
      painter.paintEngine()->type() == QPaintEngine::Raster) {
    // A painter that only moves is left as it is: Qt's raster engine adds the move back to the
    // place given and rounds the sum to its pixel, where setting the transform aside and back
    // cost more than drawing a small picture.
    painter.drawImage(QPointF(offset) - QPointF(device.dx(), device.dy()), atRatio);
    return;
  }
  // Only the transform changes: put back alone, cheaper than saving the painter's whole state
  // for each of the pictures a frame draws.
  const QTransform placed = painter.transform();
  painter.setTransform(QTransform());
  painter.drawImage(QPointF(offset) / ratio, atRatio);
  painter.setTransform(placed);
}

}  // namespace vorbel
