#include "Platform/ViewKit/Layers/LayerRenderer.h"

#include "Platform/ViewKit/Internal/Drawing.h"
#include "Platform/ViewKit/Internal/KeptTextBlends.h"
#include "Platform/ViewKit/Layers/BlurredPictures.h"
#include "Platform/ViewKit/Layers/ContentsColumns.h"
#include "Platform/ViewKit/Layers/CoverageMasks.h"
#include "Platform/ViewKit/Layers/LayerVisibility.h"
#include "Platform/ViewKit/Layers/MaskedPictures.h"
#include "Platform/ViewKit/Layers/OutlineCut.h"
#include "Platform/ViewKit/Layers/OutlinePictures.h"
#include "Platform/ViewKit/Layers/PaintedRows.h"
#include "Platform/ViewKit/Layers/WholePixelFill.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <functional>
#include <list>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vorbel {
namespace {

QRectF toQRect(const Rect& r) { return {r.minX(), r.minY(), r.width(), r.height()}; }

double clampedRadius(const Rect& r, double radius) {
  return std::max(0.0, std::min({radius, r.width() / 2, r.height() / 2}));
}

// The mark a pass that keeps what lies beneath a layer is drawing towards, on this thread.
thread_local LayerTreeMark* keepingMark = nullptr;

// What a layer shows at `time`: a still layer's model, or a moving layer's presentation as it keeps
// it, read in place. Copied into `moving` only while a layer inside it may yet be the mark a pass
// keeps at: keeping there reads the clock again and works out the layers drawn before the mark,
// those around it too, at that reading.
const LayerState& shownAt(const Layer& layer, double time, std::optional<LayerState>& moving) {
  if (layer.showsModel()) return layer.model();
  const bool keepsInside = keepingMark && !keepingMark->reached && !layer.sublayers().empty();
  return keepsInside ? moving.emplace(layer.presentationAt(time)) : layer.presentationRefAt(time);
}

struct OutlineKey {
  Rect rect;
  double radius;
  unsigned rounded;
  bool operator==(const OutlineKey&) const = default;
};

struct OutlineKeyHash {
  std::size_t operator()(const OutlineKey& k) const {
    std::size_t h = 0;
    for (double v : {k.rect.minX(), k.rect.minY(), k.rect.width(), k.rect.height(), k.radius, double(k.rounded)}) {
      h ^= std::hash<double>()(v) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    }
    return h;
  }
};

// Outlines are made once for each size met: a grid of cores draws hundreds of cells, tracks and
// clips that keep their size from frame to frame. Sizes that change at every frame (a level on
// its way) fill the store, which then starts again. Each outline once filled also holds Qt's
// converted copy (about 3 KB together), so the store is kept small: an open dropdown meets some
// sixty new sizes a minute, and a larger store only grows the app's memory for half an hour.
std::unordered_map<OutlineKey, QPainterPath, OutlineKeyHash>& outlines() {
  thread_local std::unordered_map<OutlineKey, QPainterPath, OutlineKeyHash> made;
  return made;
}

QPainterPath roundedRect(const Rect& r, double radius, unsigned rounded = allCorners) {
  constexpr std::size_t capacity = 512;
  auto& made = outlines();
  const OutlineKey key{r, clampedRadius(r, radius), rounded};
  if (auto found = made.find(key); found != made.end()) return found->second;
  if (made.size() >= capacity) made.clear();
  return made.emplace(key, roundedOutline(toQRect(r), key.radius, rounded)).first->second;
}

// Where a contents image of `image` pixels lands in `bounds` for the gravity.
QRectF contentsRect(const LayerState& s, const QImage& image) {
  const Rect& b = s.bounds;
  double scale = s.contentsScale > 0 ? s.contentsScale : 1;
  double w = image.width() / scale, h = image.height() / scale;
  // A picture made for the bounds has them rounded up to whole pixels: it is drawn at its own
  // size, not squeezed into the fraction of a pixel less.
  const auto madeFor = [&](double points, int pixels) { return int(std::ceil(points * scale - 1e-6)) == pixels; };
  switch (s.contentsGravity) {
    case ContentsGravity::resize:
      return madeFor(b.width(), image.width()) && madeFor(b.height(), image.height()) ? QRectF(b.minX(), b.minY(), w, h)
                                                                                      : toQRect(b);
    case ContentsGravity::center: return {b.midX() - w / 2, b.midY() - h / 2, w, h};
    case ContentsGravity::topLeft: return {b.minX(), b.minY(), w, h};
    case ContentsGravity::resizeAspect: {
      double f = (w > 0 && h > 0) ? std::min(b.width() / w, b.height() / h) : 0;
      return {b.midX() - w * f / 2, b.midY() - h * f / 2, w * f, h * f};
    }
  }
  return toQRect(b);
}

// Where `r` lies on the device when its edges fall on whole device pixels.
std::optional<QRectF> onWholePixels(const QPainter& p, const QRectF& r) {
  const QTransform& t = p.deviceTransform();
  if (t.type() > QTransform::TxScale) return std::nullopt;
  const QRectF device = t.mapRect(r);
  const auto whole = [](double v) { return std::abs(v - std::round(v)) < 1e-6; };
  if (!whole(device.left()) || !whole(device.top()) || !whole(device.right()) || !whole(device.bottom())) return std::nullopt;
  return device;
}

// `r` moved so its top-left corner lies on the nearest whole device pixel.
QRectF nearestWholePixels(const QPainter& p, const QRectF& r) {
  const QTransform& t = p.deviceTransform();
  if (t.type() > QTransform::TxScale || t.m11() == 0 || t.m22() == 0) return r;
  const QPointF device = t.map(r.topLeft());
  return r.translated((std::round(device.x()) - device.x()) / t.m11(), (std::round(device.y()) - device.y()) / t.m22());
}

std::optional<QRectF> treeClipOn(const QPainter& p);

// `image`, drawn over what lies beneath at one device pixel for each of its own, filling `target`
// (`device` on the device): only the rows where it paints anything within the tree's clip, as a
// pixel wholly zero blended over another leaves it as it was. Only where the painter's space is
// the device's (no pixel ratio between them): the part is then drawn at whole pixels, with no
// fraction of a point left in Qt's sums to take a pixel beside the part's for one inside it.
void drawPaintedPart(QPainter& p, const QRectF& target, const QRectF& device, const QImage& image) {
  const QTransform& t = p.deviceTransform();
  if (p.worldTransform() != t || t.m11() <= 0 || t.m22() <= 0) {
    p.drawImage(target, image);
    return;
  }
  const QPoint at = device.topLeft().toPoint();
  QRect within = image.rect();
  if (const auto clip = treeClipOn(p)) within &= clip->toAlignedRect().translated(-at);
  const QRect painted = paintedRows(image, within);
  if (painted.isEmpty()) return;
  if (painted == image.rect()) {
    p.drawImage(target, image);
    return;
  }
  const QTransform placed = p.worldTransform();
  p.setWorldTransform(QTransform());
  p.drawImage(at + painted.topLeft(), image, painted);
  p.setWorldTransform(placed);
}

void drawImage(QPainter& p, const LayerState& s, const LayerImage& image, double opacity) {
  if (!image || image->isNull() || opacity <= 0) return;
  // Only the opacity and smoothing change, and are set back: saving the painter's whole state
  // for each picture cost more than drawing a small one.
  const double opacityBefore = p.opacity();
  p.setOpacity(opacityBefore * opacity);
  QRectF target = contentsRect(s, *image);
  if (s.contentsOnWholePixels) target = nearestWholePixels(p, target);
  // On whole device pixels, one for each of the picture's, smoothing would show the same pixels
  // and costs Qt ten times a plain copy; elsewhere the picture is smoothed (a tree is drawn
  // without it: see withTreeHints).
  const auto device = onWholePixels(p, target);
  const bool ownPixels = device && device->size() == QSizeF(image->size());
  const bool smoothed = !ownPixels;
  const bool toggled = smoothed != p.testRenderHint(QPainter::SmoothPixmapTransform);
  if (toggled) p.setRenderHint(QPainter::SmoothPixmapTransform, smoothed);
  if (ownPixels && p.compositionMode() == QPainter::CompositionMode_SourceOver) {
    drawPaintedPart(p, target, *device, *image);
  } else {
    p.drawImage(target, *image);
  }
  if (toggled) p.setRenderHint(QPainter::SmoothPixmapTransform, !smoothed);
  p.setOpacity(opacityBefore);
}

// The part of `path` between the fractions `start` and `end` of its length.
QPainterPath trimmed(const QPainterPath& path, double start, double end) {
  if (start <= 0 && end >= 1) return path;
  // Flattened at eight times the size, so the curves stay smooth when scaled back.
  constexpr double fine = 8;
  auto polygons = path.toSubpathPolygons(QTransform::fromScale(fine, fine));
  double total = 0;
  for (const auto& poly : polygons) {
    for (int i = 1; i < poly.size(); ++i) total += QLineF(poly[i - 1], poly[i]).length();
  }
  double from = std::clamp(start, 0.0, 1.0) * total, to = std::clamp(end, 0.0, 1.0) * total;
  QPainterPath out;
  if (to <= from) return out;
  double walked = 0;
  for (const auto& poly : polygons) {
    bool drawing = false;
    for (int i = 1; i < poly.size(); ++i) {
      QLineF seg(poly[i - 1], poly[i]);
      double len = seg.length(), a = walked, b = walked + len;
      walked = b;
      if (b <= from || a >= to || len <= 0) continue;
      QPointF p0 = seg.pointAt(std::max(0.0, (from - a) / len)), p1 = seg.pointAt(std::min(1.0, (to - a) / len));
      if (!drawing) out.moveTo(p0 / fine);
      drawing = true;
      out.lineTo(p1 / fine);
    }
  }
  return out;
}

void drawShape(QPainter& p, const LayerState& s) {
  if (!s.path) return;
  QPainterPath path = toQPainterPath(*s.path);
  if (s.fillColor) p.fillPath(path, toQColor(*s.fillColor));
  if (s.strokeColor && s.lineWidth > 0) {
    StrokeStyle style;
    style.lineWidth = s.lineWidth;
    style.lineCap = s.lineCap;
    style.lineJoin = s.lineJoin;
    p.strokePath(trimmed(path, s.strokeStart, s.strokeEnd), toQPen(style, QBrush(toQColor(*s.strokeColor))));
  }
}

// Where a layer's sublayers are placed: in the painter's coordinates and on its device. A layer
// sets its own place on the painter and leaves it there, so the painter's place is not its
// superlayer's when it is drawn: the sublayers drawn before it left theirs.
struct PlacedSpace {
  QTransform world;
  QTransform device;
};

// The place the painter is set to now, as a space for sublayers.
PlacedSpace placedSpaceOf(const QPainter& p) { return {p.transform(), p.deviceTransform()}; }

void drawTree(QPainter& p, const Layer& layer, double time, const PlacedSpace& outer);

// Whether a layer is only moved in its superlayer's space, neither turned nor scaled: most are.
bool movedOnly(const LayerState& s) {
  const LayerTransform& own = s.transform;
  return own.rotationZ == 0 && own.scaleX == 1 && own.scaleY == 1;
}

// How far a layer only moved lies from its superlayer's origin: the same sums the steps of
// placement make, without building them.
QPointF movedBy(const LayerState& s) {
  const double left = -s.anchorPoint.x * s.bounds.width() - s.bounds.minX();
  const double top = -s.anchorPoint.y * s.bounds.height() - s.bounds.minY();
  return {s.position.x + s.transform.translationX + left, s.position.y + s.transform.translationY + top};
}

// The layer's own space in its superlayer's.
QTransform placement(const LayerState& s) {
  if (movedOnly(s)) {
    const QPointF by = movedBy(s);
    return QTransform::fromTranslate(by.x(), by.y());
  }
  const double left = -s.anchorPoint.x * s.bounds.width() - s.bounds.minX();
  const double top = -s.anchorPoint.y * s.bounds.height() - s.bounds.minY();
  QTransform t;
  t.translate(s.position.x, s.position.y);
  t.translate(s.transform.translationX, s.transform.translationY);
  t.rotate(s.transform.rotationZ * 180 / M_PI);
  t.scale(s.transform.scaleX, s.transform.scaleY);
  t.translate(left, top);
  return t;
}

// Room for a blur to spread (three deviations), grown in steps of 4 points: a radius that
// changes at every frame then paints pictures of a few sizes, which are found again.
double blurSpread(double blur) { return blur > 0 ? std::ceil(3 * blur / 4) * 4 : 0; }

std::pair<const QImage&, QPoint> blurredPicture(QPainter& p, const Layer& layer, const LayerState& s, double time,
                                                const Rect& area);

// The corners of `r`, rounded by `radius`, that the painter's clip reaches. Where it reaches
// none the outline is a plain rectangle, which Qt fills and clips several times faster than a
// path; a corner out of reach is drawn square, which Qt rasterises faster than a curve. A tall
// bar painted band by band (as windows paint what changed) shows a corner in few bands.
unsigned cornersWithinClip(const QPainter& p, const Rect& r, double radius) {
  if (radius <= 0) return 0;
  if (!p.hasClipping()) return allCorners;
  const QRectF clip = p.clipBoundingRect();
  const auto reaches = [&](Corner corner, double x, double y) {
    return clip.intersects(QRectF(x, y, radius, radius)) ? unsigned(corner) : 0u;
  };
  return reaches(topLeft, r.minX(), r.minY()) | reaches(topRight, r.maxX() - radius, r.minY()) |
         reaches(bottomRight, r.maxX() - radius, r.maxY() - radius) | reaches(bottomLeft, r.minX(), r.maxY() - radius);
}

// Whether a plain rectangle filled where the clip reaches none of the corners of `r` shows the
// pixels of its rounded outline's path there: Qt fills a rectangle several times faster, but
// antialiases an edge inside a device pixel a level apart from a path. Where the clip meets such
// an edge, a band drawn with it would not match the rows of a band that reaches a corner; the
// path is drawn then, rounded at a corner out of reach.
bool rectangleShowsPath(const QPainter& p, const Rect& r) {
  const QTransform& t = p.deviceTransform();
  if (t.type() > QTransform::TxScale) return false;
  const QRectF edges = t.mapRect(toQRect(r));
  const QRectF clip = t.mapRect(p.clipBoundingRect());
  const auto shows = [](double edge, double from, double to) {
    return std::abs(edge - std::round(edge)) < 1e-6 || to <= std::floor(edge) || from >= std::ceil(edge);
  };
  return shows(edges.left(), clip.left(), clip.right()) && shows(edges.right(), clip.left(), clip.right()) &&
         shows(edges.top(), clip.top(), clip.bottom()) && shows(edges.bottom(), clip.top(), clip.bottom());
}

// How many rounded clips the layers being drawn on this thread set on their painters: a kept
// outline picture blends as its outline only where no such clip scales what is drawn.
thread_local int pathClips = 0;

// What the clip of a painter a layer is drawn on may be made of: the view kit sets clips to
// paths while drawing layers alone (counted above), and views clip to rectangles.
ClipShape layerClipShape() { return pathClips > 0 ? ClipShape::mayBePath : ClipShape::rectangles; }

thread_local LayerDrawCounts drawCounts;

// What a rounded outline paints with, held so that a painter of it takes one reference: small
// enough for std::function to keep in place, where five made it allocate at every rounded layer
// of every frame.
struct RoundedPaint {
  const Rect& r;
  double radius;
  unsigned rounded;
  const QColor& color;
  double lineWidth;
  double time;
};

// The device rows of the tallest outline filled whole through a coverage mask: filled unclipped
// into its mask, a taller one may hand Qt's blending enough spans at once to wake its thread
// pool, where a band of rows gives it few.
constexpr int kMostMaskedFillRows = 8;

// Fills an end of `split` through its coverage mask (see CoverageMasks): a bar's foot keeps its
// place while its colour settles, and its top, on its way, mostly lands on an outline met before.
void fillMaskedEnd(QPainter& on, const OutlineSplit& split, const OutlineEnd& end, const QColor& color, double time) {
  const QTransform& t = on.deviceTransform();
  const bool atTop = end.top == split.outline.top();
  const double outer = (atTop ? end.top : end.bottom) * t.m22() + t.dy();
  const double left = split.outline.left() * t.m11() + t.dx();
  const int top = atTop ? int(std::floor(outer)) : end.cutRow;
  const int bottom = atTop ? end.cutRow : int(std::ceil(outer));
  const QRect pixels(int(std::floor(left)), top, int(std::round(split.outline.width() * t.m11())), bottom - top);
  // Most ends land on an outline met before: the path itself is built only where one is painted.
  thread_local PathElements elements;  // their room kept from end to end, as the path's
  thread_local QPainterPath outline;
  endOutline(split, end, elements);
  const auto path = [&]() -> const QPainterPath& {
    endOutline(split, end, outline);
    return outline;
  };
  CoverageMasks::forThread().fill(on, elements, path, pixels, time, color);
}

void paintRoundedOn(QPainter& on, const RoundedPaint& a, bool masks) {
  if (a.lineWidth > 0) {
    on.strokePath(roundedRect(a.r, a.radius, a.rounded), QPen(a.color, a.lineWidth));
    return;
  }
  // A bar on its way has a new outline each frame: its ends are rasterised, the rows between
  // them filled as a rectangle; else a fill cut to the clip's rows is built as such.
  if (const std::optional<OutlineSplit> split = splitOutline(on, toQRect(a.r), clampedRadius(a.r, a.radius), a.rounded)) {
    for (int i = 0; i < split->endCount; ++i) drawCounts.roundedRows += std::uint64_t(split->ends[std::size_t(i)].rows);
    if (!masks) {
      fillSplit(on, *split, a.color, layerClipShape());
      return;
    }
    for (int i = 0; i < split->endCount; ++i) fillMaskedEnd(on, *split, split->ends[std::size_t(i)], a.color, a.time);
    fillMiddle(on, *split, a.color, layerClipShape());
    return;
  }
  const std::optional<ClipRows> rows = clipRowsOf(on);
  const std::optional<QPainterPath> cut =
      rows ? roundedOutlineInRows(toQRect(a.r), clampedRadius(a.r, a.radius), a.rounded, *rows) : std::nullopt;
  const QPainterPath filled = cut ? *cut : roundedRect(a.r, a.radius, a.rounded);
  const QRect pixels = on.deviceTransform().mapRect(filled.controlPointRect()).toAlignedRect();
  drawCounts.roundedRows += std::uint64_t(pixels.height());
  // A short bar on its way has no whole row between its ends: filled whole, it lands, as an end
  // does, mostly on an outline met before.
  if (masks && pixels.height() <= kMostMaskedFillRows) {
    CoverageMasks::forThread().fill(on, filled, pixels, a.time, a.color);
  } else {
    on.fillPath(filled, a.color);
  }
}

// Fills (or strokes, `lineWidth` wide) the outline of `r` rounded at the `rounded` corners,
// through a kept picture of it where that shows the same pixels.
void paintRounded(QPainter& p, double time, const Rect& r, double radius, unsigned rounded, const QColor& color,
                  double lineWidth = 0) {
  const RoundedPaint args{r, radius, rounded, color, lineWidth, time};
  if (!OutlinePictures::picturesAllowed(p, pathClips > 0, lineWidth)) {
    paintRoundedOn(p, args, false);
    return;
  }
  // The outline is looked up only when painted: a kept picture needs none. Its ends are kept
  // as masks only where it is painted on the device.
  const auto paint = [&args, &p](QPainter& on) { paintRoundedOn(on, args, &on == &p); };
  const OutlinePictures::Outline key{r.size, clampedRadius(r, radius), rounded, quint64(color.rgba64()), lineWidth};
  OutlinePictures::forThread().draw(p, key, r.origin, time, paint);
}

// The bounds of the clip of the painter a tree is drawn on, on its device: asked of Qt once for
// the tree and narrowed by the clips its layers set, where asking at every layer cost more than
// drawing most of them. Wider than the clip, the bounds only let a layer be drawn that Qt clips
// away; they never leave one out.
struct TreeClip {
  const QPainter* painter = nullptr;
  std::optional<QRectF> bounds;  // none: not clipped
};
thread_local TreeClip treeClip;

// The tree's clip bounds on the device, when `p` is the tree's painter and it is clipped.
std::optional<QRectF> treeClipOn(const QPainter& p) {
  return &p == treeClip.painter ? treeClip.bounds : std::nullopt;
}

// The tree's clip bounds narrowed to `r` (in the painter's current space) while it lives, when
// `p` is the tree's painter.
class NarrowedTreeClip {
 public:
  NarrowedTreeClip(const QPainter& p, const QRectF& r) : before_(treeClip) {
    if (&p != treeClip.painter) return;
    const QRectF onDevice = p.deviceTransform().mapRect(r);
    treeClip.bounds = treeClip.bounds ? *treeClip.bounds & onDevice : onDevice;
  }
  ~NarrowedTreeClip() { treeClip = before_; }
  NarrowedTreeClip(const NarrowedTreeClip&) = delete;
  NarrowedTreeClip& operator=(const NarrowedTreeClip&) = delete;

