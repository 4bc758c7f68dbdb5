#include "Platform/ViewKit/BitmapImage.h"

#include "Platform/Base/Log.h"
#include "Platform/ViewKit/Internal/Drawing.h"
#include "Platform/ViewKit/Internal/ViewNode.h"
#include "Platform/ViewKit/ResourceDirectory.h"

#include <QImage>
#include <QImageReader>

#include <list>
#include <map>
#include <mutex>
#include <set>
#include <tuple>

namespace vorbel {
namespace {

// Scaled copies kept for drawing: a few per picture (one per frame size and pixel ratio shown).
constexpr std::size_t kScaledCopies = 64;

std::mutex& pictureMutex() {
  static std::mutex m;
  return m;
}

// Decoded files by path; a null image when the file is missing or not a PNG. Callers hold the lock.
const QImage& decoded(const std::string& path) {
  static std::map<std::string, QImage> cache;
  auto it = cache.find(path);
  if (it != cache.end()) return it->second;
  QImageReader reader(QString::fromStdString(path), "png");
  reader.setDecideFormatFromContent(false);
  QImage image = reader.read();
  if (!image.isNull()) image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  return cache.emplace(path, std::move(image)).first->second;
}

std::string pathOf(const std::string& name) {
  return isPlainResourceName(name) ? resourceDirectory() + "/" + name + ".png" : std::string();
}

QImage picture(const std::string& name) {
  const std::string path = pathOf(name);
  if (path.empty()) return {};
  std::lock_guard lock(pictureMutex());
  return decoded(path);
}

void logUnreadableOnce(const std::string& name) {
  static std::set<std::string> logged;
  {
    std::lock_guard lock(pictureMutex());
    if (!logged.insert(name).second) return;
  }
  static const Logger log("viewkit");
  log.error("no PNG picture named \"{}\"; drawing nothing", name);
}

// The picture smoothly scaled to exactly `pixels`, made once per size and kept among the
// most recently used copies.
QImage scaledPicture(const std::string& name, QSize pixels) {
  using Key = std::tuple<std::string, int, int>;
  static std::list<std::pair<Key, QImage>> recent;  // most recent first
  const std::string path = pathOf(name);
  if (path.empty()) return {};
  const Key key{path, pixels.width(), pixels.height()};
  std::lock_guard lock(pictureMutex());
  for (auto it = recent.begin(); it != recent.end(); ++it) {
    if (it->first != key) continue;
    recent.splice(recent.begin(), recent, it);
    return it->second;
  }
  const QImage& source = decoded(path);
  if (source.isNull()) return {};
  recent.emplace_front(key, source.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  if (recent.size() > kScaledCopies) recent.pop_back();
  return recent.front().second;
}

class BitmapImageNode final : public ViewNode {
 public:
  BitmapImageNode(std::string name, double scale) : name_(std::move(name)), scale_(scale > 0 ? scale : 1) {}
  bool equals(const ViewNode& o) const override {
    const auto& other = static_cast<const BitmapImageNode&>(o);
    return name_ == other.name_ && scale_ == other.scale_;
  }
  Size sizeThatFits(Node&, ProposedSize p) const override {
    const QImage image = picture(name_);
    if (image.isNull()) {
      logUnreadableOnce(name_);
      return {};
    }
    return {p.width.value_or(image.width() / scale_), p.height.value_or(image.height() / scale_)};
  }
  bool hitsSelf(const Node& node, Point p) const override { return node.frame.contains(p); }
  void draw(const Node& node, DrawContext& cx) const override {
    QPainter& painter = *cx.painter;
    const QRectF box(node.frame.minX(), node.frame.minY(), node.frame.width(), node.frame.height());
    // Scaled once to the device pixels the frame covers, so the screen's pixel ratio is honoured.
    const QSize pixels = painter.deviceTransform().mapRect(box).size().toSize();
    if (pixels.isEmpty()) return;
    const QImage image = scaledPicture(name_, pixels);
    if (image.isNull()) return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(box, image);
    painter.restore();
  }
  void accessibility(const Node& node, std::vector<AccessibilityNode>& out) const override {
    AccessibilityNode e;  // read only when labelled
    e.traits = AccessibilityTrait::isImage;
    e.frame = node.frame;
    out.push_back(std::move(e));
  }

 private:
  std::string name_;
  double scale_;
};

}  // namespace

BitmapImage::BitmapImage(std::string name, double scale)
    : View(std::make_shared<BitmapImageNode>(std::move(name), scale)) {}

bool bitmapImageExists(const std::string& name) { return !picture(name).isNull(); }

}  // namespace vorbel
