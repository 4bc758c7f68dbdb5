/*
 * Builds the list of frequency policies from the folders below cpufreq. A folder becomes a policy
 * when its name ends in a number and it yields a list of CPUs; statistics and limits are optional
 * extras. The time_in_state parser used here also returns the times, of which the policy keeps
 * none.
 */
#include "MachineSensors/Sampling/Linux/CPUFreq.h"

#include <algorithm>
#include <map>
#include <string>

#include "MachineSensors/Sampling/Linux/KernelFile.h"
#include "MachineSensors/Sampling/Linux/KernelText.h"

namespace vorbel {

namespace fs = std::filesystem;

std::optional<std::vector<std::pair<std::uint64_t, std::uint64_t>>> parseTimeInState(
    std::string_view text) {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> rows;
  while (!text.empty()) {
    std::string_view line = KernelText::nextLine(text);
    if (KernelText::trimmed(line).empty()) continue;
    const auto khz = KernelText::unsignedNumber(KernelText::nextWord(line));
    const auto ticks = KernelText::unsignedNumber(KernelText::nextWord(line));
    // One malformed line rejects the whole table rather than leaving a gap in the frequencies.
    if (!khz || !ticks) return std::nullopt;
    rows.emplace_back(*khz, *ticks);
  }
  if (rows.empty()) return std::nullopt;
  return rows;
}

std::vector<CPUFreqPolicy> readCPUFreqPolicies(const fs::path& root) {
  const fs::path base = root / "sys/devices/system/cpu/cpufreq";
  std::map<std::uint64_t, CPUFreqPolicy> byNumber;
  std::error_code error;
  // An absent folder sets the error at once, so the loop does not run and the result is empty; an
  // error midway ends the walk with the policies found so far.
  for (fs::directory_iterator it(base, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (!name.starts_with("policy")) continue;
    // The number after the six letters of "policy" is the map key, so policy2 comes before
    // policy10, which sorting by name would reverse.
    const auto number = KernelText::unsignedNumber(std::string_view(name).substr(6));
    if (!number) continue;
    CPUFreqPolicy policy;
    policy.folder = it->path();
    auto cpus = readKernelText(policy.folder / "related_cpus");
    if (!cpus) cpus = readKernelText(policy.folder / "affected_cpus");
    // related_cpus separates CPUs by spaces; cpuList takes commas and ranges.
    if (cpus) std::replace(cpus->begin(), cpus->end(), ' ', ',');
    const auto list = cpus ? KernelText::cpuList(KernelText::trimmed(*cpus)) : std::nullopt;
    if (!list || list->empty()) continue;
    policy.cpus = *list;
    std::sort(policy.cpus.begin(), policy.cpus.end());
    // Without readable statistics residencyKHz stays empty, which is what hasResidency() tests.
    if (const auto text = readKernelText(policy.folder / "stats/time_in_state")) {
      if (const auto rows = parseTimeInState(*text)) {
        for (const auto& row : *rows) policy.residencyKHz.push_back(row.first);
      }
    }
    const auto limit = [&](const char* file) -> std::optional<std::uint64_t> {
      const auto text = readKernelText(policy.folder / file);
      return text ? KernelText::unsignedNumber(*text) : std::nullopt;
    };
    policy.minKHz = limit("cpuinfo_min_freq");
    policy.maxKHz = limit("cpuinfo_max_freq");
    byNumber.emplace(*number, std::move(policy));
  }
  std::vector<CPUFreqPolicy> policies;
  for (auto& [number, policy] : byNumber) policies.push_back(std::move(policy));
  return policies;
}

}  // namespace vorbel