 private:
  const TreeClip before_;
};

// A pass resuming inside a tree: the layers from the root to the mark, the depth reached.
struct Resuming {
  const std::vector<const Layer*>& chain;
  std::size_t depth;
  LayerTreeMark& mark;
};

void drawInside(QPainter& p, const Layer& layer, const LayerState& s, double time, const Resuming* resuming = nullptr);

// Whether all a layer draws inside its mask is one drawing: a single sublayer with a background
// and nothing else (a cell's level).
bool drawsOneFillInside(const Layer& layer, const LayerState& s, double time) {
  if (s.contents || s.fadeFrom || s.path || layer.sublayers().size() != 1) return false;
  const Layer& inside = *layer.sublayers().front();
  if (!inside.sublayers().empty()) return false;
  std::optional<LayerState> moving;
  const LayerState& is = shownAt(inside, time, moving);
  return !is.contents && !is.fadeFrom && !is.path && is.borderWidth <= 0 && is.blurRadius.value_or(0) <= 0;
}

// Background, contents, shape, sublayers and border, in the layer's own coordinates. Resuming,
// what the layer draws beneath the sublayer on the way to the mark is skipped.
void drawBody(QPainter& p, const Layer& layer, const LayerState& s, double time, const Resuming* resuming = nullptr) {
  const bool bordered = s.borderWidth > 0 && s.borderColor;
  // Sublayers leave their own places set: a border drawn above them sets the layer's back.
  const std::optional<QTransform> placed = bordered && !layer.sublayers().empty() ? std::optional(p.transform()) : std::nullopt;
  const unsigned rounded = cornersWithinClip(p, s.bounds, clampedRadius(s.bounds, s.cornerRadius));
  const bool plain = rounded == 0 && (s.cornerRadius <= 0 || rectangleShowsPath(p, s.bounds));
  const unsigned corners = rounded == 0 ? unsigned(topLeft) : rounded;  // a path's: see rectangleShowsPath
  if (!resuming) ++drawCounts.layers;
  if (s.backgroundColor && !resuming) {
    if (plain) {
      p.fillRect(toQRect(s.bounds), toQColor(*s.backgroundColor));
    } else {
      ++drawCounts.rounded;
      paintRounded(p, time, s.bounds, s.cornerRadius, corners, toQColor(*s.backgroundColor));
    }
  }
  // Only a clip changes the painter here, and the state is saved only where one is set: a plain
  // cell, or a mask whose fill is drawn through a picture of it, keeps clear of saving it.
  bool clipsToPath = false, drawnInside = false;
  std::optional<NarrowedTreeClip> narrowed;  // set with the clip
  if (s.masksToBounds) {
    if (plain && onWholePixels(p, toQRect(s.bounds))) {
      p.save();
      p.setClipRect(toQRect(s.bounds), Qt::IntersectClip);
      narrowed.emplace(p, toQRect(s.bounds));
    } else {
      // Qt clips to a plain rectangular path as to a rectangle, with hard edges: a corner out
      // of reach, rounded, keeps the soft ones.
      const QPainterPath mask = roundedRect(s.bounds, s.cornerRadius, corners);
      if (!resuming && pathClips == 0 && OutlinePictures::picturesAllowed(p, false, 0) &&
          drawsOneFillInside(layer, s, time)) {
        ++pathClips;
        drawnInside = MaskedPictures::forThread().draw(p, {s.bounds.size, clampedRadius(s.bounds, s.cornerRadius), corners},
                                                       s.bounds.origin, mask,
                                                       [&](QPainter& on) { drawInside(on, layer, s, time); });
        --pathClips;
      }
      if (!drawnInside) {
        p.save();
        p.setClipPath(mask, Qt::IntersectClip);
        narrowed.emplace(p, toQRect(s.bounds));
        clipsToPath = true;
        ++pathClips;
      }
    }
  }
  if (!drawnInside) drawInside(p, layer, s, time, resuming);
  if (narrowed) {
    p.restore();
    narrowed.reset();
  }
  pathClips -= clipsToPath;
  if (bordered) {
    if (placed && p.transform() != *placed) p.setTransform(*placed);
    double w = s.borderWidth;
    paintRounded(p, time, s.bounds.insetBy(w / 2, w / 2), std::max(0.0, clampedRadius(s.bounds, s.cornerRadius) - w / 2),
                 allCorners, toQColor(*s.borderColor), w);
  }
}

void resumeTree(QPainter& p, const Resuming& resuming, double time, const PlacedSpace& outer);

// The sublayers of `layer` in drawing order, placed in its space `within`.
void drawSublayers(QPainter& p, const Layer& layer, double time, const PlacedSpace& within) {
  // Most lists are in drawing order already (no z position sets them apart): drawn as they are,
  // without a sorted copy for every layer of every band.
  const auto zOf = [](const auto& sub) { return sub->model().zPosition; };
  if (std::ranges::is_sorted(layer.sublayers(), {}, zOf)) {
    for (const auto& sub : layer.sublayers()) drawTree(p, *sub, time, within);
    return;
  }
  std::vector<const Layer*> order;
  for (const auto& sub : layer.sublayers()) order.push_back(sub.get());
  std::stable_sort(order.begin(), order.end(),
                   [](const Layer* a, const Layer* b) { return a->model().zPosition < b->model().zPosition; });
  for (const Layer* sub : order) drawTree(p, *sub, time, within);
}

// Contents, shape and sublayers, in the layer's own coordinates.
void drawInside(QPainter& p, const Layer& layer, const LayerState& s, double time, const Resuming* resuming) {
  if (resuming) {
    // The contents and shape, and the sublayers before the one on the way to the mark, are in
    // the kept pixels.
    const Layer* next = resuming->chain[resuming->depth + 1];
    const PlacedSpace space = placedSpaceOf(p);
    bool skipping = true;
    for (const auto& sub : layer.sublayers()) {
      if (skipping && sub.get() == next) {
        skipping = false;
        resumeTree(p, {resuming->chain, resuming->depth + 1, resuming->mark}, time, space);
      } else if (!skipping) {
        drawTree(p, *sub, time, space);
      }
    }
    return;
  }
  if (s.fadeFrom) {
    // A true cross-fade: the two pictures add up to full strength where both are opaque,
    // which needs a buffer of their own.
    QImage blend = paintLayer(p, s.bounds, 1, [&](QPainter& lp) {
      drawImage(lp, s, s.fadeFrom, 1 - s.fadeProgress);
      lp.setCompositionMode(QPainter::CompositionMode_Plus);
      drawImage(lp, s, s.contents, s.fadeProgress);
    });
    drawLayer(p, blend, s.bounds);
  } else {
    drawImage(p, s, s.contents, 1);
  }
  drawShape(p, s);
  if (!layer.sublayers().empty()) drawSublayers(p, layer, time, placedSpaceOf(p));
}

// Where a layer's own drawing lands in its own space: its bounds, with room for its border, its
// blur and the antialiased edge. None when it may reach past them.
std::optional<QRectF> ownExtent(const LayerState& s) {
  if (s.path) return std::nullopt;
  if ((s.contents || s.fadeFrom) && s.contentsGravity != ContentsGravity::resize && !s.masksToBounds) return std::nullopt;
  const double margin = 1 + std::max(0.0, s.borderWidth) + blurSpread(s.blurRadius.value_or(0));
  return toQRect(s.bounds.insetBy(-margin, -margin));
}

// `r` mapped by `t`, as QTransform::mapRect maps it, without its call where `t` only scales and
// moves (most layers and devices).
inline QRectF mappedRect(const QTransform& t, const QRectF& r) {
  if (t.m12() != 0 || t.m21() != 0 || t.m13() != 0 || t.m23() != 0 || t.m33() != 1) return t.mapRect(r);
  double x = r.x() * t.m11() + t.dx(), y = r.y() * t.m22() + t.dy();
  double w = r.width() * t.m11(), h = r.height() * t.m22();
  if (w < 0) {
    w = -w;
    x -= w;
  }
  if (h < 0) {
    h = -h;
    y -= h;
  }
  return {x, y, w, h};
}

// Whether the layer, placed in its superlayer's space `outer`, and all it holds lie outside the
// painter's clip: a long list of cells of which a few show is not drawn whole, path by path, at
// every frame. Told on the device (the painter is not set to `outer`), before any transform of
// the layer's is built.
bool outsideClip(const QPainter& p, const Layer& layer, const LayerState& s, const PlacedSpace& outer) {
  const TreeClip& tree = treeClip;
  const bool known = &p == tree.painter;
  if ((known ? !tree.bounds : !p.hasClipping()) || (!layer.sublayers().empty() && !s.masksToBounds)) return false;
  const std::optional<QRectF> extent = ownExtent(s);
  if (!extent) return false;
  const QRectF placed = movedOnly(s) ? extent->translated(movedBy(s)) : placement(s).mapRect(*extent);
  const QRectF onDevice = mappedRect(outer.device, placed);
  const QRectF clip = known ? *tree.bounds : p.deviceTransform().mapRect(p.clipBoundingRect());
  return !(onDevice.left() < clip.right() && clip.left() < onDevice.right() && onDevice.top() < clip.bottom() &&
           clip.top() < onDevice.bottom());
}

// Whether a layer draws nothing of its own, only its sublayers placed by it.
bool drawsOnlySublayers(const LayerState& s) {
  return !s.backgroundColor && !s.contents && !s.fadeFrom && !s.path && !(s.borderWidth > 0 && s.borderColor) &&
         !s.masksToBounds && s.blurRadius.value_or(0) <= 0;
}

// The painter's opacity times a layer's while it lives: all the layer's drawing fades with it.
class FadedOnPainter {
 public:
  FadedOnPainter(QPainter& p, const LayerState& s) : p_(p), opacity_(p.opacity()), faded_(s.opacity < 1) {
    if (faded_) p.setOpacity(opacity_ * s.opacity);
  }
  ~FadedOnPainter() {
    if (faded_) p_.setOpacity(opacity_);
  }
  FadedOnPainter(const FadedOnPainter&) = delete;
  FadedOnPainter& operator=(const FadedOnPainter&) = delete;

