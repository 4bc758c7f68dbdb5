#pragma once
// While the core timeline slides live, its newest five-second column is drawn as one layer per
// row over the heatmap's canvas, so each new second can ease in (height, vertical place and
// colour) after the slide's wait instead of jumping.
#include "MonitorUI/Charts/LiveLayerView.h"
#include "MonitorUI/CoreTiles/Tile11CoreTimelineModel.h"
#include "Platform/Base/Clock.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace vorbel {

class Tile11NewestColumnView final : public LiveLayerView {
 public:
  struct Look {
    Rect frame;
    Color color;
    bool operator==(const Look&) const = default;
  };
  using LookPair = std::pair<std::optional<Look>, std::optional<Look>>;  // now, before

  static constexpr double easeDuration = 0.6;

  // Sets every row's final look at once; with a new sample, rows whose before and now looks
  // differ ease from before to now, beginning after `wait` seconds.
  void apply(const std::vector<LookPair>& looks, std::optional<Instant> sample, double wait);

  const std::vector<std::shared_ptr<Layer>>& rows() const { return rows_; }
  std::optional<Instant> easedFor() const { return easedFor_; }

 private:
  std::vector<std::shared_ptr<Layer>> rows_;
  std::optional<Instant> easedFor_;
};

struct Tile11NewestColumn {
  std::vector<Tile11CoreTimelineModel::NewestCell> cells;
  Tile11Placement place;
  std::optional<Instant> sample;

  // Each row's now and before looks, placed for drawing at `displayScale` pixels per point.
  std::vector<Tile11NewestColumnView::LookPair> looks(double displayScale) const;
  View body() const;
};

}  // namespace vorbel
