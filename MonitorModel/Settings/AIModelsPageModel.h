#pragma once
// What the AI models settings page draws: the Ollama runner block, the loaded models by
// runner, the installed models that would fit, Ollama's startup settings, the port checked,
// the GPU limit and a worked example of the fit rule. Built anew on every draw; no input or
// output.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "MonitorModel/Settings/FitCheck.h"
#include "MonitorModel/Settings/LoadedModelRows.h"
#include "MonitorModel/Settings/OllamaSettingRow.h"
#include "ZidedezUzar/LocalAI/RunnerMemory.h"
#include "ZidedezUzar/Snapshot/OllamaAbsence.h"

namespace vorbel {

struct AIModelsPageModel {
  using Verdict = ModelVerdict;
  using ModelGroup = LoadedModelGroupRows;
  using ModelRow = LoadedModelRow;

  enum class RunnerState { off, notInstalled, notRunning, notOllama, running };
  static std::string_view word(RunnerState state);
  static std::string_view symbolName(RunnerState state);

  struct RunStep {
    std::string lead, command, trail;
    bool copyable = false;
    bool operator==(const RunStep&) const = default;
  };
  struct LinkStep {
    std::string title, url;
    bool operator==(const LinkStep&) const = default;
  };
  using NextStep = std::variant<RunStep, LinkStep>;

  struct Usage {
    std::vector<double> segments;  // one per loaded model, together at most 1
    std::string used;
    std::optional<std::string> limit;
    bool operator==(const Usage&) const = default;
  };
  struct Pressure {
    std::optional<MemoryPressureLevel> level;
    std::string word;
    std::string free;
    bool operator==(const Pressure&) const = default;
  };
  struct Runner {
    std::string name;
    RunnerState state = RunnerState::off;
    std::string detail, summary;
    std::optional<std::string> body;
    std::optional<NextStep> step;
    bool canOpen = false;  // the page offers to open the runner's application
    std::optional<Usage> usage;
    std::optional<Pressure> pressure;
    std::optional<std::string> warning;
    bool operator==(const Runner&) const = default;
  };
  enum class Connection { connected, notRunning };
  struct InstalledRow {
    int id = 0;
    std::string name;
    StatText size;
    std::string note;
    std::optional<Verdict> verdict;
    std::string sizeLine;
    bool operator==(const InstalledRow&) const = default;
  };
  struct FitExampleRow {
    int id = 0;
    std::string name, size;
    std::optional<Verdict> verdict;
    std::string noVerdictWords;
    bool operator==(const FitExampleRow&) const = default;
  };
  struct FitExample {
    std::string lead;
    std::vector<FitExampleRow> rows;
    bool operator==(const FitExample&) const = default;
  };

  // Everything the page reads, as of the latest sample of this machine.
  struct Inputs {
    std::optional<OllamaStats> ollama;  // absent when Ollama did not answer
    std::vector<LoadedModelGroup> others;
    std::optional<OllamaAbsence> absence;
    std::optional<MemoryStats> memory;
    std::optional<std::uint64_t> gpuWorkingSetBytes;
    WallTime now;
    std::optional<OllamaLastSeen> lastSeen;
    bool watching = true;
    std::optional<std::string> version;
    std::optional<OllamaStats> installed;
    std::optional<OllamaSettingsReading> ollamaSettings;
    std::map<std::string, KVCacheShape> installedCaches;
    std::int64_t port = defaultPort;
    std::optional<std::string> portNote;
    FitRule fitRule;
    std::optional<RunnerMemory> ollamaMemory;
    std::string home;
    std::string timeZoneId;
    std::string localeId = "en_US";
    OllamaServiceScope serviceScope = OllamaServiceScope::system;
  };

  static constexpr std::int64_t defaultPort = 11434;
  static constexpr std::string_view checksEvery = "Vorbel checks every 5 seconds.";
  static constexpr std::string_view fixedRules =
      "Always: bigger than the GPU limit is Won't fit, and part on the CPU is Tight.";
  static constexpr std::string_view ruleIdleNote = "Loaded models are judged here once Ollama is running.";
  static constexpr std::string_view runPlaceholder = "ollama run <name>";
  static constexpr std::string_view pullPlaceholder = "ollama pull <name>";
  static constexpr std::string_view installedNote = "Installed, not loaded";
  static constexpr std::string_view installedTitle = installedNote;
  static constexpr std::string_view installedSubtitle = "Whether each would fit if you loaded it now.";
  static constexpr std::string_view noMemoryData = "No memory data";
  static constexpr std::string_view ollamaURL = "https://ollama.com";
  // Ollama not installed, as the page tells it; the speed test window tells it in the same words.
  static constexpr std::string_view notInstalledSummary = "Ollama is not installed";
  static constexpr std::string_view notInstalledDetail = "Not found on this computer";
  static constexpr std::string_view getOllamaTitle = "Get Ollama\u2026";

  std::vector<Runner> runners;  // always the Ollama block
  std::vector<ModelGroup> groups;
  bool showsModels = false;
  bool noneLoaded = false;
  std::string modelsTitle, modelsSubtitle;
  bool showsInstalled = false;
  std::vector<InstalledRow> installed;
  std::optional<std::string> installedAssumption;
  std::vector<OllamaSettingRow> ollamaSettings;
  std::optional<std::string> ollamaSettingsCount;
  std::optional<std::string> scaleNote;
  std::string portLine;
  std::optional<std::string> portNote;
  std::optional<Connection> connection;
  std::optional<std::string> gpuLimit;
  // A command raising the GPU limit; the Linux drivers offer none, so it stays absent.
  std::optional<std::string> gpuLimitCommand;
  std::optional<FitExample> fitExample;
  std::string warnShareSubtitle;

  explicit AIModelsPageModel(const Inputs& in);

  std::vector<ModelRow> models() const;

  bool operator==(const AIModelsPageModel&) const = default;
};

}  // namespace vorbel
