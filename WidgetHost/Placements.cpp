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

bool Placements::refresh() {
  if (unsaved_) return false;
  auto read = file_.read();
  if (!read) return false;
  // A file that reads again may be written again.
  writable_ = true;
  if (*read == placed_) return false;
  placed_ = std::move(read).value();
  return true;
}

std::optional<std::string> Placements::change(const std::function<bool(PlacedWidgets&)>& edit) {
  // Held from the read to the write: another program's edit waits for it, and then reads ours.
  std::error_code lockError;
  const FileLock lock = file_.lockForEditing(lockError);
  // Without the lock an edit could write over another's, or be written over: none is made.
  // Without a home there is no file to guard, and changes live only as long as the host runs.
  if (!lock.held() && !file_.path().empty()) {
    return file_.path().string() + " was not changed: its folder could not be locked: " + lockError.message();
  }
  std::optional<std::string> readError;
  if (!unsaved_) {
    // As at start: a file that no longer decodes is set aside, and the widgets known are kept.
    PlacedWidgetsFile::Loaded loaded = file_.load();
    writable_ = loaded.writable;
    if (loaded.error) readError = std::move(loaded.error);
    else placed_ = std::move(loaded.widgets);
  }
  // A file just set aside is written again at once: a missing file would read as no widget.
  if (!edit(placed_) && !readError) return std::nullopt;
  std::optional<std::string> saveError = save();
  if (readError && saveError) return *readError + "; " + *saveError;
  return readError ? readError : saveError;
}

std::optional<std::string> Placements::save() {
  unsaved_ = true;
  if (file_.path().empty()) return std::string(PlacedWidgetsFile::noHome);
  if (!writable_) return file_.path().string() + " was not saved: it could not be read and is kept as it is";
  if (const std::error_code error = file_.write(placed_)) return file_.path().string() + " was not saved: " + error.message();
  unsaved_ = false;
  return std::nullopt;
}

std::optional<std::string> Placements::add(PlacedWidget widget, std::string* id) {
  widget.id = Uuid::random().uuidString();
  if (id) *id = widget.id;
  return change([&widget](PlacedWidgets& placed) {
    placed.widgets.push_back(std::move(widget));
    return true;
  });
}

std::optional<std::string> Placements::remove(const std::string& id) {
  return change([&id](PlacedWidgets& placed) {
    return std::erase_if(placed.widgets, [&id](const PlacedWidget& widget) { return widget.id == id; }) > 0;
  });
}

std::optional<std::string> Placements::configure(const std::string& id, WidgetConfiguration configuration) {
  return change([&](PlacedWidgets& placed) {
    PlacedWidget* widget = placed.find(id);
    if (!widget) return false;
    widget->configuration = std::move(configuration);
    return true;
  });
}

std::optional<std::string> Placements::move(const std::string& id, int x, int y) {
  return change([&](PlacedWidgets& placed) {
    PlacedWidget* widget = placed.find(id);
    if (!widget) return false;
    widget->x = x;
    widget->y = y;
    return true;
  });
}

}  // namespace vorbel
