#pragma once
// The names of every stat: full, short, spoken, and the symbol drawn beside it.
// Every name in the system is one of the constants below.
#include <string>

namespace vorbel {

class StatName {
 public:
  const std::string& full() const { return full_; }
  const std::string& shortName() const { return short_; }
  const std::string& spoken() const { return spoken_; }
  const std::string& symbol() const { return symbol_; }
  // The one-line explanation; empty for a name that is not one of the constants.
  std::string about() const;

  bool operator==(const StatName&) const = default;

  static const StatName cpuTemp, gpuTemp, hottestTemp, thermalPressure, fans, slowed, cpuLoad,
      superCores, performanceCores, efficiencyCores, cores, loadPerCore, cpuClock, gpuActive,
      gpuClock, gpuMemory, memoryPressure, memoryUsed, memoryBreakdown, swap, swapWrites,
      chipPower, neuralEngine, batteryPower, timeLeft, lowPowerMode, networkDown, networkUp,
      diskRead, diskWrite, diskFree, topApps, memoryApps, aiModels, ollamaMemory, ollamaModels,
      modelAndContext, modelOnGPU, unloadTime, runnerState, tokensPerSecond, warnings;

 private:
  StatName(std::string full, std::string shortName, std::string spoken, std::string symbol)
      : full_(std::move(full)),
        short_(std::move(shortName)),
        spoken_(std::move(spoken)),
        symbol_(std::move(symbol)) {}

  std::string full_;
  std::string short_;
  std::string spoken_;
  std::string symbol_;
};

}  // namespace vorbel
