/*
 * Carries a speed test from the button press to the kept result and keeps the window's observed
 * values in step with it. Listing models and running a test both go through spawn, which works on
 * a task and posts the answer back to the main thread. There generation_ decides whether the
 * answer still counts: run and stop raise it, and progress, outcomes and model lists that carry an
 * older number are dropped. A finished result goes on to keep, which puts it in the demo's list,
 * the history store or the shown history alone.
 */
#include "SpeedTestUI/SpeedTestWindowModel.h"

#include <algorithm>

#include "Platform/Base/DateText.h"
#include "Platform/Base/Uuid.h"
#include "SpeedTestUI/SpeedTestCard.h"
#include "SpeedTestUI/SpeedTestSample.h"
#include "SpeedTestUI/SpeedTestWords.h"
#include "ZidedezUzar/Snapshot/MetricsSnapshot.h"

namespace vorbel {

SpeedTestWindowModel::SpeedTestWindowModel(Setup setup)
    : setup_(std::move(setup)) {}

// Reads without filling demoHistory_, so a const caller sees the samples before anything has
// changed them. The empty list is static because a reference to it is returned.
const std::vector<SpeedTestHistoryEntry>& SpeedTestWindowModel::demoHistory() const {
  static const std::vector<SpeedTestHistoryEntry> none;
  if (demoHistory_) return *demoHistory_;
  return setup_.isDemo ? SpeedTestSample::history() : none;
}

// Takes the copy at the first call and hands out the same vector from then on, so inserts and
// erases made through it last as long as the model.
std::vector<SpeedTestHistoryEntry>& SpeedTestWindowModel::demoRuns() {
  if (!demoHistory_) demoHistory_ = demoHistory();
  return *demoHistory_;
}

// Dropping alive_ first turns answers already posted to the main thread into no-ops. The cancel
// loop covers the whole list before the first join, so several tasks wind down side by side rather
// than one after another.
SpeedTestWindowModel::~SpeedTestWindowModel() {
  alive_.reset();
  for (const auto& task : tasks_) task->cancel();
  tasks_.clear();  // joins each
}

template <class Work, class Then>
std::shared_ptr<Task> SpeedTestWindowModel::spawn(Work work, Then then) {
  // The task is made empty first so that its address exists before its own closure is built. The
  // closure takes that raw address as a key, since a shared pointer in it would make the task hold
  // itself.
  auto task = std::make_shared<Task>();
  const Task* key = task.get();
  MainExecutor* main = setup_.main;
  std::weak_ptr<int> alive = alive_;
  *task = Task([this, work = std::move(work), then = std::move(then), main, alive, key](std::stop_token stop) mutable {
    auto answer = work(stop);
    main->post([this, alive, key, then = std::move(then), answer = std::move(answer)]() mutable {
      // Comes before any use of this. The check and the destructor both belong to the main thread,
      // so the model cannot go away between this line and the end of the block.
      if (alive.expired()) return;
      // Let go before the answer is handled, because handling it may spawn another task: finish
      // can call loadModels.
      reap(key);
      then(std::move(answer));
    });
  });
  // The work may already be done here, but its answer waits for the main thread, which is still in
  // this call, so reap will find the entry.
  tasks_.push_back(task);
  return task;
}

// Compares addresses and never follows the pointer.
void SpeedTestWindowModel::reap(const Task* task) {
  tasks_.remove_if([task](const std::shared_ptr<Task>& held) { return held.get() == task; });
}

// A chosen name is not enough: it must be in the list as it stands now. While models are being
// asked for again the kind is not installed, so no run can start then.
bool SpeedTestWindowModel::canRun() const {
  if (isRunning()) return false;
  const SpeedTestModels& list = models.get();
  const auto& chosen = selectedModel.get();
  return list.kind == SpeedTestModels::Kind::installed && chosen &&
         std::find(list.names.begin(), list.names.end(), *chosen) != list.names.end();
}

std::string_view SpeedTestWindowModel::modeNote() const { return SpeedTestWords::modeNote(mode.get()); }

std::shared_ptr<Task> SpeedTestWindowModel::run() {
  if (!canRun()) return nullptr;
  // Example: a run with number 1 is stopped, which makes it 2, and the next run gets 3. A late
  // event of the first still carries 1 and is dropped.
  const std::int64_t generation = ++generation_;
  saveMessage = std::nullopt;
  const std::string model = *selectedModel.get();
  const SpeedTestMode runMode = mode.get();
  phase = Phase::runningWith(SpeedTestRunning(model, runMode));
  MainExecutor* main = setup_.main;
  std::weak_ptr<int> alive = alive_;
  // Each event is posted as it comes, so all of them are applied, in order, before the outcome.
  SpeedTest::Progress progress = [this, main, alive, generation](const SpeedTestProgress& event) {
    main->post([this, alive, generation, event] {
      // The generation check drops events of a stopped or earlier run. The running check also
      // guards the dereference below, since the running value is there in that phase alone.
      if (alive.expired() || generation_ != generation || !isRunning()) return;
      Phase next = phase.get();
      next.running->apply(event);
      phase = std::move(next);
    });
  };
  // The service's function, the model name and the mode are copied into the task, so the worker
  // reads nothing from this object while the window goes on changing it.
  runTask_ = spawn(
      [run = service().run, model, runMode, progress](std::stop_token stop) { return run(model, runMode, progress, stop); },
      [this, generation](Outcome outcome) { finish(outcome, generation); });
  return runTask_;
}

void SpeedTestWindowModel::finish(const Outcome& outcome, std::int64_t generation) {
  // After a stop, phase and runTask_ may already belong to a newer run, so an old outcome must not
  // touch them.
  if (generation_ != generation) return;
  runTask_.reset();
  if (outcome) {
    phase = Phase::finished(*outcome);
    keep(*outcome);
    return;
  }
  if (std::holds_alternative<CancellationError>(outcome.error())) {
    phase = Phase::stopped();
    return;
  }
  const SpeedTestError& error = std::get<SpeedTestError>(outcome.error());
  // A cancel can also come back as a server error. It is shown as stopped, like a plain
  // cancellation, not as a failure.
  const bool cancelled = error.kind == SpeedTestError::Kind::server && error.server &&
                         error.server->kind == OllamaServerError::Kind::cancelled;
  // Set before the reload below, since loadModels returns at once while the phase is running.
  phase = cancelled ? Phase::stopped() : Phase::error(error.message());
  // The picked model was removed from Ollama while the window stayed open: list the models
  // again so the picker stops offering it.
  if (error.kind == SpeedTestError::Kind::modelNotInstalled) loadModels();
}

// Shows the stop at once and does not wait for the task. With the generation raised, a result that
// still arrives is neither shown nor kept.
void SpeedTestWindowModel::stop() {
  if (!isRunning()) return;
  ++generation_;
  if (runTask_) runTask_->cancel();
  runTask_.reset();  // still joined once its outcome arrives
  phase = Phase::stopped();
}

void SpeedTestWindowModel::keep(const SpeedTestResult& result) {
  std::vector<SpeedTestHistoryEntry> kept = history.get();
  if (setup_.isDemo) {
    SpeedTestHistoryEntry entry{"speed-test-demo-" + Uuid::random().uuidString() + ".json", result};
    demoRuns().insert(demoRuns().begin(), entry);
    kept.insert(kept.begin(), entry);
  } else if (!setup_.historyStore) {
    kept.insert(kept.begin(), {"speed-test-" + Uuid::random().uuidString() + ".json", result});
  } else {
    // When the save fails the shown history stays as it was, and the result itself remains in the
    // finished phase.
    if (!setup_.historyStore->save(result)) {
      historyMessage = std::string(SpeedTestWords::keepFailed);
      return;
    }
    // Listed again: a result older than every kept one is pruned at once and must not show.
    kept = setup_.historyStore->list();
  }
  history = std::move(kept);
  historyMessage = std::nullopt;
}

void SpeedTestWindowModel::setMode(SpeedTestMode newMode) {
  if (!isRunning()) mode = newMode;
}

// Compares the generation but does not raise it, so two loads under way at once are both applied,
// in the order their answers arrive.
void SpeedTestWindowModel::loadModels() {
  if (isRunning()) return;
  const std::int64_t generation = generation_;
  models = SpeedTestModels{};
  spawn([list = service().listModels](std::stop_token stop) { return list(stop); },
        [this, generation](SpeedTestModels answer) {
          if (generation_ != generation) return;
          const auto chosen = selectedModel.get();
          if (answer.kind == SpeedTestModels::Kind::installed) {
            const auto& names = answer.names;
            const bool stillThere = chosen && std::find(names.begin(), names.end(), *chosen) != names.end();
            // Keeps the choice while it is still listed, else takes the first name. With "b"
            // chosen, a list of "a" and "c" selects "a", and an empty list selects nothing.
            selectedModel = stillThere ? chosen : (names.empty() ? std::nullopt : std::optional(names.front()));
          } else {
            selectedModel = std::nullopt;
          }
          models = std::move(answer);
        });
}

SpeedTestWindowModel::OllamaSeen SpeedTestWindowModel::OllamaSeen::of(const MetricsSnapshot* snapshot) {
  if (!snapshot) return {};
  return {snapshot->ollama.has_value(), snapshot->ollamaAbsence};
}

void SpeedTestWindowModel::pollerSaw(const OllamaSeen& seen, bool windowShown) {
  const bool changed = pollerSaw_ && *pollerSaw_ != seen;
  // Remembered with the window hidden too, so a change seen then does not cause a reload once the
  // window shows.
  pollerSaw_ = seen;
  // The demo's models do not come from Ollama.
  if (changed && windowShown && !setup_.isDemo) loadModels();
}

// Without a store and outside the demo the list is left alone, as it exists nowhere else. Selected
// ids that no longer have an entry are dropped.
void SpeedTestWindowModel::reloadHistory() {
  if (setup_.isDemo) {
    history = demoRuns();
  } else if (setup_.historyStore) {
    history = setup_.historyStore->list();
  }
  std::vector<std::string> selection = historySelection.get();
  const auto& entries = history.get();
  std::erase_if(selection, [&](const std::string& id) {
    return std::none_of(entries.begin(), entries.end(), [&](const SpeedTestHistoryEntry& e) { return e.id == id; });
  });
  historySelection = std::move(selection);
}

void SpeedTestWindowModel::select(const std::string& id) { historySelection = std::vector<std::string>{id}; }

// Keeps one or two ids, in the order picked. With a and b selected, toggling c gives b and c, and
// toggling a leaves b. Toggling the last one left changes nothing.
void SpeedTestWindowModel::toggleCompare(const std::string& id) {
  std::vector<std::string> selection = historySelection.get();
  if (std::find(selection.begin(), selection.end(), id) != selection.end()) {
    if (selection.size() < 2) return;
    std::erase(selection, id);
  } else {
    selection.push_back(id);
    if (selection.size() >= 3) selection.erase(selection.begin());
  }
  historySelection = std::move(selection);
}

SpeedTestWindowModel::HistoryView SpeedTestWindowModel::historyView() const {
  std::vector<SpeedTestHistoryEntry> picked;
  const auto& entries = history.get();
  for (const std::string& id : historySelection.get()) {
    const auto entry = std::find_if(entries.begin(), entries.end(), [&](const SpeedTestHistoryEntry& e) { return e.id == id; });
    if (entry != entries.end()) picked.push_back(*entry);
  }
  if (picked.size() == 1) return {HistoryView::Kind::one, picked[0]};
  if (picked.size() == 2) return {HistoryView::Kind::compare, picked[0], picked[1]};
  return {};
}

// The store's remove answers true for a failure, the reverse of its save. The entry and the
// selection then stay as they are.
void SpeedTestWindowModel::remove(const std::string& id) {
  if (setup_.isDemo) {
    std::erase_if(demoRuns(), [&](const SpeedTestHistoryEntry& e) { return e.id == id; });
  } else if (setup_.historyStore && setup_.historyStore->remove(id)) {
    historyMessage = std::string(SpeedTestWords::deleteFailed);
    return;
  }
  std::vector<SpeedTestHistoryEntry> kept = history.get();
  std::erase_if(kept, [&](const SpeedTestHistoryEntry& e) { return e.id == id; });
  history = std::move(kept);
  std::vector<std::string> selection = historySelection.get();
  std::erase(selection, id);
  historySelection = std::move(selection);
  historyMessage = std::nullopt;
}

bool SpeedTestWindowModel::saveResult(const std::filesystem::path& path) {
  const auto result = finishedResult();
  if (!result) return false;
  const auto written = setup_.writeResult(*result, path);
  if (written) {
    saveMessage = std::string(SpeedTestWords::savedResult);
    return true;
  }
  saveMessage = std::string(written.error().fileExists() ? SpeedTestWords::fileExists : SpeedTestWords::saveFailed);
  return false;
}

void SpeedTestWindowModel::noteCardSaved(bool written) {
  saveMessage = std::string(written ? SpeedTestWords::savedCard : SpeedTestWords::saveFailed);
}

std::string SpeedTestWindowModel::suggestedFileName(std::string_view extension) const {
  const auto result = finishedResult();
  if (!result) return "Vorbel speed test." + std::string(extension);
  // Slashes and colons do not belong in a file name, so "team/model:7b" is offered as
  // "team-model-7b".
  std::string model = result->identity.model;
  std::replace(model.begin(), model.end(), '/', '-');
  std::replace(model.begin(), model.end(), ':', '-');
  const auto start = std::chrono::system_clock::time_point(result->startTime.time_since_epoch());
  // The fixed POSIX locale keeps the digits and the calendar the same whatever the user's region.
  // The time zone decides which day a run near midnight gets.
  const std::string day = formatDateWithPattern(start, "yyyy-MM-dd", "en_US_POSIX", setup_.timeZoneId);
  return "Vorbel speed test " + model + " " + day + "." + std::string(extension);
}

std::optional<SpeedTestTraceCharts> SpeedTestWindowModel::traceCharts(TemperatureUnit unit) const {
  const auto result = finishedResult();
  if (!result) return std::nullopt;
  return SpeedTestTraceCharts(*result, unit);
}

std::optional<std::string> SpeedTestWindowModel::cardImageData(TemperatureUnit unit) const {
  const auto result = finishedResult();
  if (!result) return std::nullopt;
  return SpeedTestCardRenderer::pngData(*result, cardLook.get(), unit);
}

}  // namespace vorbel
