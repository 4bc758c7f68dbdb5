/*
 * Turns the remembered panel positions into JSON text and back. Encoding writes points as
 * two-element arrays. Decoding runs the text through decodeSpots, which is strict about the outer
 * members but forgiving inside "offsets", so one bad display entry does not cost the user the
 * other positions.
 */
#include "MonitorUI/FloatingPanel/FloatingPanelSpots.h"

#include "Platform/Base/Json.h"

#include <cmath>

namespace vorbel {
namespace {

nlohmann::json pointJson(const Point& p) { return nlohmann::json::array({p.x, p.y}); }

// The type and size checks come before any indexing, because reading past the end of a const JSON
// array is undefined.
Point decodePoint(const nlohmann::json& value, const std::string& path) {
  if (!value.is_array()) throwJsonDecodeError(JsonDecodeError::Kind::typeMismatch, path, "expected a point [x, y]");
  if (value.size() != 2) throwJsonDecodeError(JsonDecodeError::Kind::dataCorrupted, path, "a point has two numbers");
  Point p{decodeJsonDouble(value[0], jsonElementPath(path, 0)), decodeJsonDouble(value[1], jsonElementPath(path, 1))};
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) throwJsonDecodeError(JsonDecodeError::Kind::dataCorrupted, path, "not finite");
  return p;
}

FloatingPanelSpots decodeSpots(const JsonObjectReader& r) {
  FloatingPanelSpots spots;
  spots.lastDisplayID = r.optional<std::string>("lastDisplayID");
  spots.lastTopLeft = r.optional("lastTopLeft", decodePoint);
  r.required("offsets", [&](const nlohmann::json& offsets, const std::string& path) {
    if (!offsets.is_object()) throwJsonDecodeError(JsonDecodeError::Kind::typeMismatch, path, "expected an object");
    for (const auto& [id, point] : offsets.items()) {
      try {
        // The right side is evaluated before operator[] inserts, so a throwing decodePoint leaves
        // no zero entry under this id.
        spots.offsets[id] = decodePoint(point, path + "." + id);
      } catch (const JsonDecodeError&) {
        // One unreadable offset loses only that display's spot.
      }
    }
    // The lambda fills spots itself, so the returned value carries nothing.
    return 0;
  });
  return spots;
}

}  // namespace

// The fallback text still holds "offsets", which decodeSpots requires, so it reads back as empty
// spots.
std::string FloatingPanelSpots::json() const {
  nlohmann::json offsetsJson = nlohmann::json::object();
  for (const auto& [id, point] : offsets) offsetsJson[id] = pointJson(point);
  nlohmann::json object = JsonObjectWriter()
                              .set("lastDisplayID", lastDisplayID)
                              .set("lastTopLeft", lastTopLeft, pointJson)
                              .set("offsets", offsetsJson)
                              .json();
  // Points are finite by construction of every spot we record.
  return encodeJson(object).value_or("{\"offsets\":{}}");
}

Expected<FloatingPanelSpots, JsonDecodeError> FloatingPanelSpots::fromJson(std::string_view text) {
  // Checked before parsing, so oversized text is never parsed; exactly 65536 bytes still passes.
  if (text.size() > maxJsonBytes) return unexpected(JsonDecodeError{JsonDecodeError::Kind::dataCorrupted, "", "saved spots too long"});
  return decodeJson(text, decodeSpots);
}

}  // namespace vorbel