 private:
  QPainter& p_;
  const double opacity_;
  const bool faded_;
};

// The space of a layer placed by `placedBy` in `outer`, as Qt combines the two (the placement
// times the superlayer's), so the painter is set to the same bits as placed step by step.
PlacedSpace placedIn(const QTransform& placedBy, const PlacedSpace& outer) {
  if (placedBy.isIdentity()) return outer;
  return {placedBy * outer.world, placedBy * outer.device};
}

// Sets the painter to a layer's place: once for each layer that draws, and not put back after
// (cheaper than setting it twice for each of hundreds of cells); where it is set already, left.
void placeOnPainter(QPainter& p, const QTransform& placedBy, const PlacedSpace& outer) {
  const QTransform world = placedBy.isIdentity() ? outer.world : placedBy * outer.world;
  if (p.transform() != world) p.setTransform(world);
}

void drawTree(QPainter& p, const Layer& layer, double time, const PlacedSpace& outer) {
  if (LayerTreeMark* mark = keepingMark; mark && &layer == mark->at && &p == mark->painter && !mark->reached) {
    mark->reached = true;
    mark->keep();
  }
  std::optional<LayerState> moving;
  const LayerState& s = shownAt(layer, time, moving);
  if (s.hidden || s.opacity <= 0 || outsideClip(p, layer, s, outer)) return;
  const QTransform placedBy = placement(s);
  const double blur = s.blurRadius.value_or(0);
  if (blur <= 0) layer.renderCache().reset();
  const FadedOnPainter faded(p, s);
  // A layer that draws nothing of its own hands its place to its sublayers without setting it.
  if (drawsOnlySublayers(s)) {
    ++drawCounts.layers;
    if (!layer.sublayers().empty()) drawSublayers(p, layer, time, placedIn(placedBy, outer));
    return;
  }
  placeOnPainter(p, placedBy, outer);
  if (blur > 0) {
    const double spread = blurSpread(blur);
    Rect area = s.bounds.insetBy(-spread, -spread);
    auto [picture, offset] = blurredPicture(p, layer, s, time, area);
    drawLayer(p, picture, offset);
  } else {
    drawBody(p, layer, s, time);
  }
}

// Draws the layer at `resuming.depth` of the chain as drawTree does, from the mark on: at the
// mark the kept pixels are put back; around it, a layer is placed and clipped as when drawn whole
// and only what it draws above the mark is drawn. A layer around the mark that draws nothing
// here (hidden, or out of the clip) has nothing of its own above the mark either.
void resumeTree(QPainter& p, const Resuming& resuming, double time, const PlacedSpace& outer) {
  LayerTreeMark& mark = resuming.mark;
  const Layer& layer = *resuming.chain[resuming.depth];
  if (&layer == mark.at) {
    mark.restore();
    mark.reached = true;
    drawTree(p, layer, time, outer);
    return;
  }
  std::optional<LayerState> moving;
  const LayerState& s = shownAt(layer, time, moving);
  if (s.hidden || s.opacity <= 0 || outsideClip(p, layer, s, outer)) {
    mark.restore();
    mark.reached = true;
    return;
  }
  // A layer whose inside is drawn aside is never around a mark (see keepingPointFor); one that
  // became such since is not resumed in: the pass is drawn whole.
  if (s.blurRadius.value_or(0) > 0 || (s.masksToBounds && drawsOneFillInside(layer, s, time))) return;
  const FadedOnPainter faded(p, s);
  placeOnPainter(p, placement(s), outer);
  drawBody(p, layer, s, time, &resuming);
}

// Adds the layers from `layer` down to `inner` to `chain`; false, adding none, when `inner` is
// not in its tree. Looked for from the top: `inner` may have left the tree and be gone.
bool addChainTo(const Layer& layer, const Layer* inner, std::vector<const Layer*>& chain) {
  chain.push_back(&layer);
  if (&layer == inner) return true;
  for (const auto& sub : layer.sublayers())
    if (addChainTo(*sub, inner, chain)) return true;
  chain.pop_back();
  return false;
}

// The layers from `root` down to the layer at `index` of `shape` (a tree's layers in drawing
// order with their depths), each read off the list: its nearest layer before it one level up.
// Empty when the tree has changed since: each must be a sublayer of the one before it.
std::vector<const Layer*> chainInShape(const Layer& root, const std::vector<std::pair<const Layer*, int>>& shape,
                                       std::size_t index) {
  if (index >= shape.size() || shape[index].second < 0) return {};
  int depth = shape[index].second;
  std::vector<const Layer*> chain(std::size_t(depth) + 1);
  chain.back() = shape[index].first;
  for (std::size_t i = index; depth > 0 && i-- > 0;)
    if (shape[i].second == depth - 1) chain[std::size_t(--depth)] = shape[i].first;
  if (depth != 0 || chain.front() != &root) return {};
  for (std::size_t k = 0; k + 1 < chain.size(); ++k) {
    const auto& subs = chain[k]->sublayers();
    if (std::none_of(subs.begin(), subs.end(), [&](const auto& sub) { return sub.get() == chain[k + 1]; })) return {};
  }
  return chain;
}

std::vector<const Layer*> chainTo(const Layer& root, const Layer* inner) {
  std::vector<const Layer*> chain;
  if (!inner) return chain;  // nothing to look for in the whole tree
  chain.reserve(16);         // deeper than trees go: room once, not at each level
  addChainTo(root, inner, chain);
  return chain;
}

// The layers from `root` down to `inner`, the layer at `index` of `shape`: read off the list
// while it matches the tree, else looked for in the tree.
std::vector<const Layer*> chainThrough(const Layer& root, const std::vector<std::pair<const Layer*, int>>& shape,
                                       std::size_t index, const Layer* inner) {
  std::vector<const Layer*> chain = chainInShape(root, shape, index);
  return chain.empty() ? chainTo(root, inner) : chain;
}

// Adds the tree of `layer` up to `at` to `out`; true once `at` was met.
bool addLayersBefore(const Layer& layer, const Layer* at, int depth, double time, LayersBefore& out) {
  if (&layer == at) return true;
  out.shape.emplace_back(&layer, depth);
  out.states.push_back(layer.presentationRefAt(time));
  for (const auto& sub : layer.sublayers())
    if (addLayersBefore(*sub, at, depth + 1, time, out)) return true;
  return false;
}

// What a blurred layer's body is painted from: its area, its states (images by identity) and the
// drawing's scale, turn and render hints. Two layers alike in these paint the same pixels.
struct BlurredBody {
  Rect area;                      // what the picture covers, in the layer's space
  std::vector<LayerState> body;   // the layer, its place, fade and blur left out, and its sublayers
  QTransform linear;              // the drawing transform without its translation
  double ratio = 1;               // device pixels per point
  QPainter::RenderHints hints;
  bool operator==(const BlurredBody&) const = default;
};

// A body's picture, painted at a whole device pixel, and where it lies from that pixel.
struct SharpBody {
  QPoint offset;
  BlurredPictures::Source sharp;
};

// The bodies of blurred layers painted lately on this thread, kept by what they are painted
// from: a rolling figure makes a new layer for each digit rolling in or out, and shows a few
// glyphs again and again; a glyph seen lately is neither painted nor read for its pixels again.
// The least recently used go once their pictures pass a megabyte.
class SharpBodies {
 public:
  static SharpBodies& forThread() {
    thread_local SharpBodies bodies;
    return bodies;
  }
  template <class Paint>
  const SharpBody& found(const BlurredBody& key, Paint paint) {
    for (auto it = kept_.begin(); it != kept_.end(); ++it) {
      if (it->first != key) continue;
      kept_.splice(kept_.begin(), kept_, it);
      return it->second;
    }
    kept_.emplace_front(key, paint());
    bytes_ += bytesOf(kept_.front().second);
    while (bytes_ > byteLimit && kept_.size() > 1) {
      bytes_ -= bytesOf(kept_.back().second);
      kept_.pop_back();
    }
    return kept_.front().second;
  }
  void clear() {
    kept_.clear();
    bytes_ = 0;
  }

