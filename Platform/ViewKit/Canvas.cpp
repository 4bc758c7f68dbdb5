#include "Platform/ViewKit/Canvas.h"

#include "Platform/ViewKit/Image.h"
#include "Platform/ViewKit/Internal/Drawing.h"
#include "Platform/ViewKit/Internal/KeptTextBlends.h"
#include "Platform/ViewKit/Internal/PaintBandRows.h"
#include "Platform/ViewKit/Internal/ResolvedText.h"
#include "Platform/ViewKit/Internal/Symbols.h"
#include "Platform/ViewKit/Internal/TextEngine.h"
#include "Platform/ViewKit/Internal/ViewNode.h"
#include "Platform/ViewKit/Text.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace vorbel {

namespace {

std::atomic<std::uint64_t>& canvasTextLayoutCount() {
  static std::atomic<std::uint64_t> count = 0;
  return count;
}

// A canvas's text on one line, at its ideal size.
TextLayout layOutCanvasText(const std::vector<TextSpan>& spans, const TextOptions& options) {
  ++canvasTextLayoutCount();
  return layoutText(spans, options, ProposedSize::unspecified());
}

// A canvas's text set on one line, and where it puts ink.
struct SetCanvasText {
  TextLayout layout;
  std::optional<Rect> ink;  // as textInk tells, once the text is drawn again
  bool inkTold = false;
};

// The texts a canvas laid out last, with their layouts: a chart's labels, drawn band by band
// at every frame of a chart sliding beneath them, are set once. Where a text puts ink is read
// from its outlines when it comes again: a canvas of more texts than are kept sets each anew.
class CanvasTextMemory {
 public:
  const SetCanvasText& text(const std::vector<TextSpan>& spans, const TextOptions& options) {
    for (Kept& k : kept_) {
      if (k.spans != spans || k.options != options) continue;
      if (!std::exchange(k.set.inkTold, true)) k.set.ink = textInk(k.set.layout);
      return k.set;
    }
    Kept made{spans, options, {layOutCanvasText(spans, options)}};
    if (kept_.size() < kMostKept) {
      kept_.push_back(std::move(made));
      return kept_.back().set;
    }
    Kept& slot = kept_[std::exchange(next_, (next_ + 1) % kMostKept)];
    slot = std::move(made);
    return slot.set;
  }
 private:
  static constexpr std::size_t kMostKept = 4;
  struct Kept {
    std::vector<TextSpan> spans;
    TextOptions options;
    SetCanvasText set;
  };
  std::vector<Kept> kept_;
  std::size_t next_ = 0;
};

// The memory of the canvas being drawn on this thread, if any.
CanvasTextMemory*& drawnCanvasTexts() {
  thread_local CanvasTextMemory* memory = nullptr;
  return memory;
}

}  // namespace

std::uint64_t canvasTextsLaidOut() { return canvasTextLayoutCount(); }

struct GraphicsContext::State {
  QTransform base;       // the canvas's own coordinates
  QTransform transform;  // changes made through this context
  QPainterPath clip;     // in the canvas's coordinates
  bool clipped = false;
  double baseOpacity = 1;
  double opacity = 1;
  BlendMode blendMode = BlendMode::normal;
  EnvironmentValues environment;
  bool* drewText = nullptr;  // shared with copies
  // The painter's clip bounds (none: no clip) under the base transform, read at the first ask:
  // every drawing sets its own clip and transform and puts the painter's back.
  std::optional<std::optional<QRectF>> painterClip;
  void notesText() const {
    if (drewText) *drewText = true;
  }
};

GraphicsContext::GraphicsContext(QPainter& painter, const EnvironmentValues& environment)
    : GraphicsContext(painter, environment, nullptr) {}

