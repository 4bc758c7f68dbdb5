#include "Platform/ViewKit/Internal/KeptBackdrops.h"

#include "Platform/ViewKit/Internal/ViewNode.h"

#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vorbel {

namespace {

// How far around a host's visible area its picture reaches (points): a frame repaints the
// host's damage grown to whole device pixels and a pixel more for antialiasing, which must lie
// within the picture for the frame to start from it.
constexpr double kReach = 4;
// How far from its rectangle a changed view's antialiased edge can reach (points).
constexpr double kSpill = 2;

// The device pixels `area` covers, when its edges fall on whole device pixels.
std::optional<QRect> wholePixels(const QTransform& toDevice, const Rect& area) {
  const QRectF d = toDevice.mapRect(QRectF(area.minX(), area.minY(), area.width(), area.height()));
  const auto whole = [](double v) { return std::abs(v - std::round(v)) < 1e-6; };
  if (!whole(d.left()) || !whole(d.top()) || !whole(d.right()) || !whole(d.bottom())) return std::nullopt;
  return QRect(QPoint(int(std::round(d.left())), int(std::round(d.top()))),
               QPoint(int(std::round(d.right())) - 1, int(std::round(d.bottom())) - 1));
}

// Copies `rect` (device pixels) from `from` at `fromOrigin` to `to` at `toOrigin`, row by row.
void copyPixels(const QImage& from, QPoint fromOrigin, QImage& to, QPoint toOrigin, const QRect& rect) {
  const std::size_t bytes = std::size_t(rect.width()) * 4;
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    const uchar* source = from.constScanLine(y - fromOrigin.y()) + std::size_t(rect.left() - fromOrigin.x()) * 4;
    std::memcpy(to.scanLine(y - toOrigin.y()) + std::size_t(rect.left() - toOrigin.x()) * 4, source, bytes);
  }
}

// Whether `region` holds every pixel of `rect` (QRegion::contains tells only whether they meet).
bool holdsWhole(const QRegion& region, const QRect& rect) {
  if (!region.boundingRect().contains(rect)) return false;
  return region.rectCount() == 1 || QRegion(rect).subtracted(region).isEmpty();
}

// Whether a view around the host draws under its children itself or through a picture of its
// own: its drawing could not be skipped while the host's is not.
bool skippableAncestors(const Node& host) {
  for (const Node* n = host.parent; n; n = n->parent)
    if (n->view->paintsUnderChildren()) return false;
  return true;
}

}  // namespace

namespace {
thread_local std::uint64_t lookedAtOnTheWay = 0;
}  // namespace

bool holdsNode(const Node& node, const Node& inner) {
  for (const Node* n = &inner; n; n = n->parent)
    if (n == &node) return true;
  return false;
}

std::uint64_t viewsLookedAtOnTheWay() { return lookedAtOnTheWay; }

bool BackdropPass::leadsToResume(const Node& node) {
  ++lookedAtOnTheWay;
  const std::vector<const Node*>& way = *wayToResume;
  const bool fromTaken = node.parent ? wayTaken < way.size() && way[wayTaken] == node.parent : wayTaken == 0;
  if (!fromTaken) {
    // Reached other than through the views on the way: looked up whole.
    lookedAtOnTheWay += 1;
    return holdsNode(node, *resumeAt);
  }
  const std::size_t next = node.parent ? wayTaken + 1 : 0;
  if (next >= way.size() || way[next] != &node) return false;
  wayTaken = next;
  return true;
}

