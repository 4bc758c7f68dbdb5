#include "MachineSensors/Ollama/OllamaPoller.h"

namespace vorbel {

OllamaPoller::OllamaPoller(PollStep step, const Clock& clock)
    : step_(std::move(step)), clock_(&clock), builtAt_(clock.now()) {
  firstPoll_ = Task([this](std::stop_token stop) {
    std::optional<OllamaReading> reading;
    if (!stop.stop_requested()) {
      reading = step_(stop);
      latest_.set(*reading);
    }
    {
      std::lock_guard lock(mutex_);
      first_ = std::move(reading);
      firstEnded_ = true;
    }
    firstDone_.notify_all();
  });
  pollingTask_ = Task([this](std::stop_token stop) {
    if (!awaitFirst(stop)) return;
    Instant deadline = builtAt_ + pollInterval;
    while (!stop.stop_requested()) {
      if (!clock_->sleepUntil(deadline, Duration::zero(), stop)) return;
      const Instant start = clock_->now();
      latest_.set(step_(stop));
      deadline = start + pollInterval;
    }
  });
}

OllamaPoller::~OllamaPoller() {
  pollingTask_.cancel();
  firstPoll_.cancel();
  // Joined in reverse order of construction by the Task members.
}

std::optional<OllamaReading> OllamaPoller::awaitFirst(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  firstDone_.wait(lock, stop, [this] { return firstEnded_; });
  return first_;
}

std::optional<OllamaReading> OllamaPoller::waitForFirstPoll(std::stop_token stop) {
  std::stop_callback cancelFirst(stop, [this] { firstPoll_.cancel(); });
  return awaitFirst(stop);
}

OllamaPoller::PollStep OllamaPoller::nothingToReport() {
  return [](std::stop_token) { return OllamaReading{}; };
}

}  // namespace vorbel
