#pragma once
#include <optional>
#include <vector>

#include "ZidedezUzar/Snapshot/TemperatureSensor.h"

namespace vorbel {

// CPU and GPU die temperatures and every further sensor read, °F.
struct TemperatureStats {
  std::optional<double> cpuDieF;
  std::optional<double> gpuDieF;
  std::vector<TemperatureSensor> sensors;

  bool operator==(const TemperatureStats&) const = default;
};

}  // namespace vorbel
