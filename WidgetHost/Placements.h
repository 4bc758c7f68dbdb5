#pragma once
// The host's placed widgets, loaded once from the placed-widgets file and saved after every
// change. A file that could not be used is never written over: changes then live only as long
// as the host runs, and each failed save is reported.
#include "VorbelWidgets/Configuration/PlacedWidgets.h"

#include <optional>
#include <string>

namespace vorbel {

class Placements {
 public:
  explicit Placements(PlacedWidgetsFile file);

  const PlacedWidgets& placed() const { return placed_; }
  // Why the file could not be used at load, and whether it may be written.
  const std::optional<std::string>& loadError() const { return loadError_; }
  bool writable() const { return writable_; }

  // Each answers the error of its save, if any. `add` gives the new widget an id of its own.
  std::optional<std::string> add(PlacedWidget widget, std::string* id = nullptr);
  std::optional<std::string> remove(const std::string& id);
  std::optional<std::string> configure(const std::string& id, WidgetConfiguration configuration);
  std::optional<std::string> move(const std::string& id, int x, int y);

 private:
  std::optional<std::string> save();

  PlacedWidgetsFile file_;
  PlacedWidgets placed_;
  std::optional<std::string> loadError_;
  bool writable_ = true;
};

}  // namespace vorbel