GraphicsContext::GraphicsContext(QPainter& painter, const EnvironmentValues& environment, bool* drewText)
    : painter_(&painter), state_(std::make_unique<State>()) {
  state_->base = painter.transform();
  state_->baseOpacity = painter.opacity();
  state_->environment = environment;
  state_->drewText = drewText;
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
void GraphicsContext::setBlendMode(BlendMode mode) { state_->blendMode = mode; }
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
  if (state_->blendMode == BlendMode::destinationOut) painter_->setCompositionMode(QPainter::CompositionMode_DestinationOut);
}

void GraphicsContext::fillApplied(const Path& path, const Shading& shading, FillRule rule) {
  painter_->fillPath(toQPainterPath(path, rule), toQBrush(shading, state_->environment.colorScheme));
}

void GraphicsContext::fill(const Path& path, const Shading& shading, FillRule rule) {
  painter_->save();
  apply();
  fillApplied(path, shading, rule);
  painter_->restore();
}

namespace {

// Whether `path` is only lone straight segments, each its own subpath: Qt strokes such a path
// (with flat or square caps) segment by segment with a rasterizer of its own, not as one outline.
bool loneSegmentsOnly(const QPainterPath& path) {
  for (int i = 0, count = path.elementCount(); i < count; ++i)
    if (path.elementAt(i).type != (i % 2 ? QPainterPath::LineToElement : QPainterPath::MoveToElement)) return false;
  return true;
}
// The same read from a path's own elements, which Qt takes one for one: lone segments here are
// lone segments to Qt; a path that only Qt would take for them is at worst stroked whole.
bool loneSegmentsOnly(const Path& path) {
  const std::vector<Path::Element>& elements = path.elements();
  for (std::size_t i = 0; i < elements.size(); ++i)
    if (elements[i].verb != (i % 2 ? Path::Verb::line : Path::Verb::move)) return false;
  return true;
}

// A window repaints in bands a few dozen rows high, and Qt rasterizes a line's whole outline
// however little of it the clip shows: a chart's line would cost, band by band, as many times
// its whole. Only the segments whose line can reach the clip (two device pixels more, for
// antialiasing) are stroked; what shows there is the same. Dashes would start elsewhere, so
// dashed lines are stroked whole, as are lines that the cut would leave as lone segments only
// where the whole is not (Qt would draw those in another way).
QPainterPath partInReachOfClip(const QPainter& painter, const Path& path, const StrokeStyle& style) {
  const QTransform device = painter.deviceTransform();
  if (!painter.hasClipping() || !style.dash.empty() || device.type() > QTransform::TxScale) return toQPainterPath(path);
  const double scale = std::min(std::abs(device.m11()), std::abs(device.m22()));
  if (scale <= 0) return toQPainterPath(path);
  const double reach = strokeReach(style) + 2 / scale;
  const QRectF area = painter.clipBoundingRect().adjusted(-reach, -reach, reach, reach);
  QPainterPath part = toQPainterPath(path.segmentsWithin(Rect{{area.x(), area.y()}, {area.width(), area.height()}}));
  if (!part.isEmpty() && loneSegmentsOnly(part) && !loneSegmentsOnly(path)) return toQPainterPath(path);
  return part;
}

}  // namespace

void GraphicsContext::strokeApplied(const Path& path, const Shading& shading, const StrokeStyle& style) {
  painter_->strokePath(partInReachOfClip(*painter_, path, style),
                       toQPen(style, toQBrush(shading, state_->environment.colorScheme)));
}

void GraphicsContext::stroke(const Path& path, const Shading& shading, const StrokeStyle& style) {
  painter_->save();
  apply();
  strokeApplied(path, shading, style);
  painter_->restore();
}

void GraphicsContext::fillAndStroke(const Path& area, const Shading& fillShading, const Path& lines,
                                    const Shading& strokeShading, const StrokeStyle& style) {
  painter_->save();
  apply();
  fillApplied(area, fillShading, FillRule::nonZero);
  strokeApplied(lines, strokeShading, style);
  painter_->restore();
}

