#pragma once
// Where the floating panel sat on each display, as saved under "floatingPanelSpots", and the
// displays it is placed among. Coordinates are global screen points with the origin at the
// bottom-left corner of the primary display and y growing upward (the screen layer converts
// from the windowing system's y-down coordinates); a rectangle's origin is its bottom-left
// corner and the panel's top-left corner is (minX, maxY).
#include "Platform/Base/Expected.h"
#include "Platform/Base/JsonFwd.h"
#include "Platform/ViewKit/Geometry.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace vorbel {

struct FloatingPanelDisplay {
  std::string id;     // a stable identifier of the display
  Rect frame;         // the whole display
  Rect visibleFrame;  // without the panels and docks along its edges
  bool operator==(const FloatingPanelDisplay&) const = default;
};

struct FloatingPanelSpots {
  // The longest saved text read back.
  static constexpr std::size_t maxJsonBytes = 64 * 1024;

  std::optional<std::string> lastDisplayID;
  // Per display: the panel's top-left corner from the display's top-left corner, x rightward
  // and y downward.
  std::map<std::string, Point> offsets;
  std::optional<Point> lastTopLeft;  // global

  static FloatingPanelSpots empty() { return {}; }
  // True when neither a last display nor a last top-left corner is known.
  bool isEmpty() const { return !lastDisplayID && !lastTopLeft; }

  // {"lastDisplayID": ..., "offsets": {id: [x, y]}, "lastTopLeft": [x, y]}; "offsets" always.
  std::string json() const;
  // Fails when "offsets" is missing, a member has the wrong type, or the text is too long or
  // not JSON; an offset that is not a point of two finite numbers is dropped. Other members
  // are ignored.
  static Expected<FloatingPanelSpots, JsonDecodeError> fromJson(std::string_view text);

  bool operator==(const FloatingPanelSpots&) const = default;
};

}  // namespace vorbel
