/*
 * Turns a scene into the panels of a picture. sceneSample runs a seeded generator and overwrites
 * parts of its last sample, panelRows puts that sample on a one-machine board and reads card
 * models back, and each sheet's body hands the rows to the panel's content view and stacks the
 * results on the backdrop. The seed and the sample times are fixed, so scenes differ by what they
 * overwrite and not by when they are drawn.
 */
#include "Vorbel/Screenshots/FloatingPanelSheets.h"

#include "MockSource/MockGenerator.h"
#include "MonitorUI/FloatingPanel/FloatingPanelView.h"
#include "MonitorUI/Theme/Theme.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/Base/Clock.h"
#include "Platform/ViewKit/Shape.h"
#include "Vorbel/Screenshots/DropdownScreenshots.h"
#include "Vorbel/Screenshots/ScreenshotBackdrop.h"
#include "ZidedezUzar/Board/MachineBoard.h"
#include "ZidedezUzar/Board/MachineInfo.h"

namespace vorbel::FloatingPanelScreenshots {

namespace {

// The loop counts from 0, so the last sample, the one kept, is stamped 299 s.
constexpr int sampleSeconds = 300;
constexpr std::uint64_t modelBytes = 6'400'000'000;
// 3.968 of 6.4 billion bytes puts exactly 62% of the split model on the GPU.
constexpr std::uint64_t splitGPUBytes = 3'968'000'000;
constexpr double stackSpacing = 10;

OllamaStats sampleOllama(SampleOllama choice, WallTime timestamp) {
  OllamaStats stats;
  // No models still means a stats value is present, which keeps this case apart from off, where
  // sceneSample clears the stats altogether.
  if (choice == SampleOllama::none) return stats;
  OllamaModel model;
  model.name = "model-1";
  model.sizeBytes = modelBytes;
  model.vramBytes = choice == SampleOllama::split ? splitGPUBytes : modelBytes;
  // Counted from the sample's own timestamp and not the real clock, so 3 min 50 s remain at the
  // time of the sample.
  model.expiresAt = timestamp + std::chrono::seconds(230);
  model.contextLength = 32768;
  stats.models.push_back(model);
  return stats.withNeutralNames();
}

void applyPower(MetricsSnapshot& s, SamplePower power) {
  if (power == SamplePower::asSampled) return;
  // Plugged in touches the battery alone and returns before the GPU load and heat changes below.
  if (power == SamplePower::pluggedIn) {
    if (s.battery) {
      s.battery->isOnBattery = false;
      s.battery->secondsToEmpty = std::nullopt;
      s.battery->watts = 31.4;
    }
    return;
  }
  if (s.gpu) {
    s.gpu->load = 0.95;
    // Half the top clock under a 95% load; a chip with no known maximum gets 800 MHz instead.
    s.gpu->clockMHz = s.gpu->maxClockMHz ? *s.gpu->maxClockMHz / 2 : 800.0;
  }
  // Low power falls on the heavy side here, so it is the heavy state plus the mode flag set next.
  s.thermalPressure = power == SamplePower::moderate ? ThermalPressure::moderate : ThermalPressure::heavy;
  if (power == SamplePower::lowPower) s.lowPowerMode = true;
}

// A panel on its rounded ground, as the window draws it.
View panel(std::vector<MachineCardModel> rows, const FloatingPanelLayout& layout,
           std::map<MachineID, FloatingPanelWarning> warnings) {
  // The machine callback does nothing, so the panel can be drawn without an app behind it.
  FloatingPanelView content{std::move(rows), layout, std::move(warnings), {}, [](const MachineID&) {}};
  return View(std::move(content))
      .background(ShapeStyle(Theme::colors(ColorScheme::dark).floatBg), RoundedRectangle(Theme::Radius::floatingPanel));
}

View stacked(ViewList panels) {
  return ScreenshotBackdrop::around(VStack(HorizontalAlignment::leading, stackSpacing, std::move(panels)));
}

RunnerState runner(RunnerKind kind, RunnerStatus status, std::optional<double> speed = std::nullopt) {
  return {kind, status, speed, {}, std::nullopt};
}

}  // namespace

const std::vector<std::vector<RunnerState>>& runnerSamples() {
  static const std::vector<std::vector<RunnerState>> samples{
      {runner(RunnerKind::ollama, RunnerStatus::idle)},
      {runner(RunnerKind::ollama, RunnerStatus::busy)},
      {runner(RunnerKind::llamaServer, RunnerStatus::processingPrompt)},
      {runner(RunnerKind::llamaServer, RunnerStatus::generating, 42.5)},
      {runner(RunnerKind::llamaServer, RunnerStatus::sleeping)},
      {runner(RunnerKind::llamaServer, RunnerStatus::locked)},
      {},
  };
  return samples;
}

// The order matters in one place: the generator must have finished before the Ollama part is made,
// because the model's expiry is counted from the last timestamp.
MetricsSnapshot sceneSample(const Scene& scene) {
  MockGenerator generator(MachineID::thisMac(), false, 7);
  MetricsSnapshot s;
  for (int second = 0; second < sampleSeconds; ++second) s = generator.next(WallTime(std::chrono::seconds(second)));
  if (scene.cpuDieF && s.temperatures) s.temperatures->cpuDieF = *scene.cpuDieF;
  if (scene.ollama == SampleOllama::off) {
    s.ollama = std::nullopt;
    s.ollamaAbsence = OllamaAbsence::off;
  } else {
    s.ollama = sampleOllama(scene.ollama, s.timestamp);
  }
  if (scene.nearGPULimit && s.gpu) {
    // 31 of 37 GiB is about 84%. The ull suffix is needed, since 31 << 30 does not fit a 32-bit
    // int.
    s.gpu->memoryUsedBytes = 31ull << 30;
    s.gpu->memoryLimitBytes = 37ull << 30;
  }
  applyPower(s, scene.power);
  // An empty list and no list differ: an empty one, as in the last row of runnerSamples(), removes
  // the sampled runners, while nullopt keeps them.
  if (scene.runners) s.runners = *scene.runners;
  return s;
}

std::vector<MachineCardModel> panelRows(const Scene& scene) {
  // One instant serves the board, the update and the cards, so no time passes between them.
  const Instant now = ContinuousClock::shared().now();
  MachineBoard board({MachineInfo::demo()}, now);
  board.apply({MachineID::thisMac(), MachineStatus::live, sceneSample(scene)}, now);
  std::vector<MachineCardModel> rows;
  for (const MachineEntry& entry : board.machines()) {
    rows.push_back(MachineCardModel::make(entry, nullptr, now, DropdownScreenshots::lastSeenFormat()));
  }
  return rows;
}

View FloatingPanelSheet::body() const { return stacked({panel(rows, layout, warnings)}); }

View WarningsSheet::body() const {
  ViewList panels;
  for (std::size_t i = 0; i < RawValues<FloatingPanelWarning>::values.size(); ++i) {
    // The cast takes the enum's values to run from 0 without gaps; a value set by hand in
    // FloatingPanelWarning would break it.
    const auto warning = static_cast<FloatingPanelWarning>(i);
    panels.push_back(panel(rows, layout, {{MachineID::thisMac(), warning}}));
  }
  return stacked(std::move(panels));
}

View RunnerStatesSheet::body() const {
  ViewList panels;
  for (const std::vector<RunnerState>& runners : runnerSamples()) {
    panels.push_back(panel(panelRows({.power = SamplePower::pluggedIn, .runners = runners}), layout, {}));
  }
  return stacked(std::move(panels));
}

}  // namespace vorbel::FloatingPanelScreenshots
