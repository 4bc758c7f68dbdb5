#include "WidgetHost/Placements.h"

#include "Platform/Base/Uuid.h"

#include <algorithm>

namespace vorbel {

Placements::Placements(PlacedWidgetsFile file) : file_(std::move(file)) {
  PlacedWidgetsFile::Loaded loaded = file_.load();
  placed_ = std::move(loaded.widgets);
  loadError_ = std::move(loaded.error);
  writable_ = loaded.writable;
}

std::optional<std::string> Placements::save() {
  if (!writable_) return file_.path().string() + " was not saved: it could not be read and is kept as it is";
  if (const std::error_code error = file_.write(placed_)) return file_.path().string() + " was not saved: " + error.message();
  return std::nullopt;
}

std::optional<std::string> Placements::add(PlacedWidget widget, std::string* id) {
  widget.id = Uuid::random().uuidString();
  if (id) *id = widget.id;
  placed_.widgets.push_back(std::move(widget));
  return save();
}

std::optional<std::string> Placements::remove(const std::string& id) {
  std::erase_if(placed_.widgets, [&id](const PlacedWidget& widget) { return widget.id == id; });
  return save();
}

std::optional<std::string> Placements::configure(const std::string& id, WidgetConfiguration configuration) {
  PlacedWidget* widget = placed_.find(id);
  if (!widget) return std::nullopt;
  widget->configuration = std::move(configuration);
  return save();
}

std::optional<std::string> Placements::move(const std::string& id, int x, int y) {
  PlacedWidget* widget = placed_.find(id);
  if (!widget) return std::nullopt;
  widget->x = x;
  widget->y = y;
  return save();
}

}  // namespace vorbel
