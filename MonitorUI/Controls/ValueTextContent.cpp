/*
 * Drops the unit when it is empty or the reading is missing, so drawing and speech need only test
 * for its presence.
 */
#include "MonitorUI/Controls/ValueTextContent.h"

namespace vorbel {

ValueTextContent ValueTextContent::from(const StatText& text) {
  ValueTextContent c{text.number, std::nullopt, text.isMissing()};
  if (!c.isMissing && !text.unit.empty()) c.unit = text.unit;
  return c;
}

std::string ValueTextContent::spoken() const {
  if (isMissing) return "No reading";
  return unit ? number + " " + *unit : number;
}

}  // namespace vorbel
