/*
 * Draws a named symbol as a view or as a finished picture; both routes call the resource folder
 * before using a custom name, so that its drawings are there when the symbol is looked up.
 */
#include "MonitorUI/Theme/SymbolSource.h"

#include "MonitorUI/Theme/ResourceFolder.h"
#include "Platform/ViewKit/Rendering.h"

namespace vorbel::SymbolSource {

bool isCustom(std::string_view name) { return name.substr(0, customPrefix.size()) == customPrefix; }

Image image(const std::string& name) {
  if (isCustom(name)) resourceFolder();
  return Image::symbol(name);
}

std::optional<QImage> picture(const std::string& name, double pointSize, const Color& color, double scale) {
  if (isCustom(name)) resourceFolder();
  // An unknown name and a failed render both end as none.
  if (!symbolExists(name)) return std::nullopt;
  RenderOptions options;
  options.scale = scale;
  QImage image = renderImage(Image::symbol(name).font(Font::system(pointSize)).foregroundStyle(color), options);
  if (image.isNull()) return std::nullopt;
  return image;
}

}  // namespace vorbel::SymbolSource
