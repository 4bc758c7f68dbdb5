#pragma once
// A machine's state style named by what it means (a heat level with the cause that words it,
// no reading, offline, waiting), so card models stay free of colours and each view draws it in
// its own colour scheme.
#include "MonitorUI/Theme/StateStyle.h"
#include "ZidedezUzar/Board/HeatLevel.h"
#include "ZidedezUzar/Board/MachineHeatReading.h"
#include "ZidedezUzar/Board/StatusCause.h"

#include <optional>
#include <string>

namespace vorbel {

struct StateLook {
  enum class Base { calm, warm, hot, noReading, offline, waiting, oldReading };

  Base base = Base::noReading;
  // Only for a cause that words the style (memory, thermal pressure); temperature keeps the
  // level's own style.
  std::optional<StatusCause> cause;

  static StateLook of(const MachineHeatReading& heat);
  static StateLook offline() { return {Base::offline, std::nullopt}; }
  static StateLook waiting() { return {Base::waiting, std::nullopt}; }
  static StateLook noReading() { return {Base::noReading, std::nullopt}; }
  // A widget's card whose data is old.
  static StateLook oldReading() { return {Base::oldReading, std::nullopt}; }

  StateStyle style(ColorScheme scheme) const;
  // The words, which are the same in both schemes.
  std::optional<std::string> word() const;
  // Exactly the plain calm style (no cause words).
  bool isPlainCalm() const { return base == Base::calm && !cause; }

  bool operator==(const StateLook&) const = default;
};

}  // namespace vorbel
