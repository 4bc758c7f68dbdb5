/*
 * Keeps the latest model lists of the runners ready for a sampler, while a task does the slow
 * asking. Each pass walks the target list, gives every read its own time limit and publishes the
 * replies in one step at the end.
 */
#include "MachineSensors/Runners/RunnerModelPoller.h"

#include <algorithm>

#include "MachineSensors/LocalServers/TimedRace.h"
#include "MachineSensors/Runners/PollingTask.h"

namespace vorbel {

RunnerModelPoller::RunnerModelPoller(Duration period, const Clock& clock, Read read)
    : clock_(clock), read_(std::move(read)) {
  task_ = startPolling(clock_, [this, period](std::stop_token stop) {
    pass(stop);
    return period;
  });
}

RunnerModelPoller::~RunnerModelPoller() {
  targets_.set({});
  task_.cancel();
}

void RunnerModelPoller::pass(std::stop_token stop) {
  std::map<RunnerModelTarget, std::pair<RunnerModelsReply, Instant>> replies;
  for (const RunnerModelTarget& target : targets_.get()) {
    if (stop.stop_requested()) break;
    // A target the monitor dropped meanwhile ends the pass: the rest of the list is stale.
    const bool listed = targets_.read([&](const auto& now) { return std::find(now.begin(), now.end(), target) != now.end(); });
    if (!listed) break;
    // Two layers of none: the outer one means the time ran out, the inner one that the read gave
    // no reply. Both leave the target out of this pass's map.
    const auto reply = raceAgainstClock(readLimit, [&](std::stop_token s) { return read_(target, s); }, clock_, stop);
    if (reply && *reply) replies.insert_or_assign(target, std::pair(**reply, clock_.now()));
  }
  answers_.set(std::move(replies));
}

std::map<RunnerModelTarget, RunnerModelsReply> RunnerModelPoller::currentAnswers() const {
  return freshAnswers(targets_.get(), answers_.get(), clock_.now(), replyLifetime);
}

}  // namespace vorbel
