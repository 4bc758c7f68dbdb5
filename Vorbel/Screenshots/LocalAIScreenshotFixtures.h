#pragma once
// Made-up local-AI data for the settings pictures: boards that put this machine's sample into
// one local-AI state each, and fixed Ollama details that never ask a server. Every call makes
// fresh values.
#include "MonitorModel/Settings/OllamaDetailsSource.h"
#include "ZidedezUzar/Board/MachineBoard.h"
#include "ZidedezUzar/Snapshot/OllamaAbsence.h"

namespace vorbel::LocalAIScreenshotFixtures {

enum class Scenario {
  notInstalled,
  commandOnly,
  nothingLoaded,
  oneModel,
  models,
  partOnCPU,
  wontFit,
  pressureWarm,
  heldNothingListed,
  runners,
};

// The GPU working set every local-AI board gives this machine: 36 GiB.
inline constexpr std::uint64_t gpuWorkingSetBytes = 38'654'705'664;
// The home folder the pictures' paths are shown under.
inline constexpr std::string_view home = "/home/you";

// The menu-bar sample board with this machine's sample in the scenario's state.
MachineBoard localAIBoard(Scenario scenario);
// The same with no Ollama part and the given absence (the app not running, or not watched).
MachineBoard absentOllamaBoard(OllamaAbsence absence);
// The time of the sample boards' sample.
WallTime sampleBoardTime();

// Version 0.12.6, the standard port, the standard settings reading, nothing installed.
OllamaDetailsReading standardDetails();
OllamaDetailsReading versionOnlyDetails();
OllamaDetailsReading unreadableSettingsDetails();
// Five installed models, two with their cache shapes read.
OllamaDetailsReading installedDetails();
// The last four of them, leaving "model-1" to the one loaded model.
OllamaDetailsReading installedLoadedDetails();

// Details that answer with a fixed reading and never ask a server.
class FixedOllamaDetails final : public OllamaDetailsSource {
 public:
  explicit FixedOllamaDetails(OllamaDetailsReading reading) : reading_(std::move(reading)) {}
  OllamaDetailsReading reading() const override { return reading_; }
  void askSettings() override {}
  void askInstalled() override {}
  void setWantsInstalled(bool) override {}

 private:
  OllamaDetailsReading reading_;
};

}  // namespace vorbel::LocalAIScreenshotFixtures
