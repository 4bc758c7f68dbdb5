/*
 * Drives the speed test window's model through loading, running, stopping, history and saving,
 * with a scripted service in place of a real one. The service works away from the test's thread
 * and its events and outcomes come back as work queued on a ManualExecutor, which the test runs
 * piece by piece. A test therefore sets up the script, calls make(), loads the models, starts a
 * run and then pumps the queue until the state it waits for is reached. Nothing queued takes
 * effect before it is pumped, which lets the tests look at the states in between.
 */
#include "SpeedTestUI/SpeedTestWindowModel.h"

#include <gtest/gtest.h>

#include <condition_variable>

#include "SpeedTestUI/SpeedTestSample.h"
#include "SpeedTestUI/SpeedTestWords.h"
#include "Support/FixtureTree.h"

namespace vorbel {
namespace {

using Kind = SpeedTestWindowModel::Phase::Kind;
using Outcome = Expected<SpeedTestResult, SpeedTestFailure>;

// A service the test scripts: fixed models, and a run that sends its events and answers its
// outcome, or holds until it is stopped.
struct ScriptedService {
  SpeedTestModels models = SpeedTestModels::installed({"a:1b", "b:2b"});
  std::vector<SpeedTestProgress> events;
  Outcome outcome = SpeedTestSample::clean();
  bool holdUntilStopped = false;

  // Both functions read the script through `this` when they are called, so a test can change the
  // models or the outcome after the window model is built. The script must outlive the service
  // made from it.
  SpeedTestService service() {
    return {[this](std::stop_token) { return models; },
            [this](const std::string&, SpeedTestMode, const SpeedTest::Progress& progress, std::stop_token stop) {
              for (const auto& event : events) progress(event);
              if (holdUntilStopped) {
                std::mutex mutex;
                std::condition_variable_any never;
                std::unique_lock lock(mutex);
                // The predicate is false for good, so only a stop request ends this wait. The
                // mutex guards nothing; the wait just needs a lock.
                never.wait(lock, stop, [] { return false; });
                progress(SpeedTestProgress::warmingUp());  // late: must be dropped
              }
              return outcome;
            }};
  }
};

// Member order matters: the model holds pointers into `main` and `live`, and being declared after
// them it is destroyed before them.
struct ModelHarness {
  ManualExecutor main;
  ScriptedService live;
  std::optional<SpeedTestHistory> store;
  std::unique_ptr<SpeedTestWindowModel> model;
  std::vector<std::pair<std::filesystem::path, SpeedTestResult>> written;