std::optional<BackdropPass> KeptBackdrops::begin(QPainter& painter, const Rect& dirty, Size graphSize) {
  QPaintEngine* engine = painter.paintEngine();
  QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
  if (!device || device->devType() != QInternal::Image) return std::nullopt;
  auto* image = static_cast<QImage*>(device);
  if (image->depth() != 32) return std::nullopt;
  BackdropPass pass{this, &painter, image, painter.deviceTransform()};
  if (pass.toDevice.type() > QTransform::TxScale) return std::nullopt;
  const Rect shown = dirty.intersectionWith({{0, 0}, graphSize});
  if (shown.width() <= 0 || shown.height() <= 0) return std::nullopt;
  const std::optional<QRect> pixels = wholePixels(pass.toDevice, shown);
  if (!pixels || !image->rect().contains(*pixels)) return std::nullopt;
  pass.dirty = *pixels;
  graphPixels_ = pass.toDevice.mapRect(QRectF(0, 0, graphSize.width, graphSize.height)).toAlignedRect();
  // Pictures of hosts gone without disappearing (a node dropped whole) are let go here.
  std::erase_if(kept_, [](const Picture& p) { return Node::from(p.alive) != p.host; });
  for (std::size_t i = 0; i < kept_.size(); ++i) {
    Picture& p = kept_[i];
    // The pass must reach the host to copy the picture back (asked first: most pictures lie
    // elsewhere, and what a region holds takes longer to tell).
    if (p.host->bounds.intersects(shown) && p.toDevice == pass.toDevice && holdsWhole(p.held, pass.dirty)) {
      pass.resumeAt = p.host;
      pass.wayToResume = p.way;
      pass.picture = i;
      if (holdsWhole(p.insideHeld, pass.dirty)) {
        pass.inside = p.stillShows();
        if (!pass.inside) p.insideHeld = QRegion();
      }
      break;
    }
  }
  return pass;
}

void KeptBackdrops::reached(const Node& host, BackdropPass& pass, const QPainter& painter, bool moves) {
  if (moves) keepBeneath(host, pass, painter);
  pass.hostsDrawn.push_back(&host);
}

void KeptBackdrops::keepBeneath(const Node& host, BackdropPass& pass, const QPainter& painter) {
  if (pass.fromPicture || pass.resumeAt || &painter != pass.painter || !skippableAncestors(host)) return;
  const std::optional<Rect> visible = visibleBounds(host);
  if (!visible) return;
  const QRect pixels = pass.toDevice.mapRect(QRectF(visible->minX() - kReach, visible->minY() - kReach,
                                                    visible->width() + 2 * kReach, visible->height() + 2 * kReach))
                           .toAlignedRect()
                           .intersected(graphPixels_)
                           .intersected(pass.device->rect());
  const QRect copied = pixels.intersected(pass.dirty);
  if (copied.isEmpty()) return;
  Picture* picture = pictureOf(host);
  if (!picture) {
    // Within the graph's own area, all pictures together.
    const std::size_t budget = std::size_t(graphPixels_.width()) * std::size_t(graphPixels_.height());
    if (keptPixels() + std::size_t(pixels.width()) * std::size_t(pixels.height()) > budget) return;
    picture = &kept_.emplace_back();
    picture->host = &host;
    picture->alive = const_cast<Node&>(host).handle();
    auto way = std::make_shared<std::vector<const Node*>>();
    for (const Node* n = &host; n; n = n->parent) way->push_back(n);
    std::reverse(way->begin(), way->end());
    picture->way = std::move(way);
  }
  if (picture->pixels != pixels || picture->toDevice != pass.toDevice || picture->image.format() != pass.device->format()) {
    const QRectF area = pass.toDevice.inverted().mapRect(QRectF(pixels));
    picture->area = {{area.x(), area.y()}, {area.width(), area.height()}};
    picture->pixels = pixels;
    picture->toDevice = pass.toDevice;
    picture->image = QImage(pixels.size(), pass.device->format());
    picture->insideImage = QImage();
    picture->insidePixels = QRect();
    picture->letGo();
  }
  if (picture->held.isEmpty()) picture->beneath.clear();
  copyPixels(*pass.device, {0, 0}, picture->image, pixels.topLeft(), copied);
  picture->held += copied;
  for (const Node* below : pass.hostsDrawn)
    if (std::find(picture->beneath.begin(), picture->beneath.end(), below) == picture->beneath.end())
      picture->beneath.push_back(below);
}

