/*
 * Filters processes by the accounts that own them before reading anything more about them, and
 * hashes runner candidates. The list query asks the single-process query about each pid, and that
 * one looks up the owner first, so an excluded process never reaches `info`. `owners` and `info`
 * are called unchecked and must be set, while `name` may be empty.
 */
#include "MachineSensors/Sampling/RunnerProcessSystem.h"

#include <algorithm>

#include "Platform/Base/TextTransform.h"

namespace vorbel {

std::vector<std::pair<std::int32_t, RunnerProcessInfo>> RunnerProcessSystem::processes(
    const std::vector<std::int32_t>& pids,
    const std::optional<std::set<std::uint32_t>>& excludedUIDs) const {
  std::vector<std::pair<std::int32_t, RunnerProcessInfo>> found;
  if (!excludedUIDs) return found;
  for (const std::int32_t pid : pids) {
    bool excluded = false;
    if (auto processInfo = process(pid, *excludedUIDs, excluded)) found.emplace_back(pid, std::move(*processInfo));
  }
  return found;
}

std::optional<RunnerProcessInfo> RunnerProcessSystem::process(std::int32_t pid, const std::set<std::uint32_t>& excludedUIDs,
                                                              bool& excluded) const {
  excluded = false;
  const std::optional<ProcessOwner> owner = owners(pid);
  if (!owner || owner->uids.empty()) return std::nullopt;
  // One excluded uid is enough: a process with uids 1000 and 0 is refused when only 0 is excluded.
  excluded = std::any_of(owner->uids.begin(), owner->uids.end(),
                         [&](std::uint32_t uid) { return excludedUIDs.contains(uid); });
  if (excluded) return std::nullopt;
  return info(pid, owner->uids.front());
}

// Only the process's own name is lowered, so `lowercaseName` must arrive in lower case or nothing
// can equal it.
bool RunnerProcessSystem::mayBeNamed(const std::vector<std::int32_t>& pids, std::string_view lowercaseName) const {
  if (!name) return true;
  return std::any_of(pids.begin(), pids.end(), [&](std::int32_t pid) {
    const auto shortName = name(pid);
    return shortName && asciiLowercased(*shortName) == lowercaseName;
  });
}

}  // namespace vorbel

// Mixes in the same five fields that equality compares, so equal candidates hash alike; a field
// added to one belongs in the other.
std::size_t std::hash<vorbel::RunnerCandidate>::operator()(
    const vorbel::RunnerCandidate& candidate) const noexcept {
  std::size_t seed = 0;
  const auto combine = [&seed](std::size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
  };
  combine(std::hash<std::int32_t>{}(candidate.pid));
  combine(std::hash<std::int64_t>{}(candidate.port));
  combine(std::hash<std::uint64_t>{}(candidate.startedAt));
  combine(candidate.hint ? std::hash<std::string_view>{}(rawValue(*candidate.hint)) : 0x51ed27ULL);
  combine(std::hash<std::string_view>{}(rawValue(candidate.host)));
  return seed;
}
