/*
 * Builds the version 1 parameters once, from the struct's default values.
 */
#include "SpeedTestEngine/SpeedTestParameters.h"

namespace vorbel {

const SpeedTestSpec& SpeedTestSpec::v1() {
  static const SpeedTestSpec spec;
  return spec;
}

}  // namespace vorbel
