#pragma once
// The floating panel's picture sheets and the scenes they show: one made-up machine whose last
// sample is changed by the scene (a hot CPU, the Ollama part, a power and heat state, GPU
// memory near its limit, the local runners), drawn by the panel's own content view on its
// rounded ground, alone or stacked, on the screenshot backdrop.
#include <map>
#include <optional>
#include <vector>

#include "MonitorUI/CardModel/MachineCardModel.h"
#include "Platform/ViewKit/View.h"
#include "ZidedezUzar/Layouts/FloatingPanelLayout.h"
#include "ZidedezUzar/Layouts/FloatingPanelWarning.h"
#include "ZidedezUzar/LocalAI/RunnerState.h"

namespace vorbel::FloatingPanelScreenshots {

enum class SampleOllama { loaded, split, none, off };
enum class SamplePower { asSampled, moderate, heavy, lowPower, pluggedIn };

// What a scene changes of the sample; the defaults change nothing but the Ollama part.
struct Scene {
  std::optional<double> cpuDieF;
  SampleOllama ollama = SampleOllama::loaded;
  SamplePower power = SamplePower::asSampled;
  bool nearGPULimit = false;
  std::optional<std::vector<RunnerState>> runners;  // none: as sampled
};

// The runners of the runner states sheet's seven rows; the last is no runner at all.
const std::vector<std::vector<RunnerState>>& runnerSamples();

// The demo machine's sample 299 s into a fresh generator (seed 7), changed by the scene.
MetricsSnapshot sceneSample(const Scene& scene);
// The rows the panel draws for the scene: the one demo machine, live.
std::vector<MachineCardModel> panelRows(const Scene& scene);

struct FloatingPanelSheet {
  std::vector<MachineCardModel> rows;
  FloatingPanelLayout layout;
  std::map<MachineID, FloatingPanelWarning> warnings;

  bool operator==(const FloatingPanelSheet&) const = default;
  View body() const;
};

// One panel per panel warning, each showing only its own.
struct WarningsSheet {
  std::vector<MachineCardModel> rows;
  FloatingPanelLayout layout;

  bool operator==(const WarningsSheet&) const = default;
  View body() const;
};

// One panel per row of runnerSamples().
struct RunnerStatesSheet {
  FloatingPanelLayout layout;

  bool operator==(const RunnerStatesSheet&) const = default;
  View body() const;
};

}  // namespace vorbel::FloatingPanelScreenshots
