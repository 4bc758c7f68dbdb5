#include "Platform/ViewKit/Shape.h"

#include "Platform/ViewKit/Internal/Drawing.h"
#include "Platform/ViewKit/Internal/ViewNode.h"

#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

namespace vorbel {
namespace {

enum class Paint { fill, stroke, strokeBorder };

bool sameGeometry(const detail::ShapeBase& a, const detail::ShapeBase& b) {
  return &a == &b || (a.type() == b.type() && a.equals(b));
}

std::uint64_t& shapeOutlineTestCount() {
  static std::uint64_t tests = 0;
  return tests;
}

// A shape's outline for the frame it was last drawn in, with the even-odd variant that tells
// where its line reaches: a card's background is drawn band by band, and building its rounded
// outline again for each band was most of a band's cost.
struct Outline {
  Rect frame;
  QPainterPath path;
  QPainterPath evenOdd;
  // The last bands asked about and their answers: the frames of a roll repaint the same
  // bands, two figures rolling at once ask about two of them in turn, and a card behind two
  // sliding charts is asked about every band of both at every frame.
  struct Band {
    QRectF area;
    bool inside;  // the band lies inside the filled outline (or clear of the line)
  };
  std::array<Band, 16> bands{};
  std::size_t nextBand = 0;
  // The line's device pixels, stroked once for the bands of a repaint that each show part of it.
  struct Stroked {
    QTransform device;
    QPen pen;
    QImage pixels;
  };
  std::optional<Stroked> stroked;
  // The paint for this frame: a style's colour resolved anew for every band cost more than the
  // band's check. A new environment that draws differently makes the node a new outline.
  std::optional<QBrush> brush;

  // For each of `path` and `evenOdd`: a tall and a wide rectangle found inside it (a card less
  // its rounded corners) once it was asked about a few bands, and how many it was asked about.
  // Qt tests a rectangle against every curve of an outline, and a card behind moving figures is
  // asked about new bands at every frame; a band within one of these is inside.
  struct Inner {
    std::size_t tests = 0;
    std::optional<QRectF> tall, wide;
  };
  std::array<Inner, 2> inner{};

  // Whether `area` lies inside `shape` (`path` or `evenOdd`), remembered for the last few bands.
  bool contains(const QPainterPath& shape, const QRectF& area) {
    for (const Band& b : bands)
      if (b.area == area && !area.isEmpty()) return b.inside;
    Inner& known = inner[&shape == &path ? 0 : 1];
    constexpr std::size_t kTestsBeforeLookingInside = 4;
    if (++known.tests == kTestsBeforeLookingInside) findInside(shape, known);
    if ((known.tall && known.tall->contains(area)) || (known.wide && known.wide->contains(area))) return true;
    Band& b = bands[nextBand];
    nextBand = (nextBand + 1) % bands.size();
    b = {area, test(shape, area)};
    return b.inside;
  }

 private:
  static bool test(const QPainterPath& shape, const QRectF& area) {
    ++shapeOutlineTestCount();
    return shape.contains(area);
  }
  // The outline's bounds, shortened at both ends (or narrowed at both sides) by the fewest of
  // 2, 4, 8... points that leave them inside, and by half a point across.
  static void findInside(const QPainterPath& shape, Inner& known) {
    const QRectF bounds = shape.controlPointRect();
    for (double cut = 2; 2 * cut < std::min(bounds.width(), bounds.height()) && !(known.tall && known.wide); cut *= 2) {
      const QRectF tall = bounds.adjusted(0.5, cut, -0.5, -cut), wide = bounds.adjusted(cut, 0.5, -cut, -0.5);
      if (!known.tall && test(shape, tall)) known.tall = tall;
      if (!known.wide && test(shape, wide)) known.wide = wide;
    }
  }
};

// A shape drawn as a view: it takes the whole proposal (10 points where unspecified).
class ShapeViewNode final : public ViewNode {
 public:
  void appeared(Node& node) const override { node.hooks = std::make_shared<Outline>(); }
  void updated(Node& node, const ViewNode&) const override { node.hooks = std::make_shared<Outline>(); }
  ShapeViewNode(std::shared_ptr<const detail::ShapeBase> geometry, Paint paint, ShapeStyle style, StrokeStyle stroke,
                FillRule rule)
      : geometry_(std::move(geometry)), paint_(paint), style_(std::move(style)), stroke_(std::move(stroke)), rule_(rule) {}
  bool equals(const ViewNode& o) const override {
    const auto& s = static_cast<const ShapeViewNode&>(o);
    return paint_ == s.paint_ && style_ == s.style_ && stroke_ == s.stroke_ && rule_ == s.rule_ &&
           sameGeometry(*geometry_, *s.geometry_);
  }
  Size sizeThatFits(Node&, ProposedSize p) const override { return p.replacingUnspecified(); }
  // Whatever its outline and paint, it takes what it is offered: a new one leaves the sizes
  // around it.
  bool laysOutAlike(const ViewNode&) const override { return true; }
  // A shape takes the pointer where it paints: inside a fill that is not clear, or on its line
  // when stroked, so a border drawn over other views leaves their clicks to them.
  bool hitsSelf(const Node& node, Point p) const override {
    if (!node.frame.contains(p)) return false;
    if (auto* c = std::get_if<Color>(&style_.value); c && c->opacity <= 0) return false;
    Outline fresh;
    const QPainterPath& path = outline(node, fresh).path;
    if (paint_ != Paint::fill) {
      QPainterPathStroker stroker;
      stroker.setWidth(std::max(stroke_.lineWidth, 1.0));
      return stroker.createStroke(path).contains(QPointF(p.x, p.y));
    }
    return path.contains(QPointF(p.x, p.y));
  }
  void draw(const Node& node, DrawContext& cx) const override {
    Outline fresh;
    Outline& kept = outline(node, fresh);
    QPainter& p = *cx.painter;
    if (paint_ == Paint::fill) {
      const QBrush& brush = brushOf(node, kept);
      // A band of a window repainted inside the shape (a card's background behind a new
      // reading) is a plain rectangle to fill: the outline is not rasterized for it.
      if (p.hasClipping() && p.transform().type() <= QTransform::TxScale) {
        const QRectF area = p.clipBoundingRect();
        if (!area.isEmpty() && kept.contains(kept.path, area)) {
          p.fillRect(area, brush);
          return;
        }
      }
      p.fillPath(kept.path, brush);
    } else {
      if (!bandMeetsStroke(p, kept)) return;
      const QPen pen = toQPen(stroke_, brushOf(node, kept));
      if (!drawStrokedPixels(p, kept, pen)) p.strokePath(kept.path, pen);
    }
  }

