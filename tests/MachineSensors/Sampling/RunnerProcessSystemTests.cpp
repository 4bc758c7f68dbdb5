/*
 * Checks how a RunnerProcessSystem narrows a list of pids to pairs of pid and process information,
 * and how RunnerCandidate behaves as a hash-set key. The process lookups are callbacks, so
 * systemWith backs them with maps and the pids used here need not exist on the machine. The owner
 * lookup decides whether a pid is allowed, and the information lookup supplies what is returned
 * for it.
 */
#include "MachineSensors/Sampling/RunnerProcessSystem.h"

#include <gtest/gtest.h>

#include <map>
#include <unordered_set>

namespace vorbel {
namespace {

// Both callbacks capture their map by value, so the system stays usable after the arguments are
// gone. A pid absent from a map gives nullopt, just as a process that ended would.
RunnerProcessSystem systemWith(std::map<std::int32_t, ProcessOwner> owners,
                               std::map<std::int32_t, RunnerProcessInfo> infos) {
  RunnerProcessSystem system;
  system.owners = [owners](std::int32_t pid) -> std::optional<ProcessOwner> {
    auto found = owners.find(pid);
    return found == owners.end() ? std::nullopt : std::optional(found->second);
  };
  system.info = [infos](std::int32_t pid, std::uint32_t) -> std::optional<RunnerProcessInfo> {
    auto found = infos.find(pid);
    return found == infos.end() ? std::nullopt : std::optional(found->second);
  };
  return system;
}

TEST(RunnerProcessSystem, KeepsAllowedProcessesInInputOrder) {
  const RunnerProcessInfo server{1, "llama-server", 100}, ollama{1, "ollama", 200};
  const auto system = systemWith(
      {{10, {{501}, 1}}, {11, {{501, 777}, 1}}, {12, {{}, 1}}, {13, {{501}, 1}}, {14, {{501}, 1}}},
      {{10, server}, {11, ollama}, {12, ollama}, {14, ollama}});
  const std::set<std::uint32_t> excluded{777};

  // Pid 14 comes before 10 in the input and must stay first, although the maps are sorted by pid.
  const auto found = system.processes({14, 99, 11, 12, 13, 10}, excluded);
  // 99 has ended, 11 has an excluded uid, 12 has no uids, 13 has no information.
  const std::vector<std::pair<std::int32_t, RunnerProcessInfo>> expected{{14, ollama}, {10, server}};
  EXPECT_EQ(found, expected);
  EXPECT_TRUE(system.processes({}, excluded).empty());
}

TEST(RunnerProcessSystem, AFailedAccountLookupGivesNothing) {
  // Pid 10 has an owner and information, so only the unknown exclusion set can hide it: nullopt
  // means "cannot tell who is excluded", not "nobody is".
  const auto system = systemWith({{10, {{501}, 1}}}, {{10, {1, "ollama", 1}}});
  EXPECT_TRUE(system.processes({10}, std::nullopt).empty());
}

TEST(RunnerCandidate, EveryFieldTellsCandidatesApart) {
  const RunnerCandidate base{42, 8080, 1000, RunnerKind::llamaServer, OllamaHost::ipv4};
  auto restarted = base;
  restarted.startedAt = 1001;
  auto onIPv6 = base;
  onIPv6.host = OllamaHost::ipv6;
  auto noHint = base;
  noHint.hint.reset();

  // Five values go in and base is there twice, so four remain.
  std::unordered_set<RunnerCandidate> set{base, restarted, onIPv6, noHint, base};
  EXPECT_EQ(set.size(), 4u);
  EXPECT_EQ(std::hash<RunnerCandidate>{}(base), std::hash<RunnerCandidate>{}(RunnerCandidate(base)));
  EXPECT_EQ(rawValue(OllamaHost::ipv6), "[::1]");
}

}  // namespace
}  // namespace vorbel
