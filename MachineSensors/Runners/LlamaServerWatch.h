#pragma once
// What one llama-server is doing, from its successive answers: idle, reading a prompt,
// generating (with a measured speed), asleep, locked, unknown, or left to its GPU time. A server
// that stops answering keeps its last status for two samples and becomes unknown on the third;
// a speed is never carried over.
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "MachineSensors/Ollama/LlamaServerProcess.h"
#include "MachineSensors/Runners/LlamaServerClient.h"
#include "Platform/Base/Clock.h"
#include "ZidedezUzar/LocalAI/RunnerStatus.h"

namespace vorbel {

// One sample of one server: a status with a speed in tokens per second, or the word that its
// own answers cannot tell and its GPU time must decide.
struct LlamaServerAnswer {
  bool useGPUTime = false;
  RunnerStatus status = RunnerStatus::unknown;
  std::optional<double> tokensPerSecond;

  static LlamaServerAnswer state(RunnerStatus status, std::optional<double> speed = std::nullopt) {
    return {false, status, speed};
  }
  static LlamaServerAnswer byGPUTime() { return {true, RunnerStatus::unknown, std::nullopt}; }

  bool operator==(const LlamaServerAnswer& other) const {
    return useGPUTime == other.useGPUTime && (useGPUTime || (status == other.status && tokensPerSecond == other.tokensPerSecond));
  }
};

// The three calls of one sample, already guarded and limited in time by the poller.
struct LlamaServerCalls {
  std::function<bool()> health;
  std::function<std::optional<LlamaPropsReply>()> props;
  std::function<std::optional<LlamaSlotsReply>()> slots;
};

struct LlamaServerWatch {
  // The longest gap between two slot reads that still gives a speed.
  static constexpr double maxSpeedSeconds = 8;

  bool sleepsWhenIdle = false;  // never ask for slots: sleep from props, the rest from GPU time
  bool supervised = false;
  bool confirmed = false;        // health has answered "ok" once
  bool checkedForSleep = false;  // props has answered once
  bool seenAsleep = false;       // props has once said the server sleeps
  std::optional<std::pair<std::vector<LlamaSlot>, Instant>> previous;
  std::optional<LlamaServerAnswer> last;
  int misses = 0;

  explicit LlamaServerWatch(const LlamaServerProcess& process)
      : sleepsWhenIdle(process.sleepsWhenIdle), supervised(process.supervisor.has_value()) {}

  LlamaServerAnswer sample(const LlamaServerCalls& calls, const std::function<Instant()>& now);

  static RunnerStatus slotStatus(const std::vector<LlamaSlot>& slots);
  // Tokens per second from one slot list to the next `seconds` later; none unless both lists
  // show the same tasks and every counter can be trusted.
  static std::optional<double> speed(const std::vector<LlamaSlot>& before, const std::vector<LlamaSlot>& now,
                                     double seconds);

 private:
  LlamaServerAnswer record(LlamaServerAnswer answer);
  LlamaServerAnswer miss();
};

}  // namespace vorbel