 private:
  static constexpr std::size_t byteLimit = 1 << 20;
  static std::size_t bytesOf(const SharpBody& body) { return std::size_t(body.sharp.picture().sizeInBytes()); }
  std::list<std::pair<BlurredBody, SharpBody>> kept_;  // most recently used first
  std::size_t bytes_ = 0;
};

// A blurred layer's pictures, kept while its body shows the same and is drawn at the same
// scale and turn: a rolling digit moves, fades and blurs at every frame, its glyph does not.
struct BlurredPicture {
  BlurredBody from;
  QPoint origin;                  // the whole device pixel the body was placed at
  QPoint offset;                  // where the body's picture lay on the device, placed at origin
  BlurredPictures::Source sharp;  // the body, not blurred
  double sigma = -1;              // of `picture`, in device pixels
  QImage picture;                 // placed by `offset`, not by its own: moving it copies no pixels
};

std::vector<LayerState> bodyStates(const Layer& layer, double time) {
  std::vector<LayerState> states = layer.treePresentationAt(time);
  if (!states.empty()) {
    LayerState& own = states.front();
    own.position = {};
    own.transform.translationX = own.transform.translationY = 0;
    own.opacity = 1;
    own.blurRadius.reset();
  }
  return states;
}

// The body painted with its device origin on the whole pixel `origin`, and where its picture
// lies from that pixel. Painted on whole device pixels: a layer gliding by fractions of a pixel
// then shows the same pixels at every step, only shifted (blurred, the half pixel at most that
// it lands off is not seen).
SharpBody paintedBody(QPainter& p, const Layer& layer, const LayerState& s, double time, const BlurredBody& from,
                      QPoint origin) {
  ++drawCounts.blurredBodies;
  const QTransform device = p.deviceTransform();
  p.save();
  p.setTransform(p.transform() *
                 QTransform::fromTranslate((origin.x() - device.dx()) / from.ratio, (origin.y() - device.dy()) / from.ratio));
  QImage sharp = paintLayer(p, from.area, 1, [&](QPainter& lp) { drawBody(lp, layer, s, time); }, LayerExtent::whole);
  p.restore();
  const QPoint offset = sharp.offset() - origin;
  sharp.setDevicePixelRatio(from.ratio);  // drawn at that ratio frame after frame without a copy
  return {offset, BlurredPictures::Source(sharp)};
}

// The blurred picture and where it lies on the device.
std::pair<const QImage&, QPoint> blurredPicture(QPainter& p, const Layer& layer, const LayerState& s, double time,
                                                const Rect& area) {
  const QTransform t = p.transform();
  const QTransform device = p.deviceTransform();
  BlurredBody from{area, bodyStates(layer, time), QTransform(t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), 0, 0, t.m33()),
                   p.device() ? p.device()->devicePixelRatioF() : 1, p.renderHints()};
  const QPoint origin(int(std::lround(device.dx())), int(std::lround(device.dy())));
  auto& slot = layer.renderCache();
  auto* kept = static_cast<BlurredPicture*>(slot.get());
  if (!kept || kept->from != from) {
    const SharpBody& body =
        SharpBodies::forThread().found(from, [&] { return paintedBody(p, layer, s, time, from, origin); });
    auto made = std::make_shared<BlurredPicture>(BlurredPicture{std::move(from), origin, origin + body.offset, body.sharp});
    kept = made.get();
    slot = std::move(made);
  }
  const double sigma = *s.blurRadius * std::sqrt(std::abs(t.determinant()));
  if (kept->sigma != sigma) {
    kept->picture = BlurredPictures::shared().blurred(kept->sharp, sigma);
    kept->sigma = sigma;
  }
  return {kept->picture, kept->offset + (origin - kept->origin)};
}

