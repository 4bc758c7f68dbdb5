#include "Platform/ViewKit/Canvas.h"

#include "Platform/ViewKit/Image.h"
#include "Platform/ViewKit/Internal/Drawing.h"
#include "Platform/ViewKit/Internal/ResolvedText.h"
#include "Platform/ViewKit/Internal/Symbols.h"
#include "Platform/ViewKit/Internal/TextEngine.h"
#include "Platform/ViewKit/Internal/ViewNode.h"
#include "Platform/ViewKit/Text.h"

#include <algorithm>
#include <cmath>

namespace vorbel {


struct GraphicsContext::State {
  QTransform base;       // the canvas's own coordinates
  QTransform transform;  // changes made through this context
  QPainterPath clip;     // in the canvas's coordinates
  bool clipped = false;
  double baseOpacity = 1;
  double opacity = 1;
  EnvironmentValues environment;
};

GraphicsContext::GraphicsContext(QPainter& painter, const EnvironmentValues& environment)
    : painter_(&painter), state_(std::make_unique<State>()) {
  state_->base = painter.transform();
  state_->baseOpacity = painter.opacity();
  state_->environment = environment;
}
GraphicsContext::~GraphicsContext() = default;
GraphicsContext::GraphicsContext(const GraphicsContext& o) : painter_(o.painter_), state_(std::make_unique<State>(*o.state_)) {}
GraphicsContext& GraphicsContext::operator=(const GraphicsContext& o) {
  painter_ = o.painter_;
  *state_ = *o.state_;
  return *this;
}

const EnvironmentValues& GraphicsContext::environment() const { return state_->environment; }
double GraphicsContext::opacity() const { return state_->opacity; }
void GraphicsContext::setOpacity(double opacity) { state_->opacity = std::clamp(opacity, 0.0, 1.0); }
void GraphicsContext::translateBy(double x, double y) { state_->transform = QTransform::fromTranslate(x, y) * state_->transform; }
void GraphicsContext::scaleBy(double x, double y) { state_->transform = QTransform::fromScale(x, y) * state_->transform; }
void GraphicsContext::rotate(Angle angle) {
  QTransform r;
  r.rotateRadians(angle.radians);
  state_->transform = r * state_->transform;
}

void GraphicsContext::clip(const Path& path, FillRule rule) {
  QPainterPath mapped = state_->transform.map(toQPainterPath(path, rule));
  state_->clip = state_->clipped ? state_->clip.intersected(mapped) : mapped;
  state_->clipped = true;
}

void GraphicsContext::apply() const {
  painter_->setTransform(state_->base);
  if (state_->clipped)
    painter_->setClipPath(state_->clip, Qt::IntersectClip);
  painter_->setTransform(state_->transform * state_->base);
  painter_->setOpacity(state_->baseOpacity * state_->opacity);
}

void GraphicsContext::fill(const Path& path, const Shading& shading, FillRule rule) {
  painter_->save();
  apply();
  painter_->fillPath(toQPainterPath(path, rule), toQBrush(shading, state_->environment.colorScheme));
  painter_->restore();
}

namespace {

// A window repaints in bands a few dozen rows high, and Qt rasterizes a line's whole outline
// however little of it the clip shows: a chart's line would cost, band by band, as many times
// its whole. Only the segments whose line can reach the clip (two device pixels more, for
// antialiasing) are stroked; what shows there is the same. Dashes would start elsewhere, so
// dashed lines are stroked whole.
Path partInReachOfClip(const QPainter& painter, const Path& path, const StrokeStyle& style) {
  const QTransform device = painter.deviceTransform();
  if (!painter.hasClipping() || !style.dash.empty() || device.type() > QTransform::TxScale) return path;
  const double scale = std::min(std::abs(device.m11()), std::abs(device.m22()));
  if (scale <= 0) return path;
  const double reach = strokeReach(style) + 2 / scale;
  const QRectF area = painter.clipBoundingRect().adjusted(-reach, -reach, reach, reach);
  return path.segmentsWithin(Rect{{area.x(), area.y()}, {area.width(), area.height()}});
}

}  // namespace

void GraphicsContext::stroke(const Path& path, const Shading& shading, const StrokeStyle& style) {
  painter_->save();
  apply();
  painter_->strokePath(toQPainterPath(partInReachOfClip(*painter_, path, style)),
                       toQPen(style, toQBrush(shading, state_->environment.colorScheme)));
  painter_->restore();
}

void GraphicsContext::stroke(const Path& path, const Shading& shading, double lineWidth) {
  StrokeStyle s;
  s.lineWidth = lineWidth;
  stroke(path, shading, s);
}

void GraphicsContext::draw(const Text& text, Point point, UnitPoint anchor) {
  const EnvironmentValues& env = state_->environment;
  ResolvedPieces r = resolvePieces(text.pieces(), env);
  r.options.lineLimit = 1;
  TextLayout layout = layoutText(r.spans, r.options, ProposedSize::unspecified());
  Rect box{{point.x - anchor.x * layout.size.width, point.y - anchor.y * layout.size.height}, layout.size};
  painter_->save();
  apply();
  drawText(*painter_, layout, box, TextAlignment::leading, pieceBrushes(text.pieces(), box, env));
  painter_->restore();
}

void GraphicsContext::draw(const Image& image, Point point, UnitPoint anchor) {
  SymbolMetrics m = symbolMetrics(image.source(), state_->environment);
  if (!m.found) return;
  draw(image, Rect{{point.x - anchor.x * m.size.width, point.y - anchor.y * m.size.height}, m.size});
}

void GraphicsContext::draw(const Image& image, const Rect& rect) {
  if (!symbolMetrics(image.source(), state_->environment).found) return;
  painter_->save();
  apply();
  drawSymbol(*painter_, image.source(), rect, toQColor(state_->environment.resolvedForeground(), state_->environment.colorScheme));
  painter_->restore();
}

void GraphicsContext::drawLayer(const std::function<void(GraphicsContext&)>& body) const {
  GraphicsContext copy(*this);
  body(copy);
}

namespace {

class CanvasNode final : public ViewNode {
 public:
  explicit CanvasNode(CanvasRenderer r, detail::Dependencies deps = {}) : renderer_(std::move(r)), deps_(std::move(deps)) {}
  // Drawings cannot be compared: only canvases that name what they draw from can be equal.
  bool equals(const ViewNode& o) const override { return deps_.same(static_cast<const CanvasNode&>(o).deps_); }
  Size sizeThatFits(Node&, ProposedSize p) const override { return p.replacingUnspecified(); }
  bool hitsSelf(const Node& node, Point p) const override { return node.frame.contains(p); }
  void draw(const Node& node, DrawContext& cx) const override {
    QPainter& p = *cx.painter;
    p.save();
    p.setClipRect(QRectF(node.frame.minX(), node.frame.minY(), node.frame.width(), node.frame.height()), Qt::IntersectClip);
    p.translate(node.frame.minX(), node.frame.minY());
    GraphicsContext context(p, node.env);
    renderer_(context, node.frame.size);
    p.restore();
  }

 private:
  CanvasRenderer renderer_;
  detail::Dependencies deps_;
};

}  // namespace

View Canvas(CanvasRenderer renderer) { return View(std::make_shared<CanvasNode>(std::move(renderer))); }
View detail::makeCanvas(CanvasRenderer renderer, std::shared_ptr<const void> deps, const std::type_info& type,
                        bool (*same)(const void*, const void*)) {
  return View(std::make_shared<CanvasNode>(std::move(renderer), Dependencies{std::move(deps), &type, same}));
}

}  // namespace vorbel
