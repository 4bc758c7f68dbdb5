#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace vorbel {

// One app in one sample (its processes grouped by the source).
struct ProcessUsage {
  std::int32_t pid = 0;
  std::string name;
  std::optional<std::string> bundleID;
  double cpuPercent = 0;  // percent of one core
  std::uint64_t memoryBytes = 0;
  double diskReadBytesPerSecond = 0;
  double diskWriteBytesPerSecond = 0;
  double gpuShare = 0;  // 0 to 1
  std::int64_t processCount = 1;

  double diskBytesPerSecond() const { return diskReadBytesPerSecond + diskWriteBytesPerSecond; }

  bool operator==(const ProcessUsage&) const = default;
};

}  // namespace vorbel
