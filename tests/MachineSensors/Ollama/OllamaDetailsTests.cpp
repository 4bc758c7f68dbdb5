// The Ollama details: what is read when, what is dropped when it comes back too late, and the
// forgetting when Ollama stops answering. Reads wait in a queue until the test runs them.
#include "MachineSensors/Ollama/OllamaDetails.h"

#include <gtest/gtest.h>

#include <deque>

#include "Platform/Base/FakeClock.h"

namespace vorbel {
namespace {

using namespace std::chrono_literals;

OllamaModel model(std::string name, std::uint64_t size) {
  OllamaModel m;
  m.name = std::move(name);
  m.sizeBytes = size;
  return m;
}

// Splits each read into two steps a test can order freely: the read itself waits in "reads", and
// its result then waits in "main" until that runs. The counters tell how often a reader really
// ran, not how often it was asked for.
struct Fixture {
  ManualExecutor main;
  FakeClock clock;
  std::deque<std::function<void()>> reads;
  int versionReads = 0, installedReads = 0, settingsReads = 0;
  std::vector<std::vector<std::string>> shapeReads;
  std::vector<std::optional<std::string>> shapeFolders;
  std::vector<OllamaModel> models{model("a", 10), model("b", 20)};
  OllamaSettingsReading reading;
  OllamaEndpoint endpoint = OllamaEndpoint::standard();
  // Declared last because its initializer uses the executor, the clock and the queue, which must
  // exist before it and be destroyed after it.
  OllamaDetails details{{main, clock, readers(), [this](std::function<void()> read) { reads.push_back(std::move(read)); }}};

  OllamaDetails::Readers readers() {
    OllamaDetails::Readers r;
    r.version = [this] { return ++versionReads, std::optional<std::string>("0.5.1"); };
    r.installedModels = [this] { return ++installedReads, std::optional(models); };
    r.settings = [this] { return ++settingsReads, reading; };
    // Returns the endpoint as it stands when the read runs, not when it was queued, so a test can
    // change it between the two.
    r.endpoint = [this] { return endpoint; };
    r.cacheShapes = [this](const std::vector<std::string>& names, const std::optional<std::string>& folder) {
      shapeReads.push_back(names);
      shapeFolders.push_back(folder);
      std::map<std::string, KVCacheShape> shapes;
      for (const std::string& n : names) {
        // A model with this name is missing from the answer, which is how a shape that could not
        // be read shows.
        if (n != "unreadable") shapes[n] = KVCacheShape{};
      }
      return shapes;
    };
    return r;
  }

  // Runs every waiting read and hands its result back, until no read follows.
  void settle() {
    // Applying a result can queue another read, as the installed list does for the cache shapes,
    // so both queues are emptied in turn until neither brings more.
    do {
      while (!reads.empty()) {
        // The read leaves the queue before it runs, so one that queues another does not disturb
        // the entry being worked on.
        auto read = std::move(reads.front());
        reads.pop_front();
        read();
      }
      main.runUntilIdle();
    } while (!reads.empty());
  }