 private:
  // Whether the band being repainted comes within reach of the line: a card's border is not
  // stroked all around again for a band inside the card, nor for one beside it.
  bool bandMeetsStroke(QPainter& p, Outline& line) const {
    if (!p.hasClipping() || p.transform().type() > QTransform::TxScale) return true;
    const QRectF band = p.clipBoundingRect();
    if (band.isEmpty()) return true;
    const double reach = lineReach();
    const QRectF reached = band.adjusted(-reach, -reach, reach, reach);
    if (!line.path.controlPointRect().intersects(reached)) return false;
    // Inside the area the line bounds (every part of the line is a boundary of it with the
    // even-odd rule) and clear of its edges: no part of the line comes near.
    return !line.contains(line.evenOdd, reached);
  }

  // How far the line reaches beyond its outline, with a point more for antialiasing.
  double lineReach() const { return strokeReach(stroke_) + 1; }

  // Qt rasterizes a line's whole outline however little of it the clip shows, so a line that
  // crosses several bands of one repaint (a sparkline taller than a band) would be stroked in
  // full for each. A small line shown only in part is stroked once into its device pixels,
  // which each band then copies: the same pixels, but for a level here and there where a
  // gradient shades them. Large lines (a card's border) are stroked directly, as are lines a
  // band shows whole.
  bool drawStrokedPixels(QPainter& p, Outline& line, const QPen& pen) const {
    constexpr int kMostKeptPixels = 256 * 256;
    if (!p.hasClipping() || p.transform().type() > QTransform::TxScale) return false;
    const double reach = lineReach();
    const QRectF area = line.path.controlPointRect().adjusted(-reach, -reach, reach, reach);
    const QTransform device = p.deviceTransform();
    const QRect pixels = device.mapRect(area).toAlignedRect();
    if (device.mapRect(p.clipBoundingRect()).toAlignedRect().contains(pixels)) return false;
    if (qint64(pixels.width()) * pixels.height() > kMostKeptPixels) return false;
    if (!line.stroked || line.stroked->device != device || line.stroked->pen != pen) {
      const Rect bounds{{area.x(), area.y()}, {area.width(), area.height()}};
      line.stroked = Outline::Stroked{
          device, pen, paintLayer(p, bounds, 1, [&](QPainter& layer) { layer.strokePath(line.path, pen); }, LayerExtent::whole)};
    }
    drawLayer(p, line.stroked->pixels, line.stroked->pixels.offset());
    return true;
  }

  const QBrush& brushOf(const Node& node, Outline& kept) const {
    if (!kept.brush) kept.brush = toQBrush(style_, node.frame, *node.env);
    return *kept.brush;
  }

  // Kept in the node while its frame stays (made anew for another frame or another shape);
  // `fresh` holds it for a node that keeps none.
  Outline& outline(const Node& node, Outline& fresh) const {
    auto* kept = static_cast<Outline*>(node.hooks.get());
    if (!kept) kept = &fresh;
    if (kept->frame != node.frame || kept->path.isEmpty()) {
      kept->frame = node.frame;
      kept->path = toQPainterPath(placedPath(node.frame), rule_);
      kept->evenOdd = kept->path;
      kept->evenOdd.setFillRule(Qt::OddEvenFill);
      kept->bands = {};
      kept->inner = {};
      kept->stroked.reset();
      kept->brush.reset();
    }
    return *kept;
  }

