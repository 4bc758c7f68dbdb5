#pragma once
// The newest sample's dot where a chart moves: a set of layers that glide to the new point, or
// ride along the chart line while the chart slides one step under them, on the same schedule
// as the slide (the same rule applied to the same instants).
#include "MonitorUI/Charts/ChartNewestTime.h"
#include "MonitorUI/Charts/LiveLayerView.h"
#include "MonitorUI/Charts/LiveNowDotMark.h"
#include "Platform/ViewKit/View.h"

#include <functional>
#include <memory>
#include <optional>

namespace vorbel {

struct LiveNowDot {
  enum class Travel {
    alongSlide,  // ride the line while the chart slides under the dot
    glide,       // move straight to the new point
  };
  // Room around the chart area for the halo and ring.
  static constexpr double margin = 12;

  std::optional<Instant> lastHeardAt;  // when the newest sample arrived; none when not live
  Travel travel = Travel::alongSlide;
  std::function<std::optional<LiveNowDotMark>(Size)> mark;  // for the chart area's size; none: no dot
  // Where the chart keeps the instant apart, read instead of `lastHeardAt` (see LiveSlide).
  std::shared_ptr<const ChartNewestTime> heardFrom = nullptr;

  View body() const;
};

class LiveNowDotView final : public LiveLayerView {
 public:
  LiveNowDotView();

  // Places the dot for a mark (in the view's coordinates) and, when a new sample was heard,
  // starts its motion. `now` is on the clock `lastHeardAt` comes from.
  void update(const std::optional<LiveNowDotMark>& mark, std::optional<Instant> lastHeardAt, LiveNowDot::Travel travel,
              Instant now, Color ringColor);
  // The layers of a mark, without animation.
  void place(const LiveNowDotMark& mark);
  // Ends the ride and the colour fades.
  void stopAnimations();

  const Layer& dot() const { return *dot_; }
  const Layer& halo() const { return *halo_; }
  const Layer& fill() const { return *fill_; }
  const std::optional<LiveSlideMotion::Schedule>& schedule() const { return schedule_; }

 private:
  void glide(const LiveNowDotMark& mark, Point from, const LayerState& fillBefore, const LayerState& haloBefore);

  std::shared_ptr<Layer> dot_ = Layer::make();
  std::shared_ptr<Layer> halo_ = Layer::make();
  std::shared_ptr<Layer> ring_ = Layer::make();
  std::shared_ptr<Layer> fill_ = Layer::make();
  Color ringColor_;
  std::optional<LiveNowDotMark> shown_;
  std::optional<Instant> movedFor_;
  std::optional<LiveSlideMotion::Schedule> schedule_;
};

}  // namespace vorbel
