#pragma once
// The state behind the speed test window: the installed models and the chosen one, the mode,
// the phase of the current test, the kept results with the user's selection of one or two, the
// card's look and the messages that follow a save or a history operation. Runs go through a
// service on a task of their own; their progress and outcome come back to the main thread in
// order, each tagged with the generation it started in, and work of an older generation is
// dropped. Main thread only, except the service work.
#include <filesystem>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Base/MainExecutor.h"
#include "Platform/Base/Observable.h"
#include "Platform/Base/Task.h"
#include "SpeedTestEngine/SpeedTestFile.h"
#include "SpeedTestUI/SpeedTestCardLook.h"
#include "SpeedTestUI/SpeedTestHistory.h"
#include "SpeedTestUI/SpeedTestRunning.h"
#include "SpeedTestUI/SpeedTestService.h"
#include "SpeedTestUI/SpeedTestTraceCharts.h"
#include "ZidedezUzar/Snapshot/OllamaAbsence.h"
#include "ZidedezUzar/Snapshot/TemperatureUnit.h"

namespace vorbel {

struct MetricsSnapshot;

class SpeedTestWindowModel final : public Observable {
 public:
  enum class Tab { test, history };

  struct Phase {
    enum class Kind { running, finished, error, idle, stopped };
    Kind kind = Kind::idle;
    std::optional<SpeedTestRunning> running;
    std::optional<SpeedTestResult> result;
    std::string message;

    static Phase idle() { return {}; }
    static Phase stopped() { return {Kind::stopped}; }
    static Phase runningWith(SpeedTestRunning progress) { return {Kind::running, std::move(progress)}; }
    static Phase finished(SpeedTestResult result) { return {Kind::finished, std::nullopt, std::move(result)}; }
    static Phase error(std::string message) { return {Kind::error, std::nullopt, std::nullopt, std::move(message)}; }
    bool operator==(const Phase&) const = default;
  };

  struct HistoryView {
    enum class Kind { none, one, compare };
    Kind kind = Kind::none;
    std::optional<SpeedTestHistoryEntry> first;
    std::optional<SpeedTestHistoryEntry> second;
    bool operator==(const HistoryView&) const = default;
  };

  // What the app's own poller of Ollama saw in this machine's last sample: Ollama answered, or
  // why not; neither before a sample told.
  struct OllamaSeen {
    bool answered = false;
    std::optional<OllamaAbsence> absence;
    bool operator==(const OllamaSeen&) const = default;
    static OllamaSeen of(const MetricsSnapshot* snapshot);
  };

  using WriteResult =
      std::function<Expected<void, SpeedTestFile::WriteError>(const SpeedTestResult&, const std::filesystem::path&)>;

  struct Setup {
    SpeedTestService live;
    SpeedTestService demo;
    bool isDemo = false;
    std::optional<SpeedTestHistory> historyStore;
    WriteResult writeResult;
    MainExecutor* main = nullptr;
    std::string timeZoneId = "UTC";  // for the date in offered file names
  };

  explicit SpeedTestWindowModel(Setup setup);
  ~SpeedTestWindowModel();

  Observed<SpeedTestModels> models{registrar(), SpeedTestModels{}};
  Observed<std::optional<std::string>> selectedModel{registrar()};
  Observed<Phase> phase{registrar()};
  Observed<SpeedTestCardLook> cardLook{registrar(), SpeedTestCardLook::dark};
  Observed<std::optional<std::string>> saveMessage{registrar()};
  Observed<SpeedTestMode> mode{registrar(), SpeedTestMode::quick};
  Observed<Tab> tab{registrar(), Tab::test};
  Observed<std::vector<SpeedTestHistoryEntry>> history{registrar()};
  Observed<std::vector<std::string>> historySelection{registrar()};
  Observed<std::optional<std::string>> historyMessage{registrar()};

  bool isDemo() const { return setup_.isDemo; }
  bool isRunning() const { return phase.get().kind == Phase::Kind::running; }
  std::optional<SpeedTestResult> finishedResult() const { return phase.get().result; }
  bool canRun() const;
  std::string_view modeNote() const;
  HistoryView historyView() const;
  std::string suggestedFileName(std::string_view extension) const;
  // The trace charts of the finished result; none otherwise.
  std::optional<SpeedTestTraceCharts> traceCharts(TemperatureUnit unit) const;
  // The PNG of the finished result's card in the current look; none otherwise.
  std::optional<std::string> cardImageData(TemperatureUnit unit) const;

  // Starts a run when one can start; the run's task, or none.
  std::shared_ptr<Task> run();
  void stop();
  void setMode(SpeedTestMode newMode);
  // Asks the service in use for its models on a task; the answer arrives on the main thread.
  void loadModels();
  // The app polls Ollama all the time: when what it sees changes (Ollama started, stopped or was
  // installed) while the window shows, the model list is asked for again, so the window never
  // keeps saying Ollama is missing once it is there. The first sight is only remembered.
  void pollerSaw(const OllamaSeen& seen, bool windowShown);
  void reloadHistory();
  void select(const std::string& id);
  void toggleCompare(const std::string& id);
  void remove(const std::string& id);
  bool saveResult(const std::filesystem::path& path);
  void noteCardSaved(bool written);

  // The demo's runs: the sample runs and those made since; none outside the demo.
  const std::vector<SpeedTestHistoryEntry>& demoHistory() const;

 private:
  using Outcome = Expected<SpeedTestResult, SpeedTestFailure>;

  const SpeedTestService& service() const { return setup_.isDemo ? setup_.demo : setup_.live; }
  // Runs `work` on a task of its own; `then` gets its answer on the main thread, unless the
  // model is gone by then.
  template <class Work, class Then>
  std::shared_ptr<Task> spawn(Work work, Then then);
  void reap(const Task* task);
  void finish(const Outcome& outcome, std::int64_t generation);
  void keep(const SpeedTestResult& result);

  // The demo's runs, made when the demo first needs them: a live window never shows them.
  std::vector<SpeedTestHistoryEntry>& demoRuns();

  Setup setup_;
  std::optional<std::vector<SpeedTestHistoryEntry>> demoHistory_;
  std::shared_ptr<Task> runTask_;
  std::list<std::shared_ptr<Task>> tasks_;  // every task still to be joined
  std::int64_t generation_ = 0;
  std::optional<OllamaSeen> pollerSaw_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace vorbel