void GraphicsContext::stroke(const Path& path, const Shading& shading, double lineWidth) {
  StrokeStyle s;
  s.lineWidth = lineWidth;
  stroke(path, shading, s);
}

void GraphicsContext::draw(const Text& text, Point point, UnitPoint anchor) { drawText(text, point, anchor, false); }

void GraphicsContext::drawStill(const Text& text, Point point, UnitPoint anchor) { drawText(text, point, anchor, true); }

void GraphicsContext::drawText(const Text& text, Point point, UnitPoint anchor, bool still) {
  state_->notesText();
  const EnvironmentValues& env = state_->environment;
  ResolvedPieces r = resolvePieces(text.pieces(), env);
  r.options.lineLimit = 1;
  CanvasTextMemory* memory = drawnCanvasTexts();
  std::optional<TextLayout> own;
  if (!memory) own = layOutCanvasText(r.spans, r.options);
  const SetCanvasText* set = memory ? &memory->text(r.spans, r.options) : nullptr;
  const TextLayout& layout = set ? set->layout : *own;
  Rect box{{point.x - anchor.x * layout.size.width, point.y - anchor.y * layout.size.height}, layout.size};
  // A window repaints a chart band by band, and most bands miss its labels.
  if (set && set->ink && !mayShow(set->ink->offsetBy(box.minX(), box.minY()))) return;
  painter_->save();
  apply();
  const std::vector<QBrush> brushes = pieceBrushes(text.pieces(), box, env);
  const bool oneColor = brushes.size() == 1 && brushes.front().style() == Qt::SolidPattern;
  if (!(still && set && set->ink && oneColor &&
        KeptTextBlends::forThread().draw(*painter_, layout, box, set->ink->offsetBy(box.minX(), box.minY()),
                                         brushes.front().color())))
    vorbel::drawText(*painter_, layout, box, TextAlignment::leading, brushes);
  painter_->restore();
}

void GraphicsContext::draw(const Image& image, Point point, UnitPoint anchor) {
  SymbolMetrics m = symbolMetrics(image.source(), state_->environment);
  if (!m.found) return;
  draw(image, Rect{{point.x - anchor.x * m.size.width, point.y - anchor.y * m.size.height}, m.size});
}

void GraphicsContext::draw(const Image& image, const Rect& rect) {
  if (!symbolMetrics(image.source(), state_->environment).found) return;
  state_->notesText();
  painter_->save();
  apply();
  drawSymbol(*painter_, image.source(), rect, toQColor(state_->environment.resolvedForeground(), state_->environment.colorScheme));
  painter_->restore();
}

bool GraphicsContext::mayShow(const Rect& ink) const {
  const std::optional<Rect> drawn = drawnBounds();
  if (!drawn) return true;
  bool invertible = false;
  const QTransform worldToDevice = painter_->transform().inverted(&invertible) * painter_->deviceTransform();
  const QTransform toDevice = state_->transform * state_->base * worldToDevice;
  if (!invertible || toDevice.type() > QTransform::TxScale) return true;
  const double scale = std::min(std::abs(toDevice.m11()), std::abs(toDevice.m22()));
  if (!(scale > 0)) return true;
  // Antialiasing inks every pixel an outline touches, and Qt moves a glyph to a whole pixel row
  // and a quarter-pixel column: less than a pixel beyond the outline; two to spare.
  constexpr double kInkReachPixels = 2;
  const double reach = kInkReachPixels / scale;
  return ink.insetBy(-reach, -reach).intersects(*drawn);
}

std::optional<Rect> GraphicsContext::drawnBounds() const {
  if (!state_->painterClip)
    state_->painterClip = painter_->hasClipping()
                              ? std::optional(painter_->transform().mapRect(painter_->clipBoundingRect()))
                              : std::nullopt;
  if (!*state_->painterClip) return std::nullopt;
  const QRectF& onDevice = **state_->painterClip;
  bool invertible = false;
  const QTransform back = (state_->transform * state_->base).inverted(&invertible);
  if (!invertible) return std::nullopt;
  QRectF here = back.mapRect(onDevice);
  if (state_->clipped) here &= state_->clip.boundingRect();
  return Rect{{here.x(), here.y()}, {here.width(), here.height()}};
}

