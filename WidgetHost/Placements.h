#pragma once
// The host's placed widgets, kept in the placed-widgets file. Other programs write that file
// too (`--add`, a hand edit) while the host runs, so every change starts from the file as it
// is now and writes over nothing it has not read. A file that could not be used is never
// written over: changes then live only as long as the host runs, and each failed save is
// reported.
#include "VorbelWidgets/Configuration/PlacedWidgets.h"

#include <functional>
#include <optional>
#include <string>

namespace vorbel {

class Placements {
 public:
  explicit Placements(PlacedWidgetsFile file);

  const PlacedWidgets& placed() const { return placed_; }
  const PlacedWidgetsFile& file() const { return file_; }
  // Why the file could not be used at load, and whether it may be written.
  const std::optional<std::string>& loadError() const { return loadError_; }
  bool writable() const { return writable_; }

  // Takes in what the file holds now. Only reads: a file that does not read now leaves the
  // widgets as they are, and so do changes of the host's own that could not be saved yet.
  // True when the widgets changed.
  bool refresh();

  // Each answers the error of its save, if any. `add` gives the new widget an id of its own.
  // A change made while the file's lock cannot be taken is not made, and answers why.
  std::optional<std::string> add(PlacedWidget widget, std::string* id = nullptr);
  std::optional<std::string> remove(const std::string& id);
  std::optional<std::string> configure(const std::string& id, WidgetConfiguration configuration);
  std::optional<std::string> move(const std::string& id, int x, int y);

 private:
  // Reads the file again, applies `edit` and saves when it changed something.
  std::optional<std::string> change(const std::function<bool(PlacedWidgets&)>& edit);
  std::optional<std::string> save();

  PlacedWidgetsFile file_;
  PlacedWidgets placed_;
  std::optional<std::string> loadError_;
  bool writable_ = true;
  // The last save failed: the host's widgets hold changes the file lacks.
  bool unsaved_ = false;
};

}  // namespace vorbel