// Where a plain filled layer that only grew or shrank at one edge looks different: between
// its edge before and now, with its corners there and a point for the antialiased edge; the
// rest of it shows the same pixels. None for any other change. A level's bar a few hundred
// points long creeps at its end for seconds after each sample. The two are known equal but in
// the values of `mayDiffer`.
std::optional<QRectF> movedEdgeArea(const Layer& layer, const LayerState& was, const LayerState& is,
                                    LayerValueSet mayDiffer, const QTransform& inBefore, const QTransform& inNow) {
  const auto plain = [](const LayerState& s) {
    return !s.contents && !s.fadeFrom && !s.path && s.borderWidth <= 0 && s.blurRadius.value_or(0) <= 0;
  };
  const auto unclamped = [](const LayerState& s) { return clampedRadius(s.bounds, s.cornerRadius) == s.cornerRadius; };
  if (!layer.sublayers().empty() || !plain(is) || !unclamped(was) || !unclamped(is)) return std::nullopt;
  if (inNow.type() > QTransform::TxScale || inBefore.type() > QTransform::TxScale) return std::nullopt;
  if (!was.equalIn(is, mayDiffer & ~(LayerValues::bounds | LayerValues::position))) return std::nullopt;
  const QRectF before = inBefore.mapRect(toQRect(was.bounds)), now = inNow.mapRect(toQRect(is.bounds));
  const bool same[] = {before.left() == now.left(), before.top() == now.top(), before.right() == now.right(),
                       before.bottom() == now.bottom()};
  if (std::count(std::begin(same), std::end(same), false) != 1) return std::nullopt;
  const double corner = is.cornerRadius * std::max(std::abs(inNow.m11()), std::abs(inNow.m22()));
  // Along the axis that moved: from the kept side's corner in from the moved edge, out to the
  // farther of its two places.
  const auto between = [corner](bool lowKept, double lowBefore, double lowNow, double highBefore, double highNow) {
    const double edge = lowKept ? std::min(highBefore, highNow) - corner : std::max(lowBefore, lowNow) + corner;
    const double other = lowKept ? std::max(highBefore, highNow) : std::min(lowBefore, lowNow);
    return std::pair{std::min(edge, other), std::max(edge, other)};
  };
  QRectF strip = now;
  if (!same[0] || !same[2]) {
    const auto [left, right] = between(same[0], before.left(), now.left(), before.right(), now.right());
    strip.setLeft(left);
    strip.setRight(right);
  } else {
    const auto [top, bottom] = between(same[1], before.top(), now.top(), before.bottom(), now.bottom());
    strip.setTop(top);
    strip.setBottom(bottom);
  }
  return strip.adjusted(-1, -1, 1, 1);
}