void KeptBackdrops::keepInside(const Node& host, BackdropPass& pass, const QPainter& painter, const void* inside,
                               bool fresh, std::function<bool()> stillShows) {
  Picture* picture = pictureOf(host);
  // Kept only where the picture at the host's start was, in this pass.
  if (!picture || (pass.fromPicture && !startedAt(pass, host)) || pass.resumeAt || &painter != pass.painter ||
      picture->toDevice != pass.toDevice)
    return;
  const QRect copied = picture->pixels.intersected(pass.dirty);
  if (copied.isEmpty() || !holdsWhole(picture->held, copied)) return;
  if (fresh || picture->inside != inside) picture->insideHeld = QRegion();
  // Only where the moving layers are drawn again is kept: the picture grows to hold what passes
  // copy, within the graph's area for all pictures together.
  const QRect grown = picture->insideHeld.isEmpty() ? copied : picture->insidePixels.united(copied);
  if (grown != picture->insidePixels || picture->insideImage.format() != picture->image.format()) {
    const std::size_t budget = std::size_t(graphPixels_.width()) * std::size_t(graphPixels_.height());
    const std::size_t now = std::size_t(picture->insidePixels.width()) * std::size_t(picture->insidePixels.height());
    if (keptPixels() - now + std::size_t(grown.width()) * std::size_t(grown.height()) > budget) return;
    QImage image(grown.size(), picture->image.format());
    for (const QRect& held : picture->insideHeld)
      copyPixels(picture->insideImage, picture->insidePixels.topLeft(), image, grown.topLeft(), held);
    picture->insideImage = std::move(image);
    picture->insidePixels = grown;
  }
  picture->inside = inside;
  picture->stillShows = std::move(stillShows);
  copyPixels(*pass.device, {0, 0}, picture->insideImage, picture->insidePixels.topLeft(), copied);
  picture->insideHeld += copied;
}

bool KeptBackdrops::startedAt(const BackdropPass& pass, const Node& host) const {
  return pass.fromPicture && !pass.inside && kept_[pass.picture].host == &host;
}

const void* KeptBackdrops::resumesInside(const BackdropPass& pass) const {
  return pass.resumeAt && pass.inside ? kept_[pass.picture].inside : nullptr;
}

void KeptBackdrops::restore(BackdropPass& pass) {
  const Picture& picture = kept_[pass.picture];
  if (pass.inside) copyPixels(picture.insideImage, picture.insidePixels.topLeft(), *pass.device, {0, 0}, pass.dirty);
  else copyPixels(picture.image, picture.pixels.topLeft(), *pass.device, {0, 0}, pass.dirty);
  pass.resumeAt = nullptr;
  pass.fromPicture = true;
}

void KeptBackdrops::drop(const BackdropPass& pass) { kept_[pass.picture].letGo(); }

void KeptBackdrops::damaged(const Rect& area, const Node* source) {
  const Rect reach = area.insetBy(-kSpill, -kSpill);
  for (Picture& p : kept_) {
    if (!p.area.intersects(reach) || p.held.isEmpty()) continue;  // the cheaper question first
    // A host drawn above (or the picture's own) changes nothing beneath.
    if (source && std::find(p.beneath.begin(), p.beneath.end(), source) == p.beneath.end()) continue;
    p.letGo();
  }
}

void KeptBackdrops::forget(const Node& host) {
  std::erase_if(kept_, [&](const Picture& p) { return p.host == &host; });
  for (Picture& p : kept_) std::erase(p.beneath, &host);
}

void KeptBackdrops::forgetInside(const Node& host) {
  if (Picture* picture = pictureOf(host)) picture->insideHeld = QRegion();
}

std::size_t KeptBackdrops::keptPixels() const {
  std::size_t n = 0;
  for (const Picture& p : kept_) {
    n += std::size_t(p.pixels.width()) * std::size_t(p.pixels.height());
    n += std::size_t(p.insidePixels.width()) * std::size_t(p.insidePixels.height());
  }
  return n;
}

KeptBackdrops::Picture* KeptBackdrops::pictureOf(const Node& host) {
  for (Picture& p : kept_)
    if (p.host == &host) return &p;
  return nullptr;
}

}  // namespace vorbel
