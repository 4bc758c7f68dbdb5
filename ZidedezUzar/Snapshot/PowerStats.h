#pragma once
#include <optional>

namespace vorbel {

// Power of the chip's parts, watts.
struct PowerStats {
  static constexpr double neuralEngineActiveWatts = 0.5;

  std::optional<double> cpuWatts;
  std::optional<double> gpuWatts;
  std::optional<double> aneWatts;
  std::optional<double> dramWatts;
  std::optional<double> packageWatts;  // CPU + GPU + neural engine, when CPU and GPU are read

  // Above 0.5 W (strictly); none when the neural engine was not read.
  std::optional<bool> isNeuralEngineActive() const {
    if (!aneWatts) return std::nullopt;
    return *aneWatts > neuralEngineActiveWatts;
  }

  bool operator==(const PowerStats&) const = default;
};

}  // namespace vorbel