  // Copies `store` into the setup, so a test that wants a history folder must set it before this
  // call.
  void make(bool demo = false) {
    SpeedTestWindowModel::Setup setup;
    setup.live = live.service();
    // The demo's pauses return at once, so a demo run takes no real time; the answer turns false
    // once a stop is requested.
    setup.demo = SpeedTestService::demo([](Duration, std::stop_token stop) { return !stop.stop_requested(); });
    setup.isDemo = demo;
    setup.historyStore = store;
    // Writes a real file, so the save test meets the file system's own refusals.
    setup.writeResult = [this](const SpeedTestResult& result, const std::filesystem::path& path) {
      return SpeedTestFile::write(result, path);
    };
    setup.main = &main;
    model = std::make_unique<SpeedTestWindowModel>(std::move(setup));
  }
  // Runs posted work until `done` holds.
  void until(const std::function<bool()>& done) {
    // The condition is checked again after each single piece of work, so a test can watch every
    // step between two states. If no work arrives, the assertion fails the test but leaves just
    // this helper; the caller carries on with its next line.
    while (!done()) {
      ASSERT_TRUE(main.waitForWork());
      main.runOne();
    }
  }
  // Also works for a second load, as long as loadModels() marks the list as loading before it
  // returns. Otherwise the old list would end the wait at once.
  void loaded() {
    model->loadModels();
    until([&] { return model->models.get().kind != SpeedTestModels::Kind::loading; });
  }
  void finished() {
    until([&] { return !model->isRunning(); });
  }
};

TEST(SpeedTestWindowModelTests, AppliesEveryEventInOrderBeforeTheOutcome) {
  ModelHarness h;
  const SpeedTestResult& sample = SpeedTestSample::clean();
  // Three events, one for each measured run, sent before the outcome.
  for (int i = 0; i < 3; ++i) h.live.events.push_back(SpeedTestProgress::measuredRun(i + 1, 3, sample.runs[static_cast<std::size_t>(i)]));
  h.make();
  h.loaded();
  EXPECT_EQ(h.model->selectedModel.get(), "a:1b");
  // Put there so that the check after run() shows a new run clearing the old message.
  h.model->saveMessage = std::string("Saved the result.");
  ASSERT_TRUE(h.model->run());
  EXPECT_FALSE(h.model->saveMessage.get());
  EXPECT_FALSE(h.model->run()) << "one run at a time";
  std::size_t linesSeen = 0;
  // The count is taken after each piece of work while the run is still going. Had the outcome
  // overtaken an event, the last count seen would be below 3.
  h.until([&] {
    if (h.model->isRunning()) linesSeen = h.model->phase.get().running->finishedRuns.size();
    return !h.model->isRunning();
  });
  EXPECT_EQ(linesSeen, 3u);
  EXPECT_EQ(h.model->phase.get(), SpeedTestWindowModel::Phase::finished(sample));
  ASSERT_EQ(h.model->history.get().size(), 1u) << "kept in memory without a folder";
  EXPECT_TRUE(h.model->history.get()[0].id.starts_with("speed-test-"));
}

// A cancellation can arrive in two forms, directly or wrapped in a server error, and both must
// read as stopped and not as an error.
TEST(SpeedTestWindowModelTests, OutcomesBecomePhases) {
  struct Case {
    const char* name;
    Outcome outcome;
    SpeedTestWindowModel::Phase phase;
  };
  const std::vector<Case> cases{
      {"cancelled", unexpected(SpeedTestFailure(CancellationError{})), SpeedTestWindowModel::Phase::stopped()},
      {"exchange cancelled",
       unexpected(SpeedTestFailure(SpeedTestError::serverFailed(OllamaServerError::of(OllamaServerError::Kind::cancelled)))),
       SpeedTestWindowModel::Phase::stopped()},
      {"engine error", unexpected(SpeedTestFailure(SpeedTestError::of(SpeedTestError::Kind::modelChanged))),
       SpeedTestWindowModel::Phase::error("The loaded model is not the installed one.")},
  };
  for (const Case& c : cases) {
    // A new harness for each case, so no phase or history carries over.
    ModelHarness h;
    h.live.outcome = c.outcome;
    h.make();
    h.loaded();
    h.model->run();
    h.finished();
    EXPECT_EQ(h.model->phase.get(), c.phase) << c.name;
  }
}

TEST(SpeedTestWindowModelTests, StoppingDropsTheRunsLateWork) {
  ModelHarness h;
  h.live.holdUntilStopped = true;
  h.make();
  h.loaded();
  h.model->stop();
  EXPECT_EQ(h.model->phase.get().kind, Kind::idle) << "stop while idle does nothing";
  const auto task = h.model->run();
  ASSERT_TRUE(task);
  h.model->stop();
  // Stopping shows at once, before any queued work has been run.
  EXPECT_EQ(h.model->phase.get().kind, Kind::stopped);
  task->wait();  // the run has ended: its late event and outcome are queued
  // Empties the queue. If the late warm-up event or the outcome were still applied, the phase
  // would go back to running or on to finished.
  while (h.main.runOne()) {
  }
  EXPECT_EQ(h.model->phase.get().kind, Kind::stopped);
}

TEST(SpeedTestWindowModelTests, WhatCanRunAndTheModelList) {
  ModelHarness h;
  h.make();
  EXPECT_FALSE(h.model->canRun()) << "while loading";
  h.loaded();
  EXPECT_TRUE(h.model->canRun());
  // Moves the choice off the first model, so that keeping it differs from picking the default
  // again.
  h.model->selectedModel = std::string("b:2b");
  h.loaded();
  EXPECT_EQ(h.model->selectedModel.get(), "b:2b") << "kept while still installed";
  // A name that is not in the loaded list blocks the run, even though something is selected.
  h.model->selectedModel = std::string("gone");
  EXPECT_FALSE(h.model->canRun());
  h.live.models = SpeedTestModels::installed({});
  h.loaded();
  // With nothing installed there is no model to fall back to, so the selection is cleared.
  EXPECT_FALSE(h.model->selectedModel.get());
  h.live.models = {SpeedTestModels::Kind::noOllama};
  h.loaded();
  EXPECT_FALSE(h.model->canRun());

  h.model->setMode(SpeedTestMode::sustained);
  EXPECT_EQ(h.model->modeNote(), SpeedTestWords::sustainedNote);
}

// A model removed from Ollama while the window stayed open: the run says so, and the list is
// asked for again, so the picker no longer offers it and the next installed model is picked.
TEST(SpeedTestWindowModelTests, ARunThatFindsItsModelGoneListsTheModelsAgain) {
  ModelHarness h;
  h.live.outcome = unexpected(SpeedTestFailure(SpeedTestError::of(SpeedTestError::Kind::modelNotInstalled)));
  h.make();
  h.loaded();
  ASSERT_EQ(h.model->selectedModel.get(), "a:1b");
  // Changed between the load and the run: the window still offers a:1b while the service now lists
  // just b:2b.
  h.live.models = SpeedTestModels::installed({"b:2b"});
  h.model->run();
  h.finished();
  EXPECT_EQ(h.model->phase.get(), SpeedTestWindowModel::Phase::error(SpeedTestError::of(SpeedTestError::Kind::modelNotInstalled).message()));
  // finished() returns as soon as the run is over, when the new list may still be on its way, so
  // this waits for it separately.
  h.until([&] { return h.model->models.get().kind != SpeedTestModels::Kind::loading; });
  EXPECT_EQ(h.model->models.get(), SpeedTestModels::installed({"b:2b"}));
  EXPECT_EQ(h.model->selectedModel.get(), "b:2b");
  EXPECT_TRUE(h.model->canRun());
}

// The app polls Ollama all along: an Ollama started after the window opened shows in the
// window without Try Again, and only a change of what the poller sees asks for the list again.
TEST(SpeedTestWindowModelTests, TheModelListFollowsWhatTheAppsPollerSees) {
  using Seen = SpeedTestWindowModel::OllamaSeen;
  const Seen notInstalled{false, OllamaAbsence::notInstalled};
  const Seen answered{true, std::nullopt};
  ModelHarness h;
  h.live.models = {SpeedTestModels::Kind::notInstalled};
  h.make();
  // The second argument says whether the window is showing.
  h.model->pollerSaw(notInstalled, false);  // at start, long before the window shows
  h.loaded();                               // the window shows
  ASSERT_EQ(h.model->models.get().kind, SpeedTestModels::Kind::notInstalled);

  h.live.models = SpeedTestModels::installed({"a:1b"});
  // The script already has a model to offer, so a needless request would show here as a list that
  // is loading.
  h.model->pollerSaw(notInstalled, true);
  EXPECT_EQ(h.model->models.get().kind, SpeedTestModels::Kind::notInstalled) << "nothing changed";
  h.model->pollerSaw(answered, true);
  h.until([&] { return h.model->models.get().kind != SpeedTestModels::Kind::loading; });
  EXPECT_EQ(h.model->models.get(), SpeedTestModels::installed({"a:1b"}));
  EXPECT_TRUE(h.model->canRun());

  // While the window is closed a change is remembered, not asked about: showing it asks anyway.
  h.live.models = {SpeedTestModels::Kind::noOllama};
  h.model->pollerSaw(Seen{false, OllamaAbsence::commandNotRunning}, false);
  // No work is pumped before this check: a request would already have replaced the list with the
  // loading state.
  EXPECT_EQ(h.model->models.get(), SpeedTestModels::installed({"a:1b"}));
}

// Follows the selection through {a}, {a, b}, {b, c}, {c} and {c} again: a third pick pushes out
// the oldest, a repeated pick is taken out, but not when it is the last one left.
TEST(SpeedTestWindowModelTests, SelectionKeepsTheTwoLatestPicks) {
  ModelHarness h;
  h.make(true);
  h.model->reloadHistory();
  const auto& ids = h.model->history.get();
  ASSERT_EQ(ids.size(), 5u);
  // Copies, because remove() changes the list these ids come from.
  const std::string a = ids[0].id, b = ids[1].id, c = ids[2].id;
  using View = SpeedTestWindowModel::HistoryView::Kind;
  h.model->select(a);
  h.model->toggleCompare(b);
  EXPECT_EQ(h.model->historyView().kind, View::compare);
  h.model->toggleCompare(c);
  EXPECT_EQ(h.model->historySelection.get(), (std::vector<std::string>{b, c}));
  h.model->toggleCompare(b);
  EXPECT_EQ(h.model->historyView().kind, View::one);
  h.model->toggleCompare(c);
  EXPECT_EQ(h.model->historySelection.get(), std::vector<std::string>{c}) << "the last one stays";
  h.model->remove(c);
  // Removing a result also takes it out of the selection, so no id is left pointing at nothing.
  EXPECT_TRUE(h.model->historySelection.get().empty());
  EXPECT_EQ(h.model->history.get().size(), 4u);
}

TEST(SpeedTestWindowModelTests, ADemoRunIsKeptInMemory) {
  ModelHarness h;
  h.make(true);
  h.model->reloadHistory();
  h.loaded();
  EXPECT_EQ(h.model->selectedModel.get(), "model-1");
  h.model->run();
  h.finished();
  ASSERT_TRUE(h.model->finishedResult());
  // The new run goes in front of the five samples, which makes six, and its id has a prefix of its
  // own.
  EXPECT_TRUE(h.model->history.get()[0].id.starts_with("speed-test-demo-"));
  EXPECT_EQ(h.model->demoHistory().size(), 6u);
}

// The sample runs are the demo's alone: a live window neither shows nor holds them.
TEST(SpeedTestWindowModelTests, OnlyTheDemoHoldsTheSampleRuns) {
  for (const bool demo : {false, true}) {
    SCOPED_TRACE(demo ? "demo" : "live");
    ModelHarness h;
    h.make(demo);
    EXPECT_EQ(h.model->demoHistory().size(), demo ? SpeedTestSample::history().size() : 0u);
  }
}

// The clean sample with another start time, which is what tells the results apart below.
SpeedTestResult startingAt(std::int64_t seconds) {
  SpeedTestResult result = SpeedTestSample::clean();
  result.startTime = WallTime(std::chrono::seconds(seconds));
  return result;
}

TEST(SpeedTestWindowModelTests, KeepingShowsOnlyWhatTheFolderHolds) {
  testing::FixtureTree root;
  ModelHarness h;
  h.store = SpeedTestHistory(root.root() / "Speed Tests");
  // Fifty results, one second apart, are in the folder before the model reads it.
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(h.store->save(startingAt(2'000'000'000 + i)));
  h.live.outcome = startingAt(1'000'000'000);  // older than every kept result
  h.make();
  h.model->reloadHistory();
  h.loaded();
  h.model->run();
  h.finished();
  // The run just finished is older than the fifty and is not kept as a fifty-first. A model that
  // simply added it to its own list would show a result the folder does not hold.
  EXPECT_EQ(h.model->history.get().size(), 50u);
  for (const auto& entry : h.model->history.get()) EXPECT_NE(entry.result.startTime, startingAt(1'000'000'000).startTime);

  // An id that matches nothing fails with a message and leaves the list as it was.
  h.model->remove("speed-test-none.json");
  EXPECT_EQ(h.model->historyMessage.get(), std::string(SpeedTestWords::deleteFailed));
  EXPECT_EQ(h.model->history.get().size(), 50u);
}

TEST(SpeedTestWindowModelTests, SavingTheResultFile) {
  testing::FixtureTree folder;
  ModelHarness h;
  h.make();
  // Before a run has finished there is nothing to save, so the call fails without a message.
  EXPECT_FALSE(h.model->saveResult(folder.root() / "early.json"));
  EXPECT_FALSE(h.model->saveMessage.get());
  EXPECT_EQ(h.model->suggestedFileName("json"), "Vorbel speed test.json");
  h.live.outcome = [] {
    SpeedTestResult r = SpeedTestSample::clean();
    // The slash and the colon would be trouble in a file name; both become hyphens in the
    // suggested one.
    r.identity.model = "org/name:tag";
    return r;
  }();
  h.loaded();
  h.model->run();
  h.finished();
  EXPECT_EQ(h.model->suggestedFileName("png"), "Vorbel speed test org-name-tag 2026-11-29.png");
  EXPECT_TRUE(h.model->saveResult(folder.root() / "result.json"));
  EXPECT_EQ(h.model->saveMessage.get(), std::string(SpeedTestWords::savedResult));
  // The same path a second time: an existing file is refused, not overwritten.
  EXPECT_FALSE(h.model->saveResult(folder.root() / "result.json"));
  EXPECT_EQ(h.model->saveMessage.get(), std::string(SpeedTestWords::fileExists));
  // The parent folder does not exist, which gives the general failure message and not the one for
  // an existing file.
  EXPECT_FALSE(h.model->saveResult(folder.root() / "missing" / "x.json"));
  EXPECT_EQ(h.model->saveMessage.get(), std::string(SpeedTestWords::saveFailed));
}

}  // namespace
}  // namespace vorbel
