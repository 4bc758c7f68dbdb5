#pragma once
// The whole content of the speed test window: the header, the pane switch, then the history
// pane, or the list of Ollama's models with the model and mode choices and the run button
// followed by the state of the current test. What leaves the window goes through the host's
// actions.
#include <functional>
#include <optional>

#include "Platform/ViewKit/View.h"
#include "SpeedTestUI/SpeedTestWindowModel.h"

namespace vorbel {

struct SpeedTestWindowActions {
  std::function<void()> saveCard;
  std::function<void()> saveResult;
  std::function<void()> openOllama;  // none: no "Open Ollama…" button
  std::function<void()> getOllama;   // Ollama's download page; none: no "Get Ollama…" button
};

struct SpeedTestWindowView {
  static constexpr double narrowWidth = 560;
  static constexpr double wideWidth = 876;
  static constexpr double padding = 24;
  static constexpr double panelWidth = 360;
  static constexpr double paneWidth = 828;
  static constexpr double screenMargin = 80;
  static constexpr double fallbackHeightCap = 800;

  SpeedTestWindowModel* model = nullptr;
  SpeedTestWindowActions actions;
  bool forPicture = false;
  // The visible height of the screen the window opens on; none without one.
  std::optional<double> screenHeight;

  // The window grows with its content up to this height and scrolls beyond it.
  double heightCap() const { return screenHeight ? *screenHeight - screenMargin : fallbackHeightCap; }
  double contentWidth() const;

  bool operator==(const SpeedTestWindowView& other) const {
    return model == other.model && forPicture == other.forPicture && screenHeight == other.screenHeight;
  }
  View body(BodyContext& cx) const;

 private:
  View header(const EnvironmentValues& env) const;
  View paneSwitch() const;
  View modelsSection(const EnvironmentValues& env) const;
  View phaseSection(const EnvironmentValues& env) const;
  View resultArea(const SpeedTestResult& result, const EnvironmentValues& env) const;
};

// The progress of a running test: its step, the bar and the finished runs' lines.
View speedTestProgressDisplay(const SpeedTestRunning& running, const EnvironmentValues& env);

}  // namespace vorbel
