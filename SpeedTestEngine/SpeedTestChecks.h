#pragma once
// What the chip's memory bandwidth allows a model to decode, and whether anything about a test
// makes its numbers doubtful. Pure functions.
#include <optional>
#include <string_view>
#include <vector>

#include "SpeedTestEngine/SpeedTestResult.h"

namespace vorbel {

namespace MemoryBandwidth {

struct Row {
  std::string_view chip;
  std::optional<std::int64_t> gpuCores;  // none: any count
  double gigabytesPerSecond = 0;
};

const std::vector<Row>& table();

// The first row of the chip with any count or this count; else the chip's largest figure.
std::optional<double> gigabytesPerSecond(std::string_view chip, std::optional<std::int64_t> gpuCores);

}  // namespace MemoryBandwidth

namespace SpeedTestChecks {

BandwidthCheck bandwidth(const SpeedTestIdentity& identity);
SpeedTestVerdict verdict(const SpeedTestResult& result);
std::vector<SpeedTestFlag> flags(const SpeedTestResult& result);
bool isRaised(SpeedTestFlag flag, const SpeedTestResult& result);

}  // namespace SpeedTestChecks

}  // namespace vorbel
