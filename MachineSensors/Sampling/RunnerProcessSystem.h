#pragma once
// The process queries of local-runner discovery: for the user's processes, each one's parent,
// short name and start time, limited to the processes the process filter allows.
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "MachineSensors/LocalServers/LoopbackSockets.h"
#include "MachineSensors/LocalServers/OllamaHost.h"
#include "MachineSensors/Sampling/ProcessFilter.h"
#include "ZidedezUzar/LocalAI/RunnerKind.h"

namespace vorbel {

struct RunnerProcessInfo {
  std::int32_t parent = 0;
  std::string name;
  std::uint64_t startedAt = 0;
  bool operator==(const RunnerProcessInfo&) const = default;
};

// A process found listening on a loopback port. A runner restarted on the same port has a new
// start time, so it is a new candidate.
struct RunnerCandidate {
  std::int32_t pid = 0;
  std::int64_t port = 0;
  std::uint64_t startedAt = 0;
  std::optional<RunnerKind> hint;
  OllamaHost host = OllamaHost::ipv4;
  bool operator==(const RunnerCandidate&) const = default;
};

// The platform operations discovery runs on; tests replace each one.
struct RunnerProcessSystem {
  std::function<std::vector<std::int32_t>()> listPIDs;
  std::function<std::optional<ProcessOwner>(std::int32_t)> owners;
  // A process's short name alone, far cheaper than its information: a scan that finds no
  // runner's name reads nothing more. Optional.
  std::function<std::optional<std::string>(std::int32_t)> name;
  // The mark of the kept file the last `name` of a process was read through: the same mark on a
  // later read means the same process, whose owner, parent and start time then need no new
  // read. None when the file is not kept. Optional.
  std::function<std::optional<std::uint64_t>(std::int32_t)> nameMark;
  // A process's information, given its pid and its owner's first uid.
  std::function<std::optional<RunnerProcessInfo>(std::int32_t, std::uint32_t)> info;
  // A process's listening TCP sockets.
  std::function<std::vector<ListeningPort>(std::int32_t)> listeners;
  // A process's command-line arguments, argument 0 first; none when they cannot be read.
  std::function<std::optional<std::vector<std::string>>(std::int32_t)> arguments;
  // Whether an engine that Ollama started (pid, start time) is sure never to sleep when idle.
  std::function<bool(std::int32_t, std::uint64_t)> bundledDefault;

  // The allowed processes among `pids` with their information, in the order given. A process
  // that ended, cannot be read, belongs to an excluded account or has no information is left
  // out; with no excluded set (the account lookup failed) the answer is empty.
  std::vector<std::pair<std::int32_t, RunnerProcessInfo>> processes(
      const std::vector<std::int32_t>& pids,
      const std::optional<std::set<std::uint32_t>>& excludedUIDs) const;
  // One process as `processes` reads it: its information when allowed; none when it ended, could
  // not be read, or (`excluded` set) belongs to an excluded account.
  std::optional<RunnerProcessInfo> process(std::int32_t pid, const std::set<std::uint32_t>& excludedUIDs,
                                           bool& excluded) const;
  // Whether any of `pids` may be named `lowercaseName` (ASCII case aside): false only when
  // every name could be read (or the process ended) and none is it, so a scan for one program
  // reads no more of a table without it. True without `name`.
  bool mayBeNamed(const std::vector<std::int32_t>& pids, std::string_view lowercaseName) const;
};

}  // namespace vorbel

template <>
struct std::hash<vorbel::RunnerCandidate> {
  std::size_t operator()(const vorbel::RunnerCandidate& candidate) const noexcept;
};
