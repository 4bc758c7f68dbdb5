#include "MonitorUI/Charts/ViewPicture.h"

#include "Platform/ViewKit/Layers/LayerHost.h"

#include <QPainter>

#include <cmath>
#include <memory>

namespace vorbel {

LayerImage ViewPicture::render(const View& view, EnvironmentValues environment, std::optional<Size> size, double scale) {
  environment.displayScale = scale;
  environment.set<LayerEngineKey>(nullptr);
  if (!(graph_.environment() == environment)) graph_.setEnvironment(environment);
  graph_.update(view);
  const Size drawn = size ? *size : graph_.idealSize();
  graph_.layout(drawn);
  const int width = static_cast<int>(std::ceil(drawn.width * scale - 1e-6));
  const int height = static_cast<int>(std::ceil(drawn.height * scale - 1e-6));
  if (width <= 0 || height <= 0) return nullptr;
  auto image = std::make_shared<QImage>(width, height, QImage::Format_ARGB32_Premultiplied);
  image->fill(Qt::transparent);
  QPainter painter(image.get());
  painter.scale(scale, scale);
  graph_.draw(painter);
  painter.end();
  return image;
}

}  // namespace vorbel
