#pragma once
// An app model on one fake source the test feeds, with fake clocks, a main thread the test
// drives and histories kept in memory.
#include "MonitorModel/AppModel.h"
#include "MonitorModel/ModelFakes.h"
#include "Platform/Base/FakeClock.h"

namespace vorbel::testing {

struct FedModel {
  FakeClock clock{instantAt(0)};
  FakeWallClock wall{wallAt(0)};
  ManualExecutor main;
  std::shared_ptr<FakeSource> source = std::make_shared<FakeSource>(studio());
  AppModel model{{source}, [](const std::string&) { return std::optional<HistoryFile>(); }, clock, main, wall,
                 [] { return std::string("UTC"); }};
};

}  // namespace vorbel::testing
