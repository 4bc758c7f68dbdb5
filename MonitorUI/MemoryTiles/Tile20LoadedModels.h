#pragma once
// The loaded-models tile: the machine's unified memory, then either a plain state (offline,
// not watching, not installed, not running, nothing loaded) or the loaded models grouped by
// runner, each with its size on one shared bar scale, a fit verdict and the next step. It can
// start Ollama, open the AI models settings and the speed test through actions the host puts
// in the environment; a missing action hides its control.
#include "MonitorUI/Charts/LiveLevelMotion.h"
#include "MonitorUI/MemoryTiles/Tile20LoadedModelsModel.h"
#include "Platform/Base/Clock.h"
#include "Platform/ViewKit/Environment.h"
#include "Platform/ViewKit/View.h"
#include "ZidedezUzar/LocalAI/OllamaLaunchResult.h"
#include "ZidedezUzar/Snapshot/LabelMode.h"

#include <functional>
#include <optional>

namespace vorbel {

// Starts the Ollama application; called on the main thread, it reports its result there once.
using OpenOllamaAction = std::function<void(std::function<void(OllamaLaunchResult)>)>;

struct OpenOllamaKey {
  using Value = std::optional<OpenOllamaAction>;
  static Value defaultValue() { return std::nullopt; }
};
struct OpenAIModelsSettingsKey {
  using Value = std::optional<std::function<void()>>;
  static Value defaultValue() { return std::nullopt; }
};
struct FitRuleKey {
  using Value = FitRule;
  static Value defaultValue() { return FitRule(); }
};

// The start button's transient state: "Starting…" until the content changes, a result other
// than started arrives, or 15 s pass; a failed start's words for 5 s. Deadlines are instants of
// the continuous clock, so a test moves a fake clock and calls `expire`.
class Tile20StartState {
 public:
  static constexpr Duration startingFor = std::chrono::seconds(15);
  static constexpr Duration failureFor = std::chrono::seconds(5);

  bool isStarting() const { return startingUntil_.has_value(); }
  std::optional<OllamaLaunchResult> failure() const { return failure_; }

  void press(Instant now);
  void finished(OllamaLaunchResult result, Instant now);
  void contentChanged() { startingUntil_.reset(); }
  // Clears whatever has run out by `now`.
  void expire(Instant now);
  // The next instant at which something runs out.
  std::optional<Instant> nextDeadline() const;

  bool operator==(const Tile20StartState&) const = default;

 private:
  std::optional<Instant> startingUntil_;
  std::optional<OllamaLaunchResult> failure_;
  std::optional<Instant> failureUntil_;
};

// Clears what runs out at the state's next deadline, while `view` is shown.
View expiringStart(const View& view, const State<Tile20StartState>& start, const Clock& clock);

struct Tile20LoadedModels {
  // The identifiers of a model row's name and of its legend line.
  static constexpr std::string_view nameIdentifier = "loadedModels.name";
  static constexpr std::string_view legendIdentifier = "loadedModels.legend";

  Tile20Reading reading;
  LiveChartMachine machine;  // without the sample's time: the bars move only when a model changes
  LabelMode labels = LabelMode::both;

  Tile20LoadedModels(const MachineEntry& entry, LabelMode labels)
      : reading(Tile20Reading::of(entry)), machine(LiveChartMachine::still(entry)), labels(labels) {}
  View body(BodyContext& cx) const;
  bool operator==(const Tile20LoadedModels&) const = default;
};

}  // namespace vorbel