void GraphicsContext::drawLayer(const std::function<void(GraphicsContext&)>& body) const {
  GraphicsContext copy(*this);
  body(copy);
}

void GraphicsContext::drawTransparencyLayer(const Rect& bounds, const std::function<void(GraphicsContext&)>& body) const {
  const auto drawInto = [&](QPainter& p) {
    // Clipped to its own pixels: what is drawn in it can tell how little of it shows.
    const QTransform placed = p.transform();
    p.resetTransform();
    p.setClipRect(QRect(0, 0, p.device()->width(), p.device()->height()));
    p.setTransform(placed);
    GraphicsContext inner(p, state_->environment, state_->drewText);
    inner.state_->transform = state_->transform;
    inner.state_->clip = state_->clip;
    inner.state_->clipped = state_->clipped;
    body(inner);
  };
  painter_->save();
  painter_->setTransform(state_->base);  // the layer's painter starts where this context's coordinates do
  const QRectF inBase = state_->transform.mapRect(QRectF(bounds.minX(), bounds.minY(), bounds.width(), bounds.height()));
  const QImage layer = paintLayer(*painter_, Rect{{inBase.x(), inBase.y()}, {inBase.width(), inBase.height()}}, 1, drawInto);
  GraphicsContext placing(*this);
  placing.state_->clipped = false;  // it acted inside the layer
  placing.apply();
  vorbel::drawLayer(*painter_, layer, layer.offset());
  painter_->restore();
}

namespace {

// What a canvas keeps between the repaints of a window: its drawing at the device's resolution
// (transparent where it draws nothing), what it was drawn for, and the parts of it that a
// change made stale; and the part of the last changes not yet damaged.
struct KeptCanvas {
  QImage pixels;
  QTransform scale;  // device pixels per point it was drawn at
  double opacity = 1;
  EnvironmentValues drawnWith;
  std::optional<QRect> stale;  // in its pixels
  bool drawsText = false;

  CanvasTextMemory texts;

  std::optional<Rect> changedPart;  // in the canvas's points
  bool changedWhole = false;
  EnvironmentValues changedFrom;

  // A change of the description: of `part` alone, or of all of it.
  void note(const std::optional<Rect>& part, const EnvironmentValues& env) {
    if (!changedPart && !changedWhole) changedFrom = env;
    if (!part) {
      pixels = QImage();
      stale.reset();
      changedWhole = true;
      changedPart.reset();
      return;
    }
    if (!changedWhole) changedPart = changedPart ? changedPart->unionWith(*part) : *part;
    if (pixels.isNull()) return;
    const QRect inPixels = scale.mapRect(QRectF(part->minX(), part->minY(), part->width(), part->height()))
                               .toAlignedRect() &
                           pixels.rect();
    if (!inPixels.isEmpty()) stale = stale ? stale->united(inPixels) : inPixels;
  }
};

// While a canvas draws, the texts it draws are laid out from its memory.
class TextMemoryInUse {
 public:
  explicit TextMemoryInUse(KeptCanvas* kept)
      : before_(std::exchange(drawnCanvasTexts(), kept ? &kept->texts : nullptr)) {}
  ~TextMemoryInUse() { drawnCanvasTexts() = before_; }
  TextMemoryInUse(const TextMemoryInUse&) = delete;
  TextMemoryInUse& operator=(const TextMemoryInUse&) = delete;

