#pragma once
// The reasons a speed test result can be flagged or failed, in the order they are tested and
// reported, each with its short title and its full sentence.
#include <string_view>

#include "Platform/Base/RawValueEnum.h"

namespace vorbel {

enum class SpeedTestFlag {
  tooFewValidRuns,
  modelOffGPU,
  swapWritten,
  memoryPressure,
  otherModelLoaded,
  contextMismatch,
  lowPowerMode,
  thermalPressure,
  fasterThanBandwidth,
};

template <>
struct RawValues<SpeedTestFlag> {
  static constexpr std::array<std::string_view, 9> values{
      "tooFewValidRuns", "modelOffGPU",    "swapWritten",     "memoryPressure",      "otherModelLoaded",
      "contextMismatch", "lowPowerMode", "thermalPressure", "fasterThanBandwidth"};
};

// The numbers in these texts are those of the version 1 test parameters, written out; they do
// not follow the parameters a run was given.
std::string_view title(SpeedTestFlag flag);
std::string_view sentence(SpeedTestFlag flag);

}  // namespace vorbel
