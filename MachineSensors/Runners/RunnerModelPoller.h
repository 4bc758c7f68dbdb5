#pragma once
// Asks the runners which models they have loaded, in a task of its own: the targets one after
// another every 5 seconds, each read limited to a second, the replies of a pass published
// together. A sample only swaps the target list and takes the fresh replies.
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <stop_token>
#include <vector>

#include "MachineSensors/LocalServers/LatestValue.h"
#include "MachineSensors/Runners/RunnerModelReaders.h"
#include "Platform/Base/Clock.h"
#include "Platform/Base/Task.h"

namespace vorbel {

class RunnerModelPoller {
 public:
  using Read = std::function<std::optional<RunnerModelsReply>(const RunnerModelTarget&, std::stop_token)>;

  static constexpr Duration readLimit = std::chrono::seconds(1);
  static constexpr Duration replyLifetime = std::chrono::seconds(12);

  // The task starts at once.
  RunnerModelPoller(Duration period, const Clock& clock, Read read);
  ~RunnerModelPoller();
  RunnerModelPoller(const RunnerModelPoller&) = delete;
  RunnerModelPoller& operator=(const RunnerModelPoller&) = delete;

  void setTargets(std::vector<RunnerModelTarget> targets) { targets_.set(std::move(targets)); }
  // The replies younger than 12 s whose target is still listed.
  std::map<RunnerModelTarget, RunnerModelsReply> currentAnswers() const;

 private:
  void pass(std::stop_token stop);

  const Clock& clock_;
  Read read_;
  LatestValue<std::vector<RunnerModelTarget>> targets_;
  LatestValue<std::map<RunnerModelTarget, std::pair<RunnerModelsReply, Instant>>> answers_;
  Task task_;  // last: ends before the boxes go
};

}  // namespace vorbel
