/*
 * Renders a view graph into an image and reuses the last pixels while size and scale stay the
 * same. Each render updates and lays out the graph, then draws either everything or just the
 * changed areas, on a copy or on one canvas that the returned pictures share. Moving the pixels
 * left between two renders leaves only the freed columns and other changes for the next one to
 * draw.
 */
#include "MonitorUI/Charts/ViewPicture.h"

#include "Platform/ViewKit/Layers/LayerHost.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace vorbel {

LayerImage ViewPicture::render(const View& view, EnvironmentValues environment, std::optional<Size> size, double scale,
                               std::optional<std::vector<Rect>> parts) {
  // Both overrides come before the comparison, so that an unchanged environment compares equal and
  // is not set again.
  environment.displayScale = scale;
  environment.set<LayerEngineKey>(nullptr);
  if (!(graph_.environment() == environment)) graph_.setEnvironment(environment);
  graph_.update(view);
  const Size drawn = size ? *size : graph_.idealSize();
  graph_.layout(drawn);
  std::vector<Rect> changed = graph_.takeDamagedAreas();
  if (parts) changed = std::move(*parts);
  // The small allowance keeps rounding noise from adding a pixel: 100.0000001 gives 100, while
  // 100.5 still gives 101.
  const int width = static_cast<int>(std::ceil(drawn.width * scale - 1e-6));
  const int height = static_cast<int>(std::ceil(drawn.height * scale - 1e-6));
  if (width <= 0 || height <= 0) {
    // With no last picture, the next render that has a size draws everything.
    last_.reset();
    canvas_.reset();
    return nullptr;
  }
  const bool again = last_ && last_->size() == QSize(width, height) && lastScale_ == scale;
  if (again && changed.empty()) return last_;
  std::shared_ptr<QImage> image;
  if (!again) {
    image = std::make_shared<QImage>(width, height, QImage::Format_ARGB32_Premultiplied);
  } else if (drawing_ == Drawing::overLast) {
    image = canvas_;
  } else {
    // The picture shown stays as it is: the new one starts from a copy of it.
    image = std::make_shared<QImage>(last_->copy());
  }
  QPainter painter(image.get());
  if (!again) {
    // A new QImage has uninitialised pixels, so they are cleared before the views blend onto them.
    image->fill(Qt::transparent);
    painter.scale(scale, scale);
    graph_.draw(painter);
  } else {
    for (const Rect& r : changed) {
      // On whole pixels, cleared first: what the views drew there before goes.
      const QRect pixels = QRectF(r.minX() * scale, r.minY() * scale, r.width() * scale, r.height() * scale)
                               .toAlignedRect() & image->rect();
      if (pixels.isEmpty()) continue;
      // Source mode replaces pixels; blending transparent over them would leave the old drawing in
      // place.
      painter.setCompositionMode(QPainter::CompositionMode_Source);
      painter.fillRect(pixels, Qt::transparent);
      painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
      painter.save();
      painter.scale(scale, scale);
      // The rounded pixels are turned back into points, so the area handed over matches what was
      // cleared: at scale 1.5, an area from x = 3 clears from pixel 4, which is about 2.67 points.
      graph_.draw(painter, Rect{{pixels.x() / scale, pixels.y() / scale}, {pixels.width() / scale, pixels.height() / scale}});
      painter.restore();
    }
  }
  painter.end();
  lastScale_ = scale;
  if (drawing_ == Drawing::overCopy) {
    last_ = image;
    return image;
  }
  canvas_ = std::move(image);
  last_ = showCanvas();
  return last_;
}

void ViewPicture::moveLeft(int pixels) {
  if (!last_ || pixels <= 0) return;
  std::shared_ptr<QImage> image =
      drawing_ == Drawing::overLast ? canvas_ : std::make_shared<QImage>(last_->copy());
  const int width = image->width(), depth = image->depth() / 8;
  // A move by the whole width or more keeps nothing, and each row is just cleared.
  const int kept = std::max(0, width - pixels);
  for (int y = 0; y < image->height(); ++y) {
    uchar* row = image->scanLine(y);
    // Source and target overlap, hence memmove. In a row 100 wide moved by 10, columns 10 to 99 go
    // to 0 to 89, and 90 to 99 are cleared.
    std::memmove(row, row + std::size_t(width - kept) * depth, std::size_t(kept) * depth);
    std::memset(row + std::size_t(kept) * depth, 0, std::size_t(width - kept) * depth);  // transparent
  }
  if (drawing_ == Drawing::overCopy) {
    last_ = image;
    return;
  }
  last_ = showCanvas();
}

LayerImage ViewPicture::showCanvas() {
  // Over the canvas's pixels without sharing its data: drawing on the canvas copies nothing.
  struct Shown {
    // Keeps the canvas alive, because `pixels` only borrows its memory.
    std::shared_ptr<QImage> canvas;
    QImage pixels;
  };
  const QImage& c = *canvas_;
  auto shown = std::make_shared<Shown>(Shown{canvas_, QImage(c.constBits(), c.width(), c.height(), c.bytesPerLine(), c.format())});
  // The returned pointer points at `pixels` but owns the whole Shown, and the canvas through it.
  return LayerImage(shown, &shown->pixels);
}

}  // namespace vorbel