// Where a picture that only moved along x, or took the place of one drawn the same way, looks
// different: the columns its contents do not tell alike (set into `columns`), over the rows of
// both places (`rows`). False when that cannot be told: anything else differs, a place moved up
// or down, or nothing is told.
bool differingPictureColumns(const Layer& layer, const LayerState& was, const LayerState& is,
                             const QTransform& inBefore, const QTransform& inNow, QRectF& rows,
                             std::vector<std::pair<double, double>>& columns) {
  if (!layer.sublayers().empty() || !was.contents || !is.contents || was.fadeFrom || is.fadeFrom) return false;
  const ContentsColumns* before = toldColumns(was.contents);
  const ContentsColumns* now = toldColumns(is.contents);
  if (!before || !now) return false;
  if (inBefore.type() > QTransform::TxScale || inNow.type() > QTransform::TxScale || inBefore.m11() != inNow.m11() ||
      inBefore.m22() != inNow.m22() || inBefore.dy() != inNow.dy())
    return false;
  LayerState placedAsNow = was;
  placedAsNow.position.x = is.position.x;
  placedAsNow.transform.translationX = is.transform.translationX;
  placedAsNow.contents = is.contents;
  const auto extentBefore = ownExtent(was), extentNow = ownExtent(is);
  if (!(placedAsNow == is) || !extentBefore || !extentNow) return false;
  rows = inBefore.mapRect(*extentBefore).united(inNow.mapRect(*extentNow));
  const double pixel = std::abs(inNow.m11()) / (is.contentsScale > 0 ? is.contentsScale : 1);
  const auto placed = [](const QTransform& t) { return ColumnPlacement{t.m11(), t.dx()}; };
  differingColumns(*before, placed(inBefore), *now, placed(inNow), rows.left(), rows.right(), pixel, columns);
  return true;
}

