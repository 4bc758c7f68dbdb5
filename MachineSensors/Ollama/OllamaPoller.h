#pragma once
// Polls the local Ollama server beside the sampling task: a first poll at once, then one
// every 5 seconds counted from the start of the previous one. The tick reads the newest
// reading; the first tick waits for the first poll. Releasing the poller ends both tasks.
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <vector>

#include "MachineSensors/LocalServers/LatestValue.h"
#include "MachineSensors/Ollama/OllamaSwitch.h"
#include "Platform/Base/Clock.h"
#include "Platform/Base/StoppableCondition.h"
#include "Platform/Base/Task.h"
#include "ZidedezUzar/Snapshot/OllamaAbsence.h"
#include "ZidedezUzar/Snapshot/OllamaStats.h"

namespace vorbel {

class OllamaProbe;

// Ollama's loaded models, or why there are none. The reading before the first poll has neither.
struct OllamaReading {
  std::optional<OllamaStats> stats;
  std::optional<OllamaAbsence> absence;
  bool operator==(const OllamaReading&) const = default;
};

class OllamaPoller {
 public:
  static constexpr Duration pollInterval = std::chrono::seconds(5);
  static constexpr Duration readTimeLimit = std::chrono::seconds(1);

  // One poll of the server; may return early when the token is cancelled.
  using PollStep = std::function<OllamaReading(std::stop_token)>;

  // The operations one poll is made of.
  struct PollConfiguration {
    std::function<bool()> isWatching;
    std::function<OllamaAbsence()> absence;
    std::function<bool()> isRuledOut;
    Duration timeout = readTimeLimit;
    std::function<std::optional<std::vector<OllamaModel>>(std::stop_token)> fetch;
  };

  // `isWatching`, when given, is asked at each read of the newest reading.
  explicit OllamaPoller(PollStep step, const Clock& clock = ContinuousClock::shared(),
                        std::function<bool()> isWatching = {});
  // The sampler's poller: watching while the switch is on (always without one), the running
  // models read through the probe within a second, the absence from the install places and
  // the Ollama process the probe finds listening.
  OllamaPoller(std::shared_ptr<OllamaSwitch> ollamaSwitch, std::shared_ptr<OllamaProbe> probe,
               const Clock& clock = ContinuousClock::shared());
  ~OllamaPoller();
  OllamaPoller(const OllamaPoller&) = delete;
  OllamaPoller& operator=(const OllamaPoller&) = delete;

  // The newest poll's reading; off as soon as watching is turned off, so what an earlier poll
  // read is not shown (nor acted on) until the next poll.
  OllamaReading latestResult() const;

  // Waits for the first poll's reading. When `stop` comes first the first poll is cancelled
  // and the result is none.
  std::optional<OllamaReading> waitForFirstPoll(std::stop_token stop);

  // One poll: off when not watching (nothing asked), also when watching ended while the fetch
  // was under way (its answer dropped); the models when the fetch answered within the time
  // limit; else notOllama when the probe ruled the port out, else the install absence.
  static OllamaReading pollOnce(const PollConfiguration& configuration, const Clock& clock,
                                std::stop_token stop = {});

  // Why Ollama does not answer, judged by what is installed under `root` (and `home`): a
  // systemd unit counts as the installed application, an executable as the command. With
  // neither, the user's Ollama found listening (`ollamaListens`, asked only then) is a command
  // installed elsewhere: it is there, only its answer failed.
  static OllamaAbsence absenceFromInstall(const std::filesystem::path& root = "/",
                                          const std::optional<std::filesystem::path>& home = std::nullopt,
                                          const std::function<bool()>& ollamaListens = {});

 private:
  std::optional<OllamaReading> awaitFirst(std::stop_token stop);

  PollStep step_;
  std::function<bool()> isWatching_;
  const Clock* clock_;
  Instant builtAt_;
  LatestValue<OllamaReading> latest_;
  std::mutex mutex_;
  StoppableCondition firstDone_;
  std::optional<OllamaReading> first_;
  bool firstEnded_ = false;
  Task firstPoll_;
  Task pollingTask_;
};

}  // namespace vorbel