 private:
  CanvasTextMemory* before_;
};

// A picture larger than this is not kept: a canvas that size is drawn directly.
constexpr qint64 kMostKeptPixels = 2048 * 2048;

class CanvasNode final : public ViewNode {
 public:
  explicit CanvasNode(CanvasRenderer r, detail::Dependencies deps = {}, detail::ErasedCanvasChange change = {})
      : renderer_(std::move(r)), deps_(std::move(deps)), change_(std::move(change)) {}
  // Drawings cannot be compared: only canvases that name what they draw from can be equal.
  bool equals(const ViewNode& o) const override { return deps_.same(static_cast<const CanvasNode&>(o).deps_); }
  Size sizeThatFits(Node&, ProposedSize p) const override { return p.replacingUnspecified(); }
  // Whatever it draws, it takes what it is offered: a new drawing leaves the sizes around it.
  bool laysOutAlike(const ViewNode&) const override { return true; }
  bool hitsSelf(const Node& node, Point p) const override { return node.frame.contains(p); }

  void appeared(Node& node) const override { node.hooks = std::make_shared<KeptCanvas>(); }
  void updated(Node& node, const ViewNode& previous) const override {
    auto* kept = static_cast<KeptCanvas*>(node.hooks.get());
    if (!kept) return;
    const auto& before = static_cast<const CanvasNode&>(previous);
    std::optional<Rect> part;
    if (change_ && deps_.value && before.deps_.value && *deps_.type == *before.deps_.type)
      part = change_(before.deps_.value.get(), deps_.value.get(), node.frame.size);
    kept->note(part, *node.env);
  }
  std::optional<Rect> takeRedrawnPart(Node& node) const override {
    auto* kept = static_cast<KeptCanvas*>(node.hooks.get());
    if (!kept) return std::nullopt;
    const std::optional<Rect> part = std::exchange(kept->changedPart, std::nullopt);
    const bool whole = std::exchange(kept->changedWhole, false);
    if (whole || !part || !kept->changedFrom.drawsAlike(*node.env)) return std::nullopt;
    const Rect placed = part->offsetBy(node.frame.minX(), node.frame.minY());
    return placed.intersects(node.frame) ? placed.intersectionWith(node.frame) : Rect{};
  }

  void draw(const Node& node, DrawContext& cx) const override {
    auto* kept = cx.keepsPictures ? static_cast<KeptCanvas*>(node.hooks.get()) : nullptr;
    if (kept && !kept->drawsText && drawKept(node, *cx.painter, *kept)) return;
    QPainter& p = *cx.painter;
    p.save();
    p.setClipRect(QRectF(node.frame.minX(), node.frame.minY(), node.frame.width(), node.frame.height()), Qt::IntersectClip);
    p.translate(node.frame.minX(), node.frame.minY());
    GraphicsContext context(p, *node.env);
    {
      const TextMemoryInUse texts(static_cast<KeptCanvas*>(node.hooks.get()));
      renderer_(context, node.frame.size);
    }
    p.restore();
  }

