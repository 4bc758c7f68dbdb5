#include "ZidedezUzar/LocalAI/LeftoverLine.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "ZidedezUzar/Snapshot/StatFormat.h"

namespace vorbel {

namespace {

std::string toolNames(const std::vector<LeftoverFamily>& families) {
  std::string names = families.front().tool;
  for (std::size_t i = 1; i < families.size(); ++i) {
    names += (i + 1 == families.size() ? " and " : ", ") + families[i].tool;
  }
  return names;
}

std::string memoryText(std::uint64_t bytes) {
  constexpr double mebibyte = 1024.0 * 1024.0;
  constexpr std::uint64_t gibibyte = 1ull << 30;
  if (bytes < gibibyte) {
    // std::llround rounds halves away from zero; at least 1 MB is shown.
    return fmt::format("{} MB", std::max<long long>(1, std::llround(static_cast<double>(bytes) / mebibyte)));
  }
  return StatFormat::compactNumber(static_cast<double>(bytes) / static_cast<double>(gibibyte)).value_or("\u2013") +
         " GB";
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
                     memoryText(bytes));
}

}  // namespace vorbel
