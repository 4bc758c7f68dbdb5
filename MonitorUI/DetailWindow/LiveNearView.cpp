#include "MonitorUI/DetailWindow/LiveNearView.h"

#include "MonitorUI/DetailWindow/DetailEnvironment.h"
#include "MonitorUI/Theme/LibraryEnvironment.h"

namespace vorbel {

View LiveNearView::body(BodyContext& cx) const {
  const EnvironmentValues& env = cx.environment();
  const State<bool> isNear = cx.state<bool>(false);
  const bool scrolls = env.get<DetailTilesScrollKey>();
  const bool live = nearViewLive(env.get<ChartsLiveKey>(), scrolls, *isNear);
  View tile = content.environment<ChartsLiveKey>(live);
  // Where the tiles do not scroll nothing reads whether it is near: no state to write, and so
  // no second pass over the tile once it appeared.
  if (!scrolls) return tile;
  return tile.onAppear([isNear] { isNear.set(true); })
      .onDisappear([isNear] { isNear.set(false); });
}

}  // namespace vorbel
