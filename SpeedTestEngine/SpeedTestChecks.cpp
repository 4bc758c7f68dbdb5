#include "SpeedTestEngine/SpeedTestChecks.h"

#include <algorithm>
#include <cmath>

#include "SpeedTestEngine/SpeedTestScoring.h"

namespace vorbel {

const std::vector<MemoryBandwidth::Row>& MemoryBandwidth::table() {
  static const std::vector<Row> rows{
      {"M1 Pro", std::nullopt, 200}, {"M1 Max", std::nullopt, 400}, {"M1 Ultra", std::nullopt, 800},
      {"M2", std::nullopt, 100},     {"M2 Pro", std::nullopt, 200}, {"M2 Max", std::nullopt, 400},
      {"M2 Ultra", std::nullopt, 800}, {"M3", std::nullopt, 100},   {"M3 Pro", std::nullopt, 150},
      {"M3 Max", 30, 300},           {"M3 Max", 40, 400},           {"M3 Ultra", std::nullopt, 819},
      {"M4", std::nullopt, 120},     {"M4 Pro", std::nullopt, 273}, {"M4 Max", 32, 410},
      {"M4 Max", 40, 546},           {"M5", std::nullopt, 153},     {"M5 Pro", std::nullopt, 307},
      {"M5 Max", 32, 460},           {"M5 Max", 40, 614},           {"M5 Ultra", std::nullopt, 1200},
  };
  return rows;
}

std::optional<double> MemoryBandwidth::gigabytesPerSecond(std::string_view chip, std::optional<std::int64_t> gpuCores) {
  std::optional<double> largest;
  for (const Row& row : table()) {
    if (row.chip != chip) continue;
    if (!row.gpuCores || (gpuCores && row.gpuCores == gpuCores)) return row.gigabytesPerSecond;
    largest = std::max(largest.value_or(row.gigabytesPerSecond), row.gigabytesPerSecond);
  }
  return largest;
}

namespace SpeedTestChecks {
namespace {

std::vector<const SpeedTestRun*> timedRuns(const SpeedTestResult& result) {
  std::vector<const SpeedTestRun*> runs;
  for (const SpeedTestRun& run : result.runs) {
    if (run.role != SpeedTestRun::Role::warmUp) runs.push_back(&run);
  }
  return runs;
}

template <class Predicate>
bool anySummary(const SpeedTestResult& result, Predicate predicate) {
  const auto runs = timedRuns(result);
  return std::any_of(runs.begin(), runs.end(), [&](const SpeedTestRun* run) { return run->machine && predicate(*run->machine); });
}

}  // namespace

BandwidthCheck bandwidth(const SpeedTestIdentity& identity) {
  const auto gigabytes = MemoryBandwidth::gigabytesPerSecond(identity.chip, identity.gpuCores);
  if (!gigabytes) return {std::nullopt, std::nullopt, "The memory bandwidth of this processor is not known."};
  if (identity.mixtureOfExperts.value_or(false)) {
    return {gigabytes, std::nullopt, "A mixture of experts model reads only part of its weights per token."};
  }
  if (identity.weightBytes == 0) return {gigabytes, std::nullopt, "The model's size is not known."};
  const double limit = *gigabytes * 1e9 / static_cast<double>(identity.weightBytes) * 1.25;
  return {gigabytes, SpeedTestScoring::usableRate(limit), std::nullopt};
}

bool isRaised(SpeedTestFlag flag, const SpeedTestResult& result) {
  const SpeedTestIdentity& identity = result.identity;
  switch (flag) {
    case SpeedTestFlag::tooFewValidRuns: {
      const auto runs = timedRuns(result);
      const auto valid = std::count_if(runs.begin(), runs.end(), [](const SpeedTestRun* run) { return run->isValid; });
      return valid < result.spec.minimumValidRuns;
    }
    case SpeedTestFlag::modelOffGPU:
      return identity.loadedBytes && identity.gpuBytes && *identity.gpuBytes < *identity.loadedBytes;
    case SpeedTestFlag::swapWritten:
      return anySummary(result, [](const RunMachineSummary& s) { return s.swapWriteBytes.value_or(0) > 0; });
    case SpeedTestFlag::memoryPressure:
      return anySummary(result, [](const RunMachineSummary& s) {
        return s.maxMemoryPressureLevel && *s.maxMemoryPressureLevel >= MemoryPressureLevel::warn;
      });
    case SpeedTestFlag::otherModelLoaded:
      return identity.otherModelsLoaded > 0;
    case SpeedTestFlag::contextMismatch:
      return identity.contextTokens && *identity.contextTokens != result.spec.contextTokens;
    case SpeedTestFlag::lowPowerMode:
      return identity.lowPowerMode.value_or(false) ||
             anySummary(result, [](const RunMachineSummary& s) { return s.lowPowerMode.value_or(false); });
    case SpeedTestFlag::thermalPressure:
      return result.mode == SpeedTestMode::quick && anySummary(result, [](const RunMachineSummary& s) {
               return s.maxThermalPressure && *s.maxThermalPressure != ThermalPressure::nominal;
             });
    case SpeedTestFlag::fasterThanBandwidth: {
      const auto limit = result.bandwidth.limitTokensPerSecond;
      const auto runs = timedRuns(result);
      return limit && std::any_of(runs.begin(), runs.end(), [&](const SpeedTestRun* run) {
               return run->isValid && run->decodeTokensPerSecond.value_or(0) > *limit;
             });
    }
  }
  return false;
}

std::vector<SpeedTestFlag> flags(const SpeedTestResult& result) {
  std::vector<SpeedTestFlag> raised;
  for (const SpeedTestFlag flag : allCases<SpeedTestFlag>()) {
    if (isRaised(flag, result)) raised.push_back(flag);
  }
  return raised;
}

SpeedTestVerdict verdict(const SpeedTestResult& result) {
  SpeedTestVerdict verdict;
  for (const SpeedTestFlag flag : flags(result)) verdict.reasons.push_back({flag, std::string(sentence(flag))});
  if (verdict.reasons.empty()) return verdict;
  verdict.status = verdict.reasons.front().flag == SpeedTestFlag::tooFewValidRuns ? SpeedTestVerdict::Status::failed
                                                                                   : SpeedTestVerdict::Status::flagged;
  return verdict;
}

}  // namespace SpeedTestChecks
}  // namespace vorbel
