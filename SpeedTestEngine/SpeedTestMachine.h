#pragma once
// The fixed facts of the machine under test, read once before a test.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace vorbel {

struct SpeedTestMachine {
  std::string chip;
  std::optional<double> ramGiB;  // none when the system reports 0
  std::optional<std::int64_t> gpuCores;
  std::string osVersion;
  std::optional<bool> lowPowerMode;

  // The CPU's name, memory from sysinfo, no GPU core count (Linux does not expose one), the
  // distribution and kernel, and Low Power Mode from the power profile.
  static SpeedTestMachine current(const std::function<bool()>& lowPowerMode = {},
                                  const std::filesystem::path& root = "/");

  // Physical memory in units of 2^30 bytes; none for 0.
  static std::optional<double> gibibytes(std::uint64_t bytes);

  bool operator==(const SpeedTestMachine&) const = default;
};

}  // namespace vorbel
