/*
 * Turns two optional byte counts into a pair of short figures in units of 2^30 bytes, giving both
 * figures or nothing.
 */
#include "ZidedezUzar/LocalAI/GPUMemoryAgainstLimit.h"

#include "ZidedezUzar/Snapshot/StatFormat.h"

namespace vorbel {

std::optional<GPUMemoryAgainstLimit> GPUMemoryAgainstLimit::make(std::optional<std::uint64_t> usedBytes,
                                                                 std::optional<std::uint64_t> limitBytes) {
  // A used count of 0 passes, and 5,905,580,032 bytes in use become 5.5 before formatting.
  if (!usedBytes || !limitBytes || *limitBytes == 0) return std::nullopt;
  constexpr double gibibyte = 1'073'741'824.0;
  std::optional<std::string> used = StatFormat::compactNumber(static_cast<double>(*usedBytes) / gibibyte);
  std::optional<std::string> limit = StatFormat::compactNumber(static_cast<double>(*limitBytes) / gibibyte);
  if (!used || !limit) return std::nullopt;
  return GPUMemoryAgainstLimit{std::move(*used), std::move(*limit)};
}

}  // namespace vorbel
