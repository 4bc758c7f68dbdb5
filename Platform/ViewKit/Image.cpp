/*
 * Turns a symbol's name into a view that can be measured and painted. A name with the custom
 * prefix stands for an SVG file in the resource folder, while others are looked up as a glyph of
 * the symbol font. ImageNode takes its size and baseline from `symbolMetrics` and paints through
 * `drawSymbol`, and each of them looks the name up again. A name that cannot be resolved is logged
 * once when measured and paints nothing.
 */
#include "Platform/ViewKit/Image.h"

#include "Platform/Base/Log.h"
#include "Platform/ViewKit/Internal/Drawing.h"
#include "Platform/ViewKit/Internal/SymbolMap.h"
#include "Platform/ViewKit/Internal/Symbols.h"
#include "Platform/ViewKit/Internal/TextEngine.h"
#include "Platform/ViewKit/Internal/ViewNode.h"
#include "Platform/ViewKit/ResourceDirectory.h"

#include <QFileInfo>
#include <QGlyphRun>
#include <QRawFont>
#include <QSvgRenderer>

#include <map>
#include <mutex>
#include <set>

namespace vorbel {
namespace {

// A symbol's box is a little larger than the type size, as on the platform; its baseline sits
// so that the symbol centres on the capitals of text of the same size.
constexpr double kSymbolToFontSize = 1.2;
constexpr double kSymbolBaseline = 0.8;

// Guards both the set of logged names and the SVG cache. It is not recursive, so `logUnknownOnce`
// must not be called while `customSymbol` holds it.
std::mutex& symbolMutex() {
  static std::mutex m;
  return m;
}

void logUnknownOnce(const std::string& name) {
  static std::set<std::string> logged;
  {
    // Held only for the set, so the log is written outside the lock.
    std::lock_guard lock(symbolMutex());
    if (!logged.insert(name).second) return;
  }
  static const Logger log("viewkit");
  log.error("no symbol named \"{}\"; drawing nothing", name);
}

// Parsed SVG files by name; null when the file is missing or unreadable.
std::shared_ptr<QSvgRenderer> customSymbol(const std::string& name) {
  static std::map<std::string, std::shared_ptr<QSvgRenderer>> cache;
  std::lock_guard lock(symbolMutex());
  auto it = cache.find(name);
  if (it != cache.end()) return it->second;
  // Names come from our own code, but a name must never reach outside the resource folder.
  std::shared_ptr<QSvgRenderer> renderer;
  if (isPlainResourceName(name)) {
    QString path = QString::fromStdString(resourceDirectory() + "/" + name + ".svg");
    if (QFileInfo::exists(path)) {
      renderer = std::make_shared<QSvgRenderer>(path);
      if (!renderer->isValid()) renderer.reset();
    }
  }
  // Failures are cached as null too, so a missing file is looked for once and one added later is
  // not noticed while the process runs.
  cache.emplace(name, renderer);
  return renderer;
}

double scaleFactor(ImageScale s) {
  switch (s) {
    case ImageScale::small: return 0.8;
    case ImageScale::medium: return 1.0;
    case ImageScale::large: return 1.3;
  }
  return 1;
}

class ImageNode final : public ViewNode {
 public:
  explicit ImageNode(ImageSource s) : source_(std::move(s)) {}
  bool equals(const ViewNode& o) const override { return source_ == static_cast<const ImageNode&>(o).source_; }
  // A fixed image ignores the proposal. A resizable one takes each proposed dimension as it is,
  // without keeping its aspect ratio, and uses its own size where none is proposed.
  Size sizeThatFits(Node& node, ProposedSize p) const override {
    SymbolMetrics m = symbolMetrics(source_, *node.env);
    if (!source_.resizable || !m.found) return m.size;
    return {p.width.value_or(m.size.width), p.height.value_or(m.size.height)};
  }
  std::optional<double> baseline(Node& node, ProposedSize p, bool) const override {
    SymbolMetrics m = symbolMetrics(source_, *node.env);
    if (!m.found) return std::nullopt;
    // The baseline scales with the fitted height, as a resizable image may be taller or shorter
    // than its metrics say.
    if (source_.resizable) return sizeThatFits(node, p).height * kSymbolBaseline;
    return m.baseline;
  }
  bool hitsSelf(const Node& node, Point p) const override { return node.frame.contains(p); }
  void draw(const Node& node, DrawContext& cx) const override {
    drawSymbol(*cx.painter, source_, node.frame, toQColor(node.env->resolvedForeground(), node.env->colorScheme));
  }
  void accessibility(const Node& node, std::vector<AccessibilityNode>& out) const override {
    AccessibilityNode e;  // an image is read only when labelled
    e.traits = AccessibilityTrait::isImage;
    e.frame = node.frame;
    out.push_back(std::move(e));
  }

