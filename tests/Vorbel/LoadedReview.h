#pragma once
// A review of recorded requests over a store of its own, on the test's main thread, loaded
// with recordings the test makes: each a minute after the last, of one model.
#include <fmt/format.h>

#include <fstream>

#include "../ZidedezUzar/LocalAI/RecordingFixture.h"
#include "MonitorModel/Review/RunReview.h"
#include "Platform/Base/FakeClock.h"
#include "Platform/Base/TempFolder.h"

namespace vorbel::testing {

struct LoadedReview {
  explicit LoadedReview(ManualExecutor& main, NotificationPoster* notices = nullptr) : main(main), notices(notices) {}

  // Imports recordings at these decode rates (tokens a second), oldest first; the newest is
  // selected.
  void importRates(const std::vector<double>& rates) {
    for (std::size_t i = 0; i < rates.size(); ++i) {
      Recording recording;
      recording.start["startTime"] = fmt::format("2024-05-01T10:{:02}:00Z", i);
      recording.setRate(rates[i]);
      std::ofstream(folder / fmt::format("{:02}.jsonl", i), std::ios::binary) << recording.text();
    }
    review.importFolder(folder.path(), true);
    main.waitForWork();
    main.runUntilIdle();
  }

  ManualExecutor& main;
  NotificationPoster* notices;
  TempFolder store;
  DefaultsStore defaults{"com.kelmora.vorbel", store.path()};
  FakeClock clock;
  FakeWallClock wall;
  TempFolder folder;
  RunReview review{RunReview::Services{defaults, main, clock, wall, notices}};
};

}  // namespace vorbel::testing