// The layers of a tree (cells of a grid, bars of a chart) cost much alike to draw: areas of a
// few of them apart are drawn apart, those that nearly touch, or whose union adds little, as one.
// Measured on a card's core cells and per-core bars: apart beyond this, each pass over the views
// beneath costs more than the pixels it saves.
constexpr double kLayerAreasJoinSlack = 1024;

struct AreaWalk {
  const std::vector<LayerState>& before;
  const std::vector<LayerState>& now;
  const LayerStatesAlike& alike;
  std::vector<bool>& within;
  const StillLayers* still;
  PaintedRowsShown* painted;
  std::size_t next = 0;
  DamageRegion areas{kLayerAreasJoinSlack};
  // The layers around the one visited that mask their insides to their bounds, innermost first,
  // as they were and are: worked out only for the columns a picture changed, whose unknown ends
  // reach past the pane that holds it.
  struct Mask {
    const LayerState& was;
    const LayerState& is;
    const QTransform& inBefore;
    const QTransform& inNow;
    const Mask* outer;
  };
  const Mask* mask = nullptr;

  void take(const QRectF& r) { areas.add({{r.x(), r.y()}, {r.width(), r.height()}}); }

  // False when the area cannot be told.
  // `outerSame`: the layers around it are placed as they were, `outerBefore` is `outerNow`.
  bool visit(const Layer& layer, const QTransform& outerBefore, const QTransform& outerNow, bool outerChanged,
             bool outerSame) {
    if (next >= now.size()) return false;
    if (!outerChanged && stillAt()) return passStill();
    const std::size_t index = next++;
    const LayerState& was = before[index];
    const LayerState& is = now[index];
    const bool unmoved = still && !outerChanged && still->layers[index];
    const LayerValueSet mayDiffer = still ? still->mayDiffer[index] : LayerValues::all;
    // A change to a layer moves, fades or clips everything inside it too.
    const bool changed = outerChanged || (!unmoved && !alike(is, was, mayDiffer));
    within.push_back(changed);
    // A still layer with nothing inside takes no area: where it lies need not be worked out.
    if (!changed && layer.sublayers().empty()) return true;
    const bool same = outerSame && unmoved;
    const QTransform inBefore = placement(was) * outerBefore;
    const QTransform inNow = same ? inBefore : placement(is) * outerNow;
    if (changed) {
      if (const auto edge = outerChanged ? std::nullopt : movedEdgeArea(layer, was, is, mayDiffer, inBefore, inNow)) {
        take(*edge);
      } else if (outerChanged || !takeColumns(layer, was, is, inBefore, inNow)) {
        const auto extentBefore = ownExtent(was);
        const auto extentNow = ownExtent(is);
        if (!extentBefore || !extentNow) return false;
        // The picture shown is looked at first: the new one may be found in its place.
        const QRectF partBefore = paintedPart(layer, was, index, true, *extentBefore);
        const QRectF partNow = paintedPart(layer, is, index, false, *extentNow);
        if (!partBefore.isEmpty()) take(mappedRect(inBefore, partBefore));
        if (!partNow.isEmpty()) take(mappedRect(inNow, partNow));
      }
    }
    const auto& subs = layer.sublayers();
    const Mask* outerMask = mask;
    const Mask masked{was, is, inBefore, inNow, outerMask};
    if (was.masksToBounds && is.masksToBounds) mask = &masked;
    for (std::size_t k = 0; k < subs.size(); ++k) {
      // Most sublayers of a layer that did not change are still trees: passed here, not visited.
      if (!changed && next < now.size() && stillAt()) {
        if (passStill()) continue;
        mask = outerMask;
        return false;
      }
      if (!changed && k + 1 < subs.size() && visitTurn(*subs[k], *subs[k + 1], inBefore, inNow)) {
        ++k;
        continue;
      }
      if (!visit(*subs[k], inBefore, inNow, changed, same)) {
        mask = outerMask;
        return false;
      }
    }
    mask = outerMask;
    return true;
  }

  // The part of `extent`, the layer's own, where a layer that draws only its picture paints: a
  // pixel wholly clear leaves what lies beneath as it was, and a chart's picture is clear above
  // its line. `shown`: `s` is what was drawn, whose rows were found when it was; else what is
  // drawn now, whose rows are found and kept. `extent` whole when the rows are not known.
  QRectF paintedPart(const Layer& layer, const LayerState& s, std::size_t index, bool shown, const QRectF& extent) {
    if (!painted || !drawsOnlyItsPicture(layer, s)) return extent;
    auto& pictures = painted->pictures;
    if (pictures.size() != now.size()) pictures.resize(now.size());
    auto& [picture, rows] = pictures[index];
    if (picture != s.contents) {
      if (shown) return extent;
      picture = s.contents;
      rows = paintedRows(*picture, picture->rect());
    }
    if (rows.isEmpty()) return {};
    if (rows.height() == picture->height()) return extent;
    // Rows of the picture where it lands; a picture scaled, smoothed or moved to a whole device
    // pixel reaches a row of its own and a point further.
    const QRectF target = contentsRect(s, *picture);
    const double row = target.height() / picture->height();
    const double top = target.top() + (rows.top() - 1) * row - 1;
    const double bottom = target.top() + (rows.bottom() + 2) * row + 1;
    return extent & QRectF(extent.left(), top, extent.width(), bottom - top);
  }
  static bool drawsOnlyItsPicture(const Layer& layer, const LayerState& s) {
    return s.contents && layer.sublayers().empty() && !s.fadeFrom && !s.path && !s.backgroundColor &&
           !(s.borderWidth > 0 && s.borderColor) && s.blurRadius.value_or(0) <= 0 && !s.contents->isNull();
  }

  // Whether the tree at `next` shows what it showed: inside layers that did not change, it is
  // passed over (most often a single layer).
  bool stillAt() const { return still && still->trees[next] > 0; }
  // Passes over that tree; false when it cannot be told.
  bool passStill() {
    const std::size_t span = still->trees[next];
    if (next + span > now.size()) return false;
    if (span == 1) {
      within.push_back(false);
    } else {
      within.insert(within.end(), span, false);
    }
    next += span;
    return true;
  }

  // Takes the columns where a picture that showed `was` looks different showing `is`; false,
  // taking nothing, when that cannot be told.
  bool takeColumns(const Layer& layer, const LayerState& was, const LayerState& is, const QTransform& inBefore,
                   const QTransform& inNow) {
    if (!was.contents || !is.contents) return false;  // most layers that change: no picture
    thread_local std::vector<std::pair<double, double>> columns;
    QRectF rows;
    if (!differingPictureColumns(layer, was, is, inBefore, inNow, rows, columns)) return false;
    for (const Mask* m = mask; m; m = m->outer)
      rows &= m->inBefore.mapRect(toQRect(m->was.bounds)).united(m->inNow.mapRect(toQRect(m->is.bounds)));
    for (const auto& [left, right] : columns) {
      const QRectF r = QRectF(left, rows.top(), right - left, rows.height()) & rows;
      if (!r.isEmpty()) take(r);
    }
    return true;
  }