  // The shape's outline in `frame`; a border's line lies inside the frame.
  Path placedPath(const Rect& frame) const {
    Rect local{{0, 0}, frame.size};
    if (paint_ == Paint::strokeBorder) local = local.insetBy(stroke_.lineWidth / 2, stroke_.lineWidth / 2);
    return geometry_->path(local).offsetBy(frame.minX(), frame.minY());
  }

  std::shared_ptr<const detail::ShapeBase> geometry_;
  Paint paint_;
  ShapeStyle style_;
  StrokeStyle stroke_;
  FillRule rule_;
};

std::shared_ptr<const ViewNode> shapeNode(std::shared_ptr<const detail::ShapeBase> g, Paint paint, ShapeStyle style,
                                          StrokeStyle stroke = {}, FillRule rule = FillRule::nonZero) {
  return std::make_shared<ShapeViewNode>(std::move(g), paint, std::move(style), std::move(stroke), rule);
}

struct RectangleShape {
  bool operator==(const RectangleShape&) const = default;
  Path path(const Rect& r) const { return Path(r); }
};

struct RoundedShape {
  CornerRadii radii;
  RoundedCornerStyle style;
  bool operator==(const RoundedShape&) const = default;
  Path path(const Rect& r) const {
    Path p;
    p.addRoundedRect(r, radii, style);
    return p;
  }
};

struct CapsuleShape {
  RoundedCornerStyle style;
  bool operator==(const CapsuleShape&) const = default;
  Path path(const Rect& r) const {
    Path p;
    double radius = std::min(r.width(), r.height()) / 2;
    // A capsule's ends are half circles; the continuous style eases them like the platform's.
    if (style == RoundedCornerStyle::continuous) radius /= 1.52866483;
    p.addRoundedRect(r, radius, style);
    return p;
  }
};

struct CircleShape {
  bool operator==(const CircleShape&) const = default;
  Path path(const Rect& r) const {
    double d = std::min(r.width(), r.height());
    Path p;
    p.addEllipse({{r.midX() - d / 2, r.midY() - d / 2}, {d, d}});
    return p;
  }
};

struct EllipseShape {
  bool operator==(const EllipseShape&) const = default;
  Path path(const Rect& r) const {
    Path p;
    p.addEllipse(r);
    return p;
  }
};

struct FixedPathShape {
  Path fixed;
  bool operator==(const FixedPathShape&) const = default;
  Path path(const Rect&) const { return fixed; }
};

struct InsetShape {
  std::shared_ptr<const detail::ShapeBase> base;
  double amount;
  bool operator==(const InsetShape& o) const { return amount == o.amount && sameGeometry(*base, *o.base); }
  Path path(const Rect& r) const { return base->path(r.insetBy(amount, amount)); }
};

}  // namespace

Shape::Shape(std::shared_ptr<const detail::ShapeBase> geometry)
    : View(shapeNode(geometry, Paint::fill, ShapeStyle::foreground())), geometry_(std::move(geometry)) {}

bool Shape::sameShape(const Shape& other) const { return sameGeometry(*geometry_, *other.geometry_); }

View Shape::fill(ShapeStyle style, FillRule rule) const {
  return View(shapeNode(geometry_, Paint::fill, std::move(style), {}, rule));
}
View Shape::stroke(ShapeStyle style, StrokeStyle stroke) const {
  return View(shapeNode(geometry_, Paint::stroke, std::move(style), std::move(stroke)));
}
View Shape::stroke(ShapeStyle style, double lineWidth) const {
  StrokeStyle s;
  s.lineWidth = lineWidth;
  return stroke(std::move(style), s);
}
View Shape::strokeBorder(ShapeStyle style, StrokeStyle stroke) const {
  return View(shapeNode(geometry_, Paint::strokeBorder, std::move(style), std::move(stroke)));
}
View Shape::strokeBorder(ShapeStyle style, double lineWidth) const {
  StrokeStyle s;
  s.lineWidth = lineWidth;
  return strokeBorder(std::move(style), s);
}
Shape Shape::inset(double amount) const { return Shape(InsetShape{geometry_, amount}); }

Shape Rectangle() { return Shape(RectangleShape{}); }
Shape RoundedRectangle(double r, RoundedCornerStyle style) { return Shape(RoundedShape{{r, r, r, r}, style}); }
Shape UnevenRoundedRectangle(CornerRadii radii, RoundedCornerStyle style) { return Shape(RoundedShape{radii, style}); }
Shape Capsule(RoundedCornerStyle style) { return Shape(CapsuleShape{style}); }
Shape Circle() { return Shape(CircleShape{}); }
Shape Ellipse() { return Shape(EllipseShape{}); }
Shape PathShape(Path path) { return Shape(FixedPathShape{std::move(path)}); }

std::uint64_t shapeOutlineTests() { return shapeOutlineTestCount(); }

}  // namespace vorbel