 private:
  // Copies the kept picture, drawn first where it is missing or stale. False when it cannot be
  // used here: the canvas falls on no whole device pixel (a copy would be resampled), draws in
  // another mode than over what lies below, or draws text.
  bool drawKept(const Node& node, QPainter& p, KeptCanvas& kept) const {
    if (p.compositionMode() != QPainter::CompositionMode_SourceOver) return false;
    const QTransform device = p.deviceTransform();
    if (device.type() > QTransform::TxScale || device.m11() <= 0 || device.m22() <= 0) return false;
    const QRectF area = device.mapRect(QRectF(node.frame.minX(), node.frame.minY(), node.frame.width(), node.frame.height()));
    const QRect pixels = area.toAlignedRect();
    if (pixels.isEmpty()) return true;
    constexpr double kOnPixel = 1e-3;
    if (std::abs(area.left() - pixels.left()) > kOnPixel || std::abs(area.top() - pixels.top()) > kOnPixel ||
        qint64(pixels.width()) * pixels.height() > kMostKeptPixels)
      return false;
    const QTransform scale = QTransform::fromScale(device.m11(), device.m22());
    const bool same = !kept.pixels.isNull() && kept.pixels.size() == pixels.size() && kept.scale == scale &&
                      kept.opacity == p.opacity() && kept.drawnWith.drawsAlike(*node.env);
    if (!same) {
      kept.pixels = QImage(pixels.size(), QImage::Format_ARGB32_Premultiplied);
      kept.pixels.fill(Qt::transparent);
      kept.scale = scale;
      kept.opacity = p.opacity();
      kept.drawnWith = *node.env;
      kept.stale = kept.pixels.rect();
    }
    if (kept.stale) render(node, kept, *std::exchange(kept.stale, std::nullopt));
    if (kept.drawsText) {
      kept.pixels = QImage();
      return false;
    }
    const double ratio = p.device() ? p.device()->devicePixelRatioF() : 1;
    kept.pixels.setDevicePixelRatio(ratio);
    p.save();
    p.resetTransform();
    p.setOpacity(1);  // the picture holds its opacity
    p.drawImage(QPointF(pixels.topLeft()) / ratio, kept.pixels);
    p.restore();
    return true;
  }

  // Draws `part` of the picture (its pixels) again, from clear, band by band as a window paints,
  // so that no fill of a tall picture wakes Qt's thread pool; a small part (the newest columns of
  // a chart, its line and dot) in one pass. A canvas that draws text keeps no picture, so its
  // first band is enough to tell.
  //
  // The painter paints on the picture's pixels up to the part's right and lower edges, not on the
  // whole picture: Qt works out a path's coverage over all of its device, so a chart line's
  // curves that leave the changed columns downwards would cost their whole height. The pixels
  // stay where they are, so what lands on them is what the whole picture would get. That device
  // has a pixel ratio of 1 whatever the picture is copied at: the picture's own scale places the
  // drawing.
  void render(const Node& node, KeptCanvas& kept, const QRect& part) const {
    QImage upToPart(kept.pixels.bits(), part.right() + 1, part.bottom() + 1, kept.pixels.bytesPerLine(),
                    kept.pixels.format());
    QPainter lp(&upToPart);
    lp.setCompositionMode(QPainter::CompositionMode_Source);
    lp.fillRect(part, Qt::transparent);
    lp.setCompositionMode(QPainter::CompositionMode_SourceOver);
    lp.setRenderHint(QPainter::Antialiasing);
    lp.setRenderHint(QPainter::TextAntialiasing);
    lp.setRenderHint(QPainter::SmoothPixmapTransform);
    lp.setOpacity(kept.opacity);
    bool drewText = false;
    const int bandRows = paintPassRows(part.width(), part.height());
    for (int top = part.top(); top <= part.bottom() && !drewText; top += bandRows) {
      lp.save();
      lp.setClipRect(QRect(part.left(), top, part.width(), std::min(bandRows, part.bottom() + 1 - top)));
      lp.setTransform(kept.scale);
      lp.setClipRect(QRectF(0, 0, node.frame.width(), node.frame.height()), Qt::IntersectClip);
      GraphicsContext context(lp, *node.env, &drewText);
      const TextMemoryInUse texts(&kept);
      renderer_(context, node.frame.size);
      lp.restore();
    }
    kept.drawsText = drewText;
  }

  CanvasRenderer renderer_;
  detail::Dependencies deps_;
  detail::ErasedCanvasChange change_;
};

}  // namespace

View Canvas(CanvasRenderer renderer) { return View(std::make_shared<CanvasNode>(std::move(renderer))); }
View detail::makeCanvas(CanvasRenderer renderer, std::shared_ptr<const void> deps, const std::type_info& type,
                        bool (*same)(const void*, const void*), ErasedCanvasChange change) {
  return View(std::make_shared<CanvasNode>(std::move(renderer), Dependencies{std::move(deps), &type, same}, std::move(change)));
}

}  // namespace vorbel
