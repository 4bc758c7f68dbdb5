#pragma once
#include "ZidedezUzar/Board/HeatLevel.h"

namespace vorbel {

// The values from which a reading is warm and hot, both inclusive, in the reading's own unit.
struct HeatThresholds {
  double warmAt = 0;
  double hotAt = 0;

  // Hot is tested first; a value that is not a number is calm.
  constexpr HeatLevel level(double value) const {
    if (value >= hotAt) return HeatLevel::hot;
    if (value >= warmAt) return HeatLevel::warm;
    return HeatLevel::calm;
  }

  bool operator==(const HeatThresholds&) const = default;
};

}  // namespace vorbel
