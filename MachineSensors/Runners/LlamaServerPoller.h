#pragma once
// Watches the llama-servers the scan found, in a task of its own: each server in turn through
// its watch, every call limited to a second, the answers published with the instant they were
// taken. Passes follow each other after 2 s while a server works and after 5 s otherwise.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "MachineSensors/LocalServers/LatestValue.h"
#include "MachineSensors/Runners/LlamaServerWatch.h"
#include "Platform/Base/Clock.h"
#include "Platform/Base/Task.h"

namespace vorbel {

class LlamaServerPoller {
 public:
  // Whether the process is still worth a request; asked before every call.
  using IsCurrent = std::function<bool()>;
  using ClientFactory = std::function<LlamaServerClient(const LlamaServerProcess&, IsCurrent)>;
  // Whether the monitor still wants a process watched.
  using Wanted = std::function<bool(const LlamaServerProcess&)>;

  struct Timing {
    Duration callLimit = std::chrono::seconds(1);
    Duration busyPause = std::chrono::seconds(2);
    Duration idlePause = std::chrono::seconds(5);
  };

  // Answers older than this are not reported.
  static constexpr Duration answerLifetime = std::chrono::seconds(6);

  // The task starts at once.
  LlamaServerPoller(const Clock& clock, Wanted wanted, ClientFactory clients, Timing timing);
  LlamaServerPoller(const Clock& clock, Wanted wanted, ClientFactory clients);
  ~LlamaServerPoller();
  LlamaServerPoller(const LlamaServerPoller&) = delete;
  LlamaServerPoller& operator=(const LlamaServerPoller&) = delete;

  // Stand-alone servers over plain loopback requests; Ollama's engines over connections pinned
  // to the engine process.
  static ClientFactory liveClients();

  void setTargets(std::vector<LlamaServerProcess> processes) { targets_.set(std::move(processes)); }
  // The fresh answers of current targets, by pid.
  std::map<std::int32_t, LlamaServerAnswer> currentAnswers() const;

 private:
  struct Answer {
    LlamaServerProcess process;
    LlamaServerAnswer answer;
    Instant at;
  };
  using Watches = std::map<std::int32_t, std::pair<LlamaServerProcess, LlamaServerWatch>>;

  Duration pass(Watches& watches, std::stop_token stop);
  bool isTarget(const LlamaServerProcess& process) const;

  const Clock& clock_;
  Wanted wanted_;
  ClientFactory clients_;
  Timing timing_;
  LatestValue<std::vector<LlamaServerProcess>> targets_;
  LatestValue<std::map<std::int32_t, Answer>> answers_;
  Task task_;  // last: ends before the boxes go
};

}  // namespace vorbel
