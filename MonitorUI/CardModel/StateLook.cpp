/*
 * Reduces a heat reading to a base and an optional cause, and turns these into a drawable style
 * only when a view supplies its colour scheme.
 */
#include "MonitorUI/CardModel/StateLook.h"

namespace vorbel {

StateLook StateLook::of(const MachineHeatReading& heat) {
  Base base = heat.level == HeatLevel::hot ? Base::hot : heat.level == HeatLevel::warm ? Base::warm : Base::calm;
  std::optional<StatusCause> cause;
  // Qualified because the member word() hides the free function. A cause without words at this
  // level is dropped, so looks that differ only in it compare equal.
  if (vorbel::word(heat.cause, heat.level)) cause = heat.cause;
  return {base, cause};
}

StateStyle StateLook::style(ColorScheme scheme) const {
  switch (base) {
    case Base::calm:
    case Base::warm:
    case Base::hot: {
      HeatLevel level = base == Base::hot ? HeatLevel::hot : base == Base::warm ? HeatLevel::warm : HeatLevel::calm;
      // With no cause kept, temperature stands in and leaves the level's own style.
      return StateStyle::of(MachineHeatReading{level, cause.value_or(StatusCause::temperature)}, scheme);
    }
    case Base::noReading: return StateStyle::noReading(scheme);
    case Base::offline: return StateStyle::offline(scheme);
    case Base::waiting: return StateStyle::waiting(scheme);
    case Base::oldReading: return StateStyle::oldReading(scheme);
  }
  return StateStyle::noReading(scheme);
}

std::optional<std::string> StateLook::word() const { return style(ColorScheme::dark).word; }

}  // namespace vorbel
