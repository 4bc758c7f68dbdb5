#pragma once
// The background loop of the runner pollers, and the rule by which the monitor takes their
// answers: only fresh ones, and only for targets it still lists.
#include <algorithm>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "Platform/Base/Clock.h"
#include "Platform/Base/Task.h"

namespace vorbel {

// Runs `pass` at once, then again after each pause it returns (slept on `clock` with no
// tolerance), until the task is cancelled.
inline Task startPolling(const Clock& clock, std::function<Duration(std::stop_token)> pass) {
  return Task([&clock, pass = std::move(pass)](std::stop_token stop) {
    while (!stop.stop_requested()) {
      const Duration pause = pass(stop);
      if (stop.stop_requested() || !clock.sleepFor(pause, Duration::zero(), stop)) return;
    }
  });
}

// The answers younger than `maxAge` at `now` whose target is among `targets`.
template <class Target, class Answer>
std::map<Target, Answer> freshAnswers(const std::vector<Target>& targets,
                                      const std::map<Target, std::pair<Answer, Instant>>& answers, Instant now,
                                      Duration maxAge) {
  std::map<Target, Answer> fresh;
  for (const auto& [target, answer] : answers) {
    if (now - answer.second < maxAge && std::find(targets.begin(), targets.end(), target) != targets.end()) {
      fresh.emplace(target, answer.first);
    }
  }
  return fresh;
}

}  // namespace vorbel
