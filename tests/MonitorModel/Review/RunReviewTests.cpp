// The recorded request review: imports and follows stamped by their attempt, the selection and
// pins, the status line, and the slowdown notices with the episodes they remember. Reading runs
// on worker threads that hand their results to a manual main executor; the follow session's
// pauses run on a fake clock over a real temporary recorder folder.
#include "MonitorModel/Review/RunReview.h"

#include "../../Platform/Base/TempFolder.h"
#include "../../ZidedezUzar/LocalAI/RecordingFixture.h"
#include "Platform/Base/FakeClock.h"
#include "Support/ScopedEnvironment.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <future>

namespace vorbel {
namespace {

using namespace std::chrono_literals;
using testing::Recording;
using testing::TempFolder;
using Trend = RecordedComparison::Trend;
namespace fs = std::filesystem;

void write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A complete recording `minute` minutes after 10:00 at `rate` tokens a second.
std::string recordingAt(int minute, double rate = 40, const std::string& digest = "abc123") {
  Recording r;
  r.start["startTime"] = fmt::format("2024-05-01T10:{:02}:00Z", minute);
  r.start["benchmark"]["modelDigest"] = digest;
  r.setRate(rate);
  return r.text();
}

class FakePoster final : public NotificationPoster {
 public:
  void post(const OutgoingNotification& n) override { posted.push_back(n); }
  std::vector<OutgoingNotification> posted;
};

class FakeChooser final : public ReviewFolderChooser {
 public:
  std::optional<fs::path> chooseFolder(const std::string& prompt) override {
    prompts.push_back(prompt);
    if (during) during();
    return answer;
  }
  std::optional<fs::path> answer;
  std::function<void()> during;
  std::vector<std::string> prompts;
};

class RunReviewTest : public ::testing::Test {
 protected:
  RunReviewTest() { review = make(); }

  std::unique_ptr<RunReview> make(bool checkRun = false) {
    return std::make_unique<RunReview>(RunReview::Services{defaults, main, clock, wall, &poster, &chooser, checkRun,
                                                           [this](const fs::path& p, bool c, std::stop_token s) {
                                                             return loader ? loader(p, c, s)
                                                                           : RecordedComparison::load(p, c, s);
                                                           }});
  }

  // Runs the main thread's work until the import's result has been handled.
  void finishImport() {
    ASSERT_TRUE(main.waitForWork());
    main.runUntilIdle();
  }

  // Imports `comparison` as a folder's contents.
  void importComparison(RecordedComparison comparison) {
    loader = [comparison](const fs::path&, bool, std::stop_token) -> Expected<RecordedComparison, RecordedRequestFailure> {
      return comparison;
    };
    review->importFolder(folder.path(), false);
    finishImport();
  }

  // `n` requests a minute apart at the given rates, read from recorder files.
  RecordedComparison comparisonOf(const std::vector<double>& rates, bool confirmed = true) {
    TempFolder files;
    for (std::size_t i = 0; i < rates.size(); ++i) write(files / fmt::format("{:02}.jsonl", i), recordingAt(int(i), rates[i]));
    auto loaded = RecordedComparison::load(files.path(), confirmed);
    EXPECT_TRUE(loaded);
    return *loaded;
  }

  std::vector<std::string> notified() const {
    std::vector<std::string> out;
    if (auto list = defaults.array(RunReview::notifiedEpisodesKey)) {
      for (const auto& v : *list) out.push_back(v.get<std::string>());
    }
    return out;
  }

