#pragma once
// The kernel's CPU frequency policies: which CPUs share a clock, the frequencies they run at
// and, where cpufreq statistics are on, the time spent at each frequency.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace vorbel {

struct CPUFreqPolicy {
  std::filesystem::path folder;           // .../cpufreq/policyN
  std::vector<std::int64_t> cpus;         // related CPUs, ascending
  std::vector<std::uint64_t> residencyKHz;  // frequencies of stats/time_in_state, in file order
  std::optional<std::uint64_t> minKHz, maxKHz;  // cpuinfo limits

  bool hasResidency() const { return !residencyKHz.empty(); }
  bool operator==(const CPUFreqPolicy&) const = default;
};

// Every policy under `root`, in policy-number order; empty when cpufreq is absent.
std::vector<CPUFreqPolicy> readCPUFreqPolicies(const std::filesystem::path& root);

// (kHz, time in 10 ms units) per line of stats/time_in_state; none when malformed or empty.
std::optional<std::vector<std::pair<std::uint64_t, std::uint64_t>>> parseTimeInState(
    std::string_view text);

}  // namespace vorbel
