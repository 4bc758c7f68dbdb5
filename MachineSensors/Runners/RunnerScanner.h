#pragma once
// Finds local runners in the process table: Ollama's process tree and engines, stand-alone
// llama-servers with their ports, LM Studio's engines, and the listening ports of other
// runners (and of the user's extra runner ports) for the fingerprinter. It opens no connection.
// Used only from the task that runs the runner monitor's samples.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "MachineSensors/Runners/RunnerScan.h"
#include "MachineSensors/Sampling/ProcessFilter.h"
#include "MachineSensors/Sampling/RunnerProcessSystem.h"

namespace vorbel {

class RunnerScanner {
 public:
  // A search of every process for the owners of extra ports runs at most once in this many
  // scans while a port has no owner.
  static constexpr int ownerSearchInterval = 6;

  RunnerScanner(ProcessFilter filter, RunnerProcessSystem system, std::function<int()> ollamaPort,
                std::function<std::vector<std::int64_t>()> extraPorts)
      : filter_(std::move(filter)),
        system_(std::move(system)),
        ollamaPort_(std::move(ollamaPort)),
        extraPorts_(std::move(extraPorts)) {}

  // One scan; `includingOllama` is the user's watch-Ollama setting. Never fails.
  RunnerScan scan(bool includingOllama);

  // The user's processes that the filter allows, with their information.
  std::map<std::int32_t, RunnerProcessInfo> userProcesses();

 private:
  struct ExtraOwner {
    std::int32_t pid = 0;
    std::uint64_t startedAt = 0;
    ListeningPort listener;
  };
  struct HostChoice {
    std::uint64_t startedAt = 0;
    int port = 0;
    OllamaHost host = OllamaHost::ipv4;
  };
  struct SleepFlag {
    std::uint64_t startedAt = 0;
    bool engine = false;
    bool sleepsWhenIdle = true;
  };
  // A process as a scan read it in full, kept while later scans read its name, unchanged,
  // through the same kept file: only new processes (and those named like runners, which a scan
  // looks at closely) are read again.
  struct Known {
    std::uint64_t mark = 0;
    std::optional<RunnerProcessInfo> info;  // none: a process of an excluded account
  };
  using Table = std::map<std::int32_t, RunnerProcessInfo>;
  using Names = std::unordered_map<std::int32_t, std::string>;

  // The names of the processes that could be read; empty without the system's name reads.
  Names readNames(const std::vector<std::int32_t>& pids) const;
  std::map<std::int32_t, RunnerProcessInfo> userProcesses(const std::vector<std::int32_t>& pids, const Names& names);
  // The process as known from an earlier scan, when it still stands.
  const Known* stillKnown(std::int32_t pid, const Names& names) const;
  bool nothingToFind(const Names& names) const;
  std::vector<RunnerCandidate> candidates(const Table& table, const std::set<std::int32_t>& ollamaPIDs);
  std::map<std::int64_t, PortOwner> extraPortOwners(const Table& table, const std::set<std::int32_t>& ollamaPIDs);
  std::vector<PortOwner> listenersOf(const std::vector<std::int32_t>& pids) const;
  std::vector<int> enginePorts(std::int32_t pid) const;
  OllamaHost hostOf(std::int32_t pid, std::uint64_t startedAt, int port);
  bool sleepsWhenIdle(std::int32_t pid, std::uint64_t startedAt, bool engine);

  ProcessFilter filter_;
  RunnerProcessSystem system_;
  std::function<int()> ollamaPort_;
  std::function<std::vector<std::int64_t>()> extraPorts_;
  std::map<std::int64_t, ExtraOwner> extraOwners_;
  int scansSinceOwnerSearch_ = ownerSearchInterval;
  std::map<std::int32_t, HostChoice> hosts_;
  std::map<std::int32_t, SleepFlag> sleepFlags_;
  std::unordered_map<std::int32_t, Known> known_;
};

}  // namespace vorbel
