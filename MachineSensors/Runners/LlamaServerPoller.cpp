/*
 * Polls the llama-servers in a background task and keeps their latest answers for other threads.
 * Each pass copies the targets, lets one lasting watch per process make its calls through a fresh
 * client, and publishes all answers together. Readers get only those that are still young and
 * belong to a current target. Targets and answers cross between threads in their LatestValue
 * boxes.
 */
#include "MachineSensors/Runners/LlamaServerPoller.h"

#include <algorithm>

#include "MachineSensors/LocalServers/TimedRace.h"
#include "MachineSensors/Runners/PollingTask.h"
#include "MachineSensors/Runners/RunnerGet.h"

namespace vorbel {

LlamaServerPoller::LlamaServerPoller(const Clock& clock, Wanted wanted, ClientFactory clients, Timing timing)
    : clock_(clock), wanted_(std::move(wanted)), clients_(std::move(clients)), timing_(timing) {
  // The watches live inside the task's function, so they last from pass to pass and need no lock.
  // The function also holds this, so the object must stay where it is.
  task_ = startPolling(clock_, [this, watches = Watches()](std::stop_token stop) mutable { return pass(watches, stop); });
}

LlamaServerPoller::LlamaServerPoller(const Clock& clock, Wanted wanted, ClientFactory clients)
    : LlamaServerPoller(clock, std::move(wanted), std::move(clients), Timing()) {}

LlamaServerPoller::~LlamaServerPoller() {
  // Emptying the targets first makes isTarget false, so a pass under way starts no further calls.
  targets_.set({});
  task_.cancel();
}

LlamaServerPoller::ClientFactory LlamaServerPoller::liveClients() {
  return [](const LlamaServerProcess& process, IsCurrent isCurrent) {
    LlamaServerClient client;
    if (process.supervisor) {
      client.supervised = true;
      client.expectedDigest = process.modelDigest;
      // The stop token is unused here: the isCurrent that a pass supplies already turns false on a
      // stop.
      client.fetch = [process, isCurrent](LlamaServerClient::Route route, std::stop_token) {
        return OllamaEngineConnection{.server = process, .isCurrent = isCurrent}.fetch(route);
      };
    } else {
      client.fetch = [process](LlamaServerClient::Route route, std::stop_token stop) {
        const auto url = process.port ? loopbackURL(process.host, *process.port, "/" + std::string(rawValue(route)))
                                      : std::nullopt;
        return liveLoopbackGet(url, stop);
      };
    }
    return client;
  };
}

bool LlamaServerPoller::isTarget(const LlamaServerProcess& process) const {
  return targets_.read([&](const std::vector<LlamaServerProcess>& targets) {
    return std::find(targets.begin(), targets.end(), process) != targets.end();
  });
}

Duration LlamaServerPoller::pass(Watches& watches, std::stop_token stop) {
  const std::vector<LlamaServerProcess> targets = targets_.get();
  // The whole process is compared, not just its pid, so a different process under a reused pid
  // doesn't inherit the old watch.
  std::erase_if(watches, [&](const auto& entry) {
    return std::find(targets.begin(), targets.end(), entry.second.first) == targets.end();
  });
  std::map<std::int32_t, Answer> answers;
  for (const LlamaServerProcess& process : targets) {
    if (!process.port) {
      answers[process.pid] = {process, LlamaServerAnswer::state(RunnerStatus::unknown), clock_.now()};
      continue;
    }
    // This holds references to the locals of this round, so neither it nor the client given it may
    // be kept beyond the round.
    const IsCurrent isCurrent = [&] { return !stop.stop_requested() && isTarget(process) && wanted_(process); };
    if (!isCurrent()) {
      watches.erase(process.pid);
      continue;
    }
    const LlamaServerClient client = clients_(process, isCurrent);
    // Each call is asked only while the process is current, and gives up after the limit.
    const auto guarded = [&](auto call, auto empty) {
      // call and empty are copied because they are parameters of guarded, gone by the time the
      // returned function runs. A call that runs out of time gives the same empty value as one not
      // made.
      return [&, call, empty] {
        if (!isCurrent()) return empty;
        return raceAgainstClock(timing_.callLimit, call, clock_, stop).value_or(empty);
      };
    };
    const LlamaServerCalls calls{
        guarded([&](std::stop_token s) { return client.health(s); }, false),
        guarded([&](std::stop_token s) { return client.props(s); }, std::optional<LlamaPropsReply>()),
        guarded([&](std::stop_token s) { return client.slots(s); }, std::optional<LlamaSlotsReply>()),
    };
    // An existing watch is kept with what it has learnt; a new one is made only for a pid without
    // one.
    auto watch = watches.try_emplace(process.pid, process, LlamaServerWatch(process)).first;
    // Taken before the calls, so slow calls make the answer older, not fresher.
    const Instant at = clock_.now();
    const LlamaServerAnswer answer = watch->second.second.sample(calls, [&] { return clock_.now(); });
    answers[process.pid] = {process, answer, at};
  }
  const bool working = std::any_of(answers.begin(), answers.end(), [](const auto& entry) {
    const LlamaServerAnswer& answer = entry.second.answer;
    // An answer that defers to GPU time doesn't shorten the pause, even with a working status.
    return !answer.useGPUTime &&
           (answer.status == RunnerStatus::processingPrompt || answer.status == RunnerStatus::generating);
  });
  // The map is replaced whole, so servers skipped in this pass lose their earlier answers.
  answers_.set(std::move(answers));
  return working ? timing_.busyPause : timing_.idlePause;
}

std::map<std::int32_t, LlamaServerAnswer> LlamaServerPoller::currentAnswers() const {
  const std::vector<LlamaServerProcess> targets = targets_.get();
  const auto answers = answers_.get();
  const Instant now = clock_.now();
  std::map<std::int32_t, LlamaServerAnswer> current;
  for (const auto& [pid, entry] : answers) {
    // An answer taken at 10 s is still given at 15.9 s but not at 16 s. The targets are checked
    // again because they may have changed since the pass.
    if (now - entry.at < answerLifetime && std::find(targets.begin(), targets.end(), entry.process) != targets.end()) {
      current.emplace(pid, entry.answer);
    }
  }
  return current;
}

}  // namespace vorbel
