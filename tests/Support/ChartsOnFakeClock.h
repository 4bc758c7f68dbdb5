#pragma once
// Charts in a window on a fake clock: the layer engine their hosts animate on runs on it, and the
// environment the views read names both.
#include "MonitorUI/Theme/LibraryEnvironment.h"
#include "Platform/Base/FakeClock.h"
#include "Platform/ViewKit/Layers/LayerHost.h"

namespace vorbel::testing {

struct ChartsOnFakeClock {
  FakeClock clock;
  LayerEngine engine{clock};
  EnvironmentValues env;
  // `chartsLive`: whether charts slide and animate between samples.
  explicit ChartsOnFakeClock(bool chartsLive) {
    env.set<LayerEngineKey>(&engine);
    env.set<ContinuousClockKey>(&clock);
    env.set<ChartsLiveKey>(chartsLive);
  }
};

}  // namespace vorbel::testing