  TempFolder store;
  DefaultsStore defaults{"com.kelmora.vorbel", store.path()};
  ManualExecutor main;
  FakeClock clock;
  FakeWallClock wall{FakeWallClock::Exact(std::chrono::seconds(1'714'557'600))};
  FakePoster poster;
  FakeChooser chooser;
  TempFolder folder;
  RunReview::Loader loader;
  std::unique_ptr<RunReview> review;
};

TEST_F(RunReviewTest, FreshReviewReadsItsSwitchesAndFollowsOnlyWhenAllowed) {
  EXPECT_FALSE(review->showsLive());
  EXPECT_FALSE(review->notifies());
  EXPECT_TRUE(review->showsDetails());
  EXPECT_EQ(review->index(), 0);
  EXPECT_FALSE(review->comparison());
  review->follow(folder.path(), false);
  EXPECT_FALSE(review->hasCandidate());
  review->setShowsLive(true);
  review->follow(folder.path(), false);
  EXPECT_FALSE(review->hasCandidate());  // the app has not allowed following

  review->setNotifies(true);
  EXPECT_EQ(defaults.boolValue(RunReview::showsLiveKey), true);
  EXPECT_TRUE(make()->notifies());  // read back from the defaults
}

TEST_F(RunReviewTest, ImportInstallsTheComparisonOrLeavesTheOldOneWithAMessage) {
  write(folder / "a.jsonl", recordingAt(0));
  write(folder / "b.jsonl", recordingAt(1));
  write(folder / "broken.jsonl", "{not json\n");
  review->importFolder(folder.path(), false);
  EXPECT_TRUE(review->importing());
  finishImport();
  ASSERT_TRUE(review->comparison());
  EXPECT_FALSE(review->importing());
  EXPECT_EQ(review->comparison()->runs.size(), 2u);
  EXPECT_EQ(review->index(), 1);
  EXPECT_EQ(review->message(),
            "1 unreadable or unsupported files skipped. Timings are available; comparisons need a complete series.");

  loader = [](const fs::path&, bool, std::stop_token) -> Expected<RecordedComparison, RecordedRequestFailure> {
    return unexpected(RecordedRequestFailure(RecordedImportError::noRequests));
  };
  review->importFolder(folder.path(), false);
  finishImport();
  EXPECT_EQ(review->comparison()->runs.size(), 2u);
  EXPECT_EQ(review->message(),
            "Choose a folder of complete, real version 2 benchmark JSONL files (up to 512 files, 16 MB total).");
}

TEST_F(RunReviewTest, AResultOfAnAttemptOvertakenByAResetIsDropped) {
  write(folder / "a.jsonl", recordingAt(0));
  std::promise<void> go;
  auto gate = go.get_future().share();
  loader = [gate](const fs::path& p, bool c, std::stop_token s) {
    gate.wait();
    return RecordedComparison::load(p, c, s);
  };
  review->importFolder(folder.path(), false);
  go.set_value();
  review->reset();
  main.runUntilIdle();
  EXPECT_FALSE(review->comparison());
  EXPECT_FALSE(review->importing());

  // A folder chosen while a reset happened is ignored.
  chooser.answer = folder.path();
  chooser.during = [this] { review->reset(); };
  review->chooseFolder(false);
  EXPECT_EQ(chooser.prompts.back(), "Review folder");
  EXPECT_FALSE(review->importing());
}

TEST_F(RunReviewTest, DeltaTextComparesWithTheWarmMedianAndNeverDividesByZero) {
  RecordedComparison c = comparisonOf({40, 40, 40, 40, 40, 38.32, 39.98, 40, 44});
  ASSERT_EQ(c.baselineMedian, 40);
  importComparison(c);
  const std::pair<int, std::optional<std::string>> rows[] = {
      {0, std::nullopt},  // a baseline request
      {5, "4.2% below warm median"},
      {6, "<0.1% below warm median"},
      {7, "At warm median"},
      {8, "10.0% above warm median"},
  };
  for (const auto& [row, text] : rows) {
    review->select(row);
    EXPECT_EQ(review->selectedDeltaText(), text) << row;
  }
  c.baselineMedian = 0;
  importComparison(c);
  review->select(5);
  EXPECT_EQ(review->selectedDeltaText(), std::nullopt);
}

// Someone reading English with German number formats gets a decimal comma.
TEST_F(RunReviewTest, DeltaTextFollowsTheNumberSetting) {
  const testing::ScopedEnvironment lcAll("LC_ALL", std::nullopt);
  const testing::ScopedEnvironment lcNumeric("LC_NUMERIC", "de_DE.UTF-8");
  const testing::ScopedEnvironment lang("LANG", "en_US.UTF-8");
  importComparison(comparisonOf({40, 40, 40, 40, 40, 38.32}));
  review->select(5);
  EXPECT_EQ(review->selectedDeltaText(), "4,2% below warm median");
}

TEST_F(RunReviewTest, PinsFollowTheSelectedModelAndGoWithAComparisonWithoutIt) {
  importComparison(comparisonOf({40, 41, 42}));
  review->select(1);
  EXPECT_TRUE(review->canPin());
  review->pin(true);
  EXPECT_EQ(review->pinnedModel(), "abc123");
  EXPECT_TRUE(review->isPinnedSelection());
  EXPECT_EQ(review->pinnedRowIndex(), 1);  // never past the selection without a follow
  review->select(0);
  EXPECT_EQ(review->pinnedRowIndex(), 0);
  EXPECT_FALSE(review->inspectedID());

  TempFolder other;
  write(other / "a.jsonl", recordingAt(0, 40, "other"));
  importComparison(*RecordedComparison::load(other.path(), true));
  EXPECT_EQ(review->pinnedModel(), std::nullopt);
  review->pin(false);
  EXPECT_FALSE(review->isPinned());
}

TEST_F(RunReviewTest, EpisodeIdentitiesAreStableAndRememberedUpToTheLimit) {
  const RecordedComparison c = comparisonOf({40, 41});
  const std::string id = RunReview::identity(c.runs[0]);
  EXPECT_EQ(id.size(), 44u);
  EXPECT_EQ(id.back(), '=');
  EXPECT_EQ(RunReview::identity(comparisonOf({40}).runs[0]), id);
  EXPECT_NE(RunReview::identity(c.runs[1]), id);

  DefaultsStore::Array full;
  for (int i = 0; i < 256; ++i) full.push_back(fmt::format("old-{}", i));
  defaults.set(RunReview::notifiedEpisodesKey, full);
  RecordedComparison slow = c;
  slow.trends = {Trend::slow, Trend::within};
  EXPECT_EQ(review->newEpisodes(slow, {}), std::vector<std::int64_t>{0});
  const auto list = notified();
  ASSERT_EQ(list.size(), 256u);
  EXPECT_EQ(list.front(), "old-1");  // the oldest went
  EXPECT_EQ(list.back(), id);
  EXPECT_TRUE(review->newEpisodes(slow, {}).empty());
  // An episode that began at a request known before an update is neither new nor remembered.
  defaults.remove(RunReview::notifiedEpisodesKey);
  EXPECT_TRUE(review->newEpisodes(slow, {c.runs[0].start}).empty());
  EXPECT_TRUE(notified().empty());
}

TEST_F(RunReviewTest, SlowdownNoticesPostOncePerEpisodeAndOpenTheirRequest) {
  RecordedComparison c = comparisonOf({40, 41, 42, 43, 44});
  c.trends = {Trend::slow, Trend::within, Trend::slow, Trend::slow, Trend::above};

  importComparison(c);  // notices off: nothing posted, nothing remembered
  EXPECT_TRUE(poster.posted.empty());
  EXPECT_TRUE(notified().empty());

  review->setNotifies(true);
  importComparison(c);
  importComparison(c);
  ASSERT_EQ(poster.posted.size(), 1u);
  const OutgoingNotification& n = poster.posted[0];
  EXPECT_EQ(n.identifier, "recorded-run-slowdown");
  EXPECT_EQ(n.title, "Slowdown in recorded requests");
  EXPECT_EQ(n.body, "2 new sustained slowdown episodes in the recording. Final request: Above warm range.");
  EXPECT_FALSE(n.plays);
  const std::string onset = n.userInfo.at("recordedRequest");
  EXPECT_EQ(onset, RunReview::identity(c.runs[2]));

  review->select(0);
  review->showRequest(onset);
  EXPECT_EQ(review->index(), 2);
  EXPECT_TRUE(review->showsDetails());
  review->reset();
  review->showRequest(onset);
  EXPECT_TRUE(review->unavailableNotice());
  EXPECT_FALSE(review->showsDetails());

  // A check run never posts.
  auto checking = make(true);
  checking->setNotifies(true);
  defaults.remove(RunReview::notifiedEpisodesKey);
  checking->notifySlowdown(c, {});
  EXPECT_EQ(poster.posted.size(), 1u);
  EXPECT_TRUE(notified().empty());
}

// Following a real folder: the worker reads at once, then once a second of the fake clock.
class FollowTest : public RunReviewTest {
 protected:
  FollowTest() {
    review->setShowsLive(true);
    review->setCanFollow(true);
  }
  // Lets the worker finish its pass and go to sleep again, handling what it handed over: done
  // once it sleeps towards a deadline after the present.
  void pass() {
    const auto asleepAgain = [this] {
      const auto sleeps = clock.sleeps();
      return clock.sleeperCount() == 1 && !sleeps.empty() && sleeps.back().deadline > clock.now();
    };
    for (int i = 0; i < 2000 && !asleepAgain(); ++i) {
      main.waitForWork(5ms);
      main.runUntilIdle();
    }
    main.runUntilIdle();
  }
  void nextSecond() {
    clock.advance(1s);
    pass();
  }
};

TEST_F(FollowTest, AFollowedFolderGrowsUntilItIsReplaced) {
  write(folder / "a.jsonl", recordingAt(0));
  review->follow(folder.path(), true);
  EXPECT_TRUE(review->hasCandidate());
  pass();
  ASSERT_TRUE(review->isFollowing());
  EXPECT_FALSE(review->importing());
  ASSERT_TRUE(review->comparison());
  EXPECT_EQ(review->comparison()->runs.size(), 1u);

  write(folder / "b.jsonl", recordingAt(1));
  nextSecond();
  EXPECT_EQ(review->comparison()->runs.size(), 2u);
  EXPECT_EQ(review->index(), 1);

  // Rotated: the folder is replaced by another one at the same path.
  fs::rename(folder.path(), folder.path().string() + ".old");
  fs::create_directory(folder.path());
  nextSecond();
  EXPECT_FALSE(review->isFollowing());
  EXPECT_FALSE(review->comparison());
  EXPECT_EQ(review->message(), "Following stopped. Choose an accessible recorder folder within the import limits.");
  fs::remove_all(folder.path().string() + ".old");
}

// An update the worker handed over just before following stopped still reaches the main
// thread after the worker has ended: it must call a handler that is still there, and the review
// must recognise it as stale.
TEST_F(FollowTest, AnUpdateOnItsWayWhenFollowingStopsArrivesSafelyAndIsIgnored) {
  write(folder / "a.jsonl", recordingAt(0));
  {
    int delivered = 0;
    RecorderFollowSession session(folder.path(), clock, wall, main,
                                  [&](RecorderFolder::Update) { ++delivered; }, [] {});
    ASSERT_TRUE(main.waitForWork());
    session.stop();
    main.runUntilIdle();
    EXPECT_EQ(delivered, 1);
  }

  review->follow(folder.path(), true);
  pass();
  ASSERT_TRUE(review->isFollowing());
  write(folder / "b.jsonl", recordingAt(1));
  clock.advance(1s);
  ASSERT_TRUE(main.waitForWork());
  review->reset();
  main.runUntilIdle();
  EXPECT_FALSE(review->isFollowing());
  EXPECT_FALSE(review->hasCandidate());
  EXPECT_FALSE(review->comparison());
  EXPECT_EQ(review->message(), std::nullopt);
}

TEST_F(FollowTest, ALinkIsNeverFollowedAndTheOldFolderStays) {
  write(folder / "a.jsonl", recordingAt(0));
  review->follow(folder.path(), true);
  pass();
  ASSERT_TRUE(review->isFollowing());

  TempFolder elsewhere;
  const fs::path link = elsewhere / "link";
  fs::create_directory_symlink(folder.path(), link);
  review->follow(link, true);
  for (int i = 0; i < 200 && review->hasCandidate(); ++i) {
    main.waitForWork(50ms);
    main.runUntilIdle();
  }
  EXPECT_EQ(review->message(), "Could not follow the selected folder. Check access, the recording format and import limits.");
  EXPECT_TRUE(review->isFollowing());
  EXPECT_EQ(review->comparison()->runs.size(), 1u);

  review->setShowsLive(false);  // turning live activity off stops following altogether
  EXPECT_FALSE(review->isFollowing());
  EXPECT_FALSE(review->comparison());
}

}  // namespace
}  // namespace vorbel
