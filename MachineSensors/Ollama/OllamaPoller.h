#pragma once
// Polls the local Ollama server beside the sampling task: a first poll at once, then one
// every 5 seconds counted from the start of the previous one. The tick reads the newest
// reading; the first tick waits for the first poll. Releasing the poller ends both tasks.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>

#include "MachineSensors/Ollama/LatestValue.h"
#include "Platform/Base/Clock.h"
#include "Platform/Base/Task.h"
#include "ZidedezUzar/Snapshot/OllamaAbsence.h"
#include "ZidedezUzar/Snapshot/OllamaStats.h"

namespace vorbel {

struct OllamaReading {
  std::optional<OllamaStats> stats;
  std::optional<OllamaAbsence> absence;
  bool operator==(const OllamaReading&) const = default;
};

// The watch-Ollama flag, set by the application.
class OllamaSwitch {
 public:
  explicit OllamaSwitch(bool on = true) : on_(on) {}
  bool value() const {
    std::lock_guard lock(mutex_);
    return on_;
  }
  void set(bool on) {
    std::lock_guard lock(mutex_);
    on_ = on;
  }

 private:
  mutable std::mutex mutex_;
  bool on_;
};

class OllamaPoller {
 public:
  static constexpr Duration pollInterval = std::chrono::seconds(5);

  // One poll of the server; may return early when the token is cancelled.
  using PollStep = std::function<OllamaReading(std::stop_token)>;

  explicit OllamaPoller(PollStep step, const Clock& clock = ContinuousClock::shared());
  ~OllamaPoller();
  OllamaPoller(const OllamaPoller&) = delete;
  OllamaPoller& operator=(const OllamaPoller&) = delete;

  const LatestValue<OllamaReading>& latestResult() const { return latest_; }

  // Waits for the first poll's reading. When `stop` comes first the first poll is cancelled
  // and the result is none.
  std::optional<OllamaReading> waitForFirstPoll(std::stop_token stop);

  // The poll step until the Ollama integration lands: it finds nothing to report.
  static PollStep nothingToReport();

 private:
  std::optional<OllamaReading> awaitFirst(std::stop_token stop);

  PollStep step_;
  const Clock* clock_;
  Instant builtAt_;
  LatestValue<OllamaReading> latest_;
  std::mutex mutex_;
  std::condition_variable_any firstDone_;
  std::optional<OllamaReading> first_;
  bool firstEnded_ = false;
  Task firstPoll_;
  Task pollingTask_;
};

}  // namespace vorbel