 private:
  ImageSource source_;
};

}  // namespace

// The height follows the font size and image scale: 13 points at large give 13 * 1.2 * 1.3 =
// 20.28. On failure the result is a default SymbolMetrics whose `found` callers must check.
SymbolMetrics symbolMetrics(const ImageSource& source, const EnvironmentValues& env) {
  double side = env.font.size * kSymbolToFontSize * scaleFactor(env.imageScale);
  SymbolMetrics m;
  if (source.custom) {
    auto svg = customSymbol(source.name);
    if (!svg) {
      logUnknownOnce(source.name);
      return m;
    }
    QRectF box = svg->viewBoxF();
    // Custom symbols keep the height and vary in width: a 24 by 12 view box is twice as wide as
    // high. A view box without height counts as square.
    double aspect = box.height() > 0 ? box.width() / box.height() : 1;
    m.size = {side * aspect, side};
  } else {
    auto cp = materialCodepoint(source.name);
    if (!cp || !symbolFace().isValid() || symbolFace().glyphFor(*cp) == 0) {
      logUnknownOnce(source.name);
      return m;
    }
    m.size = {side, side};
  }
  m.found = true;
  m.baseline = side * kSymbolBaseline;
  return m;
}

void drawSymbol(QPainter& painter, const ImageSource& source, const Rect& box, const QColor& color) {
  // Also keeps `side` above zero for the divisions below.
  if (box.width() <= 0 || box.height() <= 0) return;
  if (source.custom) {
    auto svg = customSymbol(source.name);
    if (!svg) return;
    // Custom symbols are templates: their shape, in the foreground colour.
    QImage layer = paintLayer(painter, box, 1, [&](QPainter& p) {
      svg->render(&p, QRectF(box.minX(), box.minY(), box.width(), box.height()));
      // SourceIn keeps the coverage already painted and replaces its colour. It needs the separate
      // layer, as on the painter itself it would also recolour what lies beneath.
      p.setCompositionMode(QPainter::CompositionMode_SourceIn);
      p.fillRect(QRectF(box.minX(), box.minY(), box.width(), box.height()), color);
    });
    drawLayer(painter, layer, box);
    return;
  }
  auto cp = materialCodepoint(source.name);
  const FontFace& face = symbolFace();
  if (!cp || !face.isValid()) return;
  std::uint32_t glyph = face.glyphFor(*cp);
  if (glyph == 0) return;
  // The icon font's em square maps onto the box; its baseline is the em square's bottom.
  double side = std::min(box.width(), box.height());
  // The descender is subtracted, so a negative one adds to the height. With 960 units per em, an
  // ascender of 1056 and a descender of -96, the height is 1152; a side of 24 gives a pixel size
  // of 20 and a baseline 22 below the top.
  double emHeight = face.ascender() - face.descender();
  double pixelSize = side * face.unitsPerEm() / (emHeight > 0 ? emHeight : face.unitsPerEm());
  QRawFont raw = face.rawFont(pixelSize);
  QGlyphRun run;
  run.setRawFont(raw);
  run.setGlyphIndexes({glyph});
  run.setPositions({QPointF(0, 0)});
  double x = box.minX() + (box.width() - side) / 2;
  double y = box.minY() + (box.height() - side) / 2 + face.ascender() * pixelSize / face.unitsPerEm();
  painter.save();
  // The glyph is laid out in a square at the box's corner, then scaled about that corner. A 30 by
  // 20 box has a side of 20 and scales by 1.5 and 1, so the centring offsets above are dropped.
  if (box.width() != box.height() && box.width() > 0 && box.height() > 0) {
    // A stretched symbol fills its box.
    painter.translate(box.minX(), box.minY());
    painter.scale(box.width() / side, box.height() / side);
    painter.translate(-box.minX(), -box.minY());
    x = box.minX();
    y = box.minY() + face.ascender() * pixelSize / face.unitsPerEm();
  }
  painter.setPen(QPen(color, 0));
  painter.drawGlyphRun(QPointF(x, y), run);
  painter.restore();
}

// The node gets a copy because the base is built before `source_` takes over the parameter. The
// image keeps its own source so that `resizable` can build a new node from it.
Image::Image(ImageSource source) : View(std::make_shared<ImageNode>(source)), source_(std::move(source)) {}

Image Image::systemName(std::string name) { return Image(ImageSource{std::move(name), false, false}); }

Image Image::symbol(std::string name) {
  // Has to be worked out before `name` is moved from. The prefix stays in the name and is part of
  // the SVG's file name.
  bool custom = std::string_view(name).substr(0, kCustomSymbolPrefix.size()) == kCustomSymbolPrefix;
  return Image(ImageSource{std::move(name), custom, false});
}

Image Image::resizable() const {
  ImageSource s = source_;
  s.resizable = true;
  return Image(std::move(s));
}

// Unlike measuring, asking here does not log an unknown name.
bool symbolExists(const std::string& name) {
  if (std::string_view(name).substr(0, kCustomSymbolPrefix.size()) == kCustomSymbolPrefix)
    return customSymbol(name) != nullptr;
  auto cp = materialCodepoint(name);
  return cp && symbolFace().glyphFor(*cp) != 0;
}

}  // namespace vorbel