  // Two pictures next to each other that take turns, the one shown before hidden now and the
  // other shown in its place: drawn the same way (as their columns tell), they look different
  // only in some columns. False, taking nothing, for any other pair.
  bool visitTurn(const Layer& first, const Layer& second, const QTransform& outerBefore, const QTransform& outerNow) {
    if (next + 2 > now.size() || (still && (still->trees[next] > 0 || still->trees[next + 1] > 0))) return false;
    if (!now[next].contents || !now[next + 1].contents) return false;
    const LayerState &firstWas = before[next], &firstIs = now[next];
    const LayerState &secondWas = before[next + 1], &secondIs = now[next + 1];
    const LayerState *off = nullptr, *on = nullptr;
    const Layer* onLayer = nullptr;
    if (!unseen(firstWas) && unseen(firstIs) && unseen(secondWas) && !unseen(secondIs)) {
      off = &firstWas, on = &secondIs, onLayer = &second;
    } else if (unseen(firstWas) && !unseen(firstIs) && !unseen(secondWas) && unseen(secondIs)) {
      off = &secondWas, on = &firstIs, onLayer = &first;
    } else {
      return false;
    }
    if (!first.sublayers().empty() || !second.sublayers().empty()) return false;
    if (!takeColumns(*onLayer, *off, *on, placement(*off) * outerBefore, placement(*on) * outerNow)) return false;
    within.insert(within.end(), 2, true);
    next += 2;
    return true;
  }
};

}  // namespace

std::optional<DamageRegion> changedLayerAreas(const Layer& layer, const std::vector<LayerState>& before,
                                              const std::vector<LayerState>& now, const LayerStatesAlike& alike,
                                              std::vector<bool>& within, const StillLayers* still,
                                              PaintedRowsShown* painted) {
  within.clear();
  if (before.size() != now.size() || (still && (still->trees.size() != now.size() || still->layers.size() != now.size() ||
                                                still->mayDiffer.size() != now.size())))
    return std::nullopt;
  AreaWalk walk{before, now, alike, within, still, painted};
  if (!walk.visit(layer, QTransform(), QTransform(), false, true) || walk.next != now.size()) return std::nullopt;
  return std::move(walk.areas);
}

// Runs `draw` with the painter set as every layer tree is drawn, and as it was after. Drawing a
// tree leaves the painter as it found it, so only the hints changed here are set back: no state
// is saved for each tree of each band. Smoothing is off: a tree's pictures are mostly copied
// pixel for pixel (kept outlines, masks, blurs), which Qt blends a whole picture at a time with
// it off, and span by span through its general image fill with it on, for the same pixels;
// contents drawn scaled turn it on for themselves.
// The painter's clip bounds are asked once for the tree (see TreeClip).
template <class Draw>
void withTreeHints(QPainter& painter, const Draw& draw) {
  const QPainter::RenderHints added = QPainter::Antialiasing & ~painter.renderHints();
  const QPainter::RenderHints removed = QPainter::SmoothPixmapTransform & painter.renderHints();
  if (added) painter.setRenderHints(added);
  if (removed) painter.setRenderHints(removed, false);
  const TreeClip outer = std::exchange(
      treeClip, {&painter, painter.hasClipping() ? std::optional(painter.deviceTransform().mapRect(painter.clipBoundingRect()))
                                                 : std::nullopt});
  // Layers leave their places set (see placeOnPainter): the painter's is set back once.
  const PlacedSpace found = placedSpaceOf(painter);
  draw(found);
  if (painter.transform() != found.world) painter.setTransform(found.world);
  treeClip = outer;
  if (removed) painter.setRenderHints(removed);
  if (added) painter.setRenderHints(added, false);
}

void drawLayerTree(QPainter& painter, const Layer& layer, double time) {
  withTreeHints(painter, [&](const PlacedSpace& found) { drawTree(painter, layer, time, found); });
}

void drawLayerTree(QPainter& painter, const Layer& layer) { drawLayerTree(painter, layer, layer.currentTime()); }

void drawLayerTree(QPainter& painter, const Layer& layer, double time, LayerTreeMark& mark) {
  mark.reached = false;
  // Only resuming walks the layers down to the mark; a pass keeping at a mark not in the tree
  // never reaches it, and draws the tree as it is.
  std::vector<const Layer*> chain;
  if (mark.restore && mark.at && mark.layers) {
    const auto& shape = *mark.layers;
    const auto at = std::find_if(shape.begin(), shape.end(), [&](const auto& entry) { return entry.first == mark.at; });
    chain = chainThrough(layer, shape, std::size_t(at - shape.begin()), mark.at);
  } else if (mark.restore) {
    chain = chainTo(layer, mark.at);  // none without a mark
  }
  if (mark.restore ? chain.empty() : !(mark.keep && mark.at)) {
    drawLayerTree(painter, layer, time);
    return;
  }
  withTreeHints(painter, [&](const PlacedSpace& found) {
    if (mark.restore) {
      resumeTree(painter, {chain, 0, mark}, time, found);
      return;
    }
    keepingMark = &mark;
    drawTree(painter, layer, time, found);
    keepingMark = nullptr;
  });
}

bool drawsInTreeOrder(const Layer& layer) { return layer.listsInDrawingOrder(); }

namespace {

// keepingPointFor, along the layers from the root to the moving one.
const Layer* keepingPointAlong(const Layer& root, const std::vector<const Layer*>& chain, double time) {
  if (chain.empty() || !drawsInTreeOrder(root)) return nullptr;
  for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
    const Layer& around = *chain[i];
    std::optional<LayerState> moving;
    const LayerState& s = shownAt(around, time, moving);
    const bool oneLeafInside = around.sublayers().size() == 1 && around.sublayers().front()->sublayers().empty();
    if (s.blurRadius.value_or(0) > 0 || (s.masksToBounds && oneLeafInside)) return &around;
  }
  return chain.back();
}

}  // namespace

const Layer* keepingPointFor(const Layer& root, const Layer* moving, double time) {
  return keepingPointAlong(root, chainTo(root, moving), time);
}

const Layer* keepingPointFor(const Layer& root, const std::vector<std::pair<const Layer*, int>>& shape,
                             std::size_t index, double time) {
  if (index >= shape.size()) return nullptr;
  return keepingPointAlong(root, chainThrough(root, shape, index, shape[index].first), time);
}

std::optional<LayersBefore> layersBefore(const Layer& root, const Layer* at, double time) {
  LayersBefore before;
  if (!drawsInTreeOrder(root) || !addLayersBefore(root, at, 0, time, before)) return std::nullopt;
  return before;
}

QImage renderLayerTree(const Layer& layer, Size size, double scale, double time) {
  int width = int(std::ceil(size.width * scale - 1e-6)), height = int(std::ceil(size.height * scale - 1e-6));
  if (width <= 0 || height <= 0) return {};
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.scale(scale, scale);
  drawLayerTree(painter, layer, time);
  painter.end();
  return image;
}

QImage renderLayerTree(const Layer& layer, Size size, double scale) {
  return renderLayerTree(layer, size, scale, layer.currentTime());
}

LayerDrawCounts layerDrawCounts() { return drawCounts; }

namespace {
std::vector<std::function<void()>>& addedDrawingStores() {
  static std::vector<std::function<void()>> releases;
  return releases;
}
}  // namespace

void releaseDrawingStores() {
  outlines() = {};
  OutlinePictures::forThread().clear();
  CoverageMasks::forThread().clear();
  MaskedPictures::forThread().clear();
  BlurredPictures::shared().clear();
  SharpBodies::forThread().clear();
  KeptTextBlends::forThread().clear();
  for (const auto& release : addedDrawingStores()) release();
}

void addDrawingStore(std::function<void()> release) { addedDrawingStores().push_back(std::move(release)); }

}  // namespace vorbel