  void openPage() {
    details.windowIsOpen = true;
    details.wantsInstalled = true;
    details.askInstalled();
  }
};

TEST(OllamaDetails, AnsweringReadsTheVersionOnceAndTheListOnlyForAnOpenPage) {
  Fixture f;
  f.details.setAnswering(true);
  // Repeating the same state must not queue a second version read.
  f.details.setAnswering(true);
  f.settle();
  EXPECT_EQ(f.versionReads, 1);
  EXPECT_EQ(f.details.version(), "0.5.1");
  EXPECT_EQ(f.installedReads, 0);  // the window is closed
  f.openPage();
  f.settle();
  EXPECT_EQ(f.installedReads, 1);
  ASSERT_TRUE(f.details.installed());
  EXPECT_EQ(f.details.installed()->size(), 2u);
  EXPECT_EQ(f.details.installedCaches().size(), 2u);
}

TEST(OllamaDetails, TheInstalledListIsAskedForAtMostOnceAMinute) {
  Fixture f;
  f.details.setAnswering(true);
  f.openPage();
  f.settle();
  // The clock adds up over the rows: 30 seconds is too soon, 60 allows the second read, 59 after
  // that is again too soon, and one more second allows the third.
  for (const auto& [wait, reads] : std::vector<std::pair<Duration, int>>{{30s, 1}, {30s, 2}, {59s, 2}, {1s, 3}}) {
    f.clock.advance(wait);
    f.details.askInstalled();
    f.settle();
    EXPECT_EQ(f.installedReads, reads);
  }
}

TEST(OllamaDetails, StoppingForgetsAtOnceAndAStartReadsWithoutWaiting) {
  Fixture f;
  f.details.setAnswering(true);
  f.openPage();
  f.settle();
  f.details.setAnswering(false);
  EXPECT_EQ(f.details.version(), std::nullopt);
  EXPECT_EQ(f.details.installed(), std::nullopt);
  EXPECT_TRUE(f.details.installedCaches().empty());
  f.details.setAnswering(true);
  f.settle();
  // The clock has not moved since the first read, so the stop also lifted the one-minute wait.
  EXPECT_EQ(f.installedReads, 2);
  EXPECT_EQ(f.shapeReads.size(), 2u);  // the caches are read again too
}

TEST(OllamaDetails, AReadThatComesBackAfterOllamaStoppedIsDropped) {
  Fixture f;
  f.details.setAnswering(true);
  f.openPage();
  // The reads are already queued here and still run in settle(), but they belong to a time before
  // the stop. As the list is dropped, no cache read follows from it.
  f.details.setAnswering(false);
  f.settle();
  EXPECT_EQ(f.details.version(), std::nullopt);
  EXPECT_EQ(f.details.installed(), std::nullopt);
  EXPECT_TRUE(f.shapeReads.empty());
}

TEST(OllamaDetails, CacheShapesAreReadOncePerSizeAndFolder) {
  Fixture f;
  f.models.push_back(model("unreadable", 5));
  f.details.setAnswering(true);
  f.openPage();
  f.settle();
  ASSERT_EQ(f.shapeReads.size(), 1u);
  EXPECT_EQ(f.details.installedCaches().count("unreadable"), 0u);
  // "b" pulled again at a new size: only it is read; the unreadable one is not tried again.
  f.models[1].sizeBytes = 21;
  // The new size is seen only through a new installed list, which the one-minute limit would
  // otherwise hold back.
  f.clock.advance(60s);
  f.details.askInstalled();
  f.settle();
  ASSERT_EQ(f.shapeReads.size(), 2u);
  EXPECT_EQ(f.shapeReads[1], std::vector<std::string>{"b"});
  // A new models folder: every shape again, under that folder.
  f.reading.values[OllamaSetting::modelsFolder] = "/srv/models";
  f.details.askSettings();
  f.settle();
  ASSERT_EQ(f.shapeReads.size(), 3u);
  // The failed shape is tried again as well, because the failure was remembered for the old folder
  // only.
  EXPECT_EQ(f.shapeReads[2], (std::vector<std::string>{"a", "b", "unreadable"}));
  EXPECT_EQ(f.shapeFolders[2], "/srv/models");
}

TEST(OllamaDetails, SettingsAreReadOnceAtATimeAndAlwaysApplied) {
  Fixture f;
  f.details.askSettings();
  // The first read is still waiting, so this request adds none. Ollama was never reported as
  // answering, yet the settings are applied.
  f.details.askSettings();
  f.settle();
  EXPECT_EQ(f.settingsReads, 1);
  EXPECT_TRUE(f.details.settings());
  f.details.askSettings();
  f.settle();
  EXPECT_EQ(f.settingsReads, 2);
}

TEST(OllamaDetails, TheEndpointFollowsOllamaStartingOrStoppingWhileTheWindowIsOpen) {
  Fixture f;
  f.details.windowIsOpen = true;
  f.endpoint = OllamaEndpoint{11500, std::nullopt};
  f.details.askSettings();
  f.settle();
  EXPECT_EQ(f.details.endpoint().port, 11500);

  f.endpoint = OllamaEndpoint::standard();
  // No settings are asked for here: the change of state alone must bring the new endpoint.
  f.details.setAnswering(true);
  f.settle();
  EXPECT_EQ(f.details.endpoint().port, 11434) << "Ollama started elsewhere";

  // A read that ran before Ollama stopped is followed by one more.
  f.details.askSettings();
  // Runs the read by hand while the endpoint is still the standard one and leaves its result
  // waiting in "main". The stop then arrives before that result is applied, so port 11600 can only
  // come from a further read.
  auto earlier = std::move(f.reads.front());
  f.reads.pop_front();
  earlier();
  f.endpoint = OllamaEndpoint{11600, std::nullopt};
  f.details.setAnswering(false);
  f.settle();
  EXPECT_EQ(f.details.endpoint().port, 11600) << "Ollama stopped while a read ran";

  f.details.windowIsOpen = false;
  const int reads = f.settingsReads;
  f.details.setAnswering(true);
  f.settle();
  EXPECT_EQ(f.settingsReads, reads) << "a closed window reads nothing";
}

TEST(OllamaDetails, AnObjectThatDoesNotAskNeverReadsOrClears) {
  Fixture f;
  f.details.asks = false;
  // Set by hand, this version must survive the stop below, which clears the version of an object
  // that does ask.
  f.details.setVersion("fixed");
  f.details.setAnswering(true);
  f.openPage();
  f.details.askSettings();
  f.details.setAnswering(false);
  f.settle();
  EXPECT_EQ(f.versionReads + f.installedReads + f.settingsReads, 0);
  EXPECT_EQ(f.details.version(), "fixed");
}

TEST(OllamaDetails, AResultAfterTheObjectIsGoneIsDropped) {
  Fixture f;
  {
    // Shares the executor, clock and queue of the fixture, and its callbacks capture the fixture,
    // so its queued read can still run after the object is destroyed.
    OllamaDetails gone{{f.main, f.clock, f.readers(), [&f](std::function<void()> read) { f.reads.push_back(std::move(read)); }}};
    gone.setAnswering(true);
  }
  ASSERT_FALSE(f.reads.empty());
  f.settle();  // nothing to apply it to, and nothing fails
  // The read itself did run; only its result had nowhere to go.
  EXPECT_EQ(f.versionReads, 1);
}

}  // namespace
}  // namespace vorbel
