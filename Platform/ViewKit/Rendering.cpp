#include "Platform/ViewKit/Rendering.h"

#include "Platform/ViewKit/ViewGraph.h"

#include <QSaveFile>
#include <QPainter>

#include <cmath>

namespace vorbel {
namespace {

Size laidOut(ViewGraph& graph, const View& view, const RenderOptions& options) {
  graph.update(view);
  Size size = options.size ? *options.size : graph.idealSize();
  graph.layout(size);
  // A view that measures itself and lays out again (a preference written into state) settles
  // within two more passes, as it would in a window.
  for (int pass = 0; pass < 2 && graph.needsRefresh(); ++pass) {
    graph.refresh();
    size = options.size ? *options.size : graph.idealSize();
    graph.layout(size);
  }
  return size;
}

EnvironmentValues withScale(const RenderOptions& options) {
  EnvironmentValues env = options.environment;
  env.displayScale = options.scale;
  return env;
}

}  // namespace

QImage renderImage(const View& view, const RenderOptions& options) {
  ViewGraph graph(withScale(options));
  Size size = laidOut(graph, view, options);
  // A hair of tolerance so that sizes like 300.0000001 do not gain a pixel.
  int width = int(std::ceil(size.width * options.scale - 1e-6));
  int height = int(std::ceil(size.height * options.scale - 1e-6));
  if (width <= 0 || height <= 0) return {};
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.scale(options.scale, options.scale);
  graph.draw(painter);
  painter.end();
  return image;
}

std::optional<PngWriteError> writePng(const QImage& image, const std::string& path) {
  QSaveFile file(QString::fromStdString(path));  // replaces the old file only when complete
  if (!file.open(QIODevice::WriteOnly)) return PngWriteError::cannotOpen;
  if (!image.save(&file, "PNG") || !file.commit()) return PngWriteError::cannotWrite;
  return std::nullopt;
}

AccessibilityNode accessibilityTree(const View& view, const RenderOptions& options) {
  ViewGraph graph(withScale(options));
  laidOut(graph, view, options);
  return graph.accessibilityTree();
}

}  // namespace vorbel
