#include "MonitorUI/DetailWindow/LiveNearView.h"

#include "MonitorUI/DetailWindow/DetailEnvironment.h"
#include "MonitorUI/Theme/LibraryEnvironment.h"

namespace vorbel {

View LiveNearView::body(BodyContext& cx) const {
  const EnvironmentValues& env = cx.environment();
  const State<bool> isNear = cx.state<bool>(false);
  const bool live = nearViewLive(env.get<ChartsLiveKey>(), env.get<DetailTilesScrollKey>(), *isNear);
  return content.environment<ChartsLiveKey>(live)
      .onAppear([isNear] { isNear.set(true); })
      .onDisappear([isNear] { isNear.set(false); });
}

}  // namespace vorbel
