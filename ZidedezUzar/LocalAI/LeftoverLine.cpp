/*
 * Adds up process counts and memory over the leftover families and words the totals as one line
 * naming each family's tool.
 */
#include "ZidedezUzar/LocalAI/LeftoverLine.h"

#include <fmt/format.h>

#include "ZidedezUzar/Snapshot/StatFormat.h"

namespace vorbel {

namespace {

std::string toolNames(const std::vector<LeftoverFamily>& families) {
  // Needs at least one family, which the empty check in leftoverLine ensures before the call.
  std::string names = families.front().tool;
  for (std::size_t i = 1; i < families.size(); ++i) {
    // Only the last name gets " and ", so three tools read "A, B and C".
    names += (i + 1 == families.size() ? " and " : ", ") + families[i].tool;
  }
  return names;
}

}  // namespace

std::optional<std::string> leftoverLine(const ProcessStats& processes) {
  const std::vector<LeftoverFamily>& families = processes.leftovers;
  if (families.empty()) return std::nullopt;
  std::int64_t count = 0;
  std::uint64_t bytes = 0;
  for (const LeftoverFamily& family : families) {
    count += family.processCount;
    bytes += family.memoryBytes;
  }
  return fmt::format("{} leftover {} from {}, {}", count, count == 1 ? "process" : "processes", toolNames(families),
                     StatFormat::joined(StatFormat::memoryAmountText(bytes)));
}

}  // namespace vorbel
