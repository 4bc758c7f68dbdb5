#pragma once
// The compositor of one window (or picture): owns the layer time, knows which layers are
// animating, ends animations when their time is over (running transaction completions in the
// order the animations end), and says when the next frame is due: at the frame rate the
// running animations ask for (capped), at the begin time of one that waits, or never when
// nothing moves. A FrameDriver turns that into timer wake-ups.
#include "Platform/Base/Clock.h"
#include "Platform/ViewKit/Layers/Layer.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

namespace vorbel {

class LayerEngine {
 public:
  static constexpr double kDefaultFrameRate = 60;

  explicit LayerEngine(const Clock& clock);
  ~LayerEngine();
  LayerEngine(const LayerEngine&) = delete;
  LayerEngine& operator=(const LayerEngine&) = delete;

  const Clock& clock() const { return *clock_; }
  // The current layer time: the clock's reading in seconds.
  double mediaTime() const;
  double timeOf(Instant instant) const { return seconds(instant.time_since_epoch()); }

  // A root layer of this engine: it and every layer added below it take their time from here.
  // Roots never animate implicitly. The engine does not own it.
  std::shared_ptr<Layer> makeRootLayer();

  // The highest frame rate any animation may ask for.
  void setMaximumFrameRate(double framesPerSecond);
  double maximumFrameRate() const { return maximumFrameRate_; }

  // With reduce motion on, running animations end at once and new ones end as they are added,
  // so every layer shows its model values.
  void setReduceMotion(bool on);
  bool reduceMotion() const { return reduceMotion_; }

  // The time (layer time) the next frame is due, given when the last one was drawn; absent
  // when nothing moves, waits or needs drawing. `unhurried`: the last frame showed nothing new
  // (an animation creeping by less than the eye tells apart), so running animations are paced
  // at the least rate their range allows. An animation of a tree in sight at a known scale
  // asks only for the first frame at its pace that shows it moved a device pixel from the last
  // frame (or its end), and one moving in whole device pixels only for the moment its next pixel
  // shows; one of a tree out of sight only for its end, when a completion waits on it (see
  // Layer::Sight).
  std::optional<double> nextFrameTime(std::optional<double> lastFrame, bool unhurried = false) const;
  // The frame rate the animations running at `time` ask for (0 when none runs).
  double frameRate(double time) const;
  // Ends the animations whose time is over, in the order they end, and runs completions that
  // became due. Call before drawing each frame.
  void tick();

  bool needsDisplay() const { return needsDisplay_; }
  void clearNeedsDisplay() { needsDisplay_ = false; }
  bool isAnimating() const { return !animating_.empty(); }
  std::size_t runningAnimationCount() const;
  // How many layer states working out the next frame's time has looked ahead at so far.
  std::uint64_t statesLookedAhead() const { return statesLookedAhead_; }

  // Called whenever the next frame time may have changed (a driver reschedules on it).
  void setChangeHandler(std::function<void()> handler) { onChange_ = std::move(handler); }

  // Internal, for layers.
  void setNeedsDisplay();
  void animationsChanged(Layer& layer);
  void forget(Layer& layer);
  void sightChanged() { changed(); }

 private:
  // An animation whose frames at its pace are looked at, one by one, for the first that shows
  // it moved from where the last frame showed it (see nextFrameTime).
  struct LookAhead {
    const Layer* layer;
    const Layer::Running* running;
    double first;
    double rate;
    double pixelsPerPoint;
    double lastFrame;
    // Once looked at: where the last frame showed it (the layer's kept presentation, or one worked
    // out into `worked`), and the values its animation moves, the only ones a frame ahead may
    // show differently.
    const LayerState* shown = nullptr;
    std::optional<LayerState> worked;
    LayerValueSet moves = 0;
    int frame = 0;
  };
  double rateOf(const LayerAnimation& animation, bool unhurried = false) const;
  static double lookAheadTime(const LookAhead& ahead);
  static bool lookAheadDone(const LookAhead& ahead);
  static const LayerState& shownAtLastFrame(LookAhead& ahead);
  void lookFirstAtLastMover(std::vector<LookAhead>& aheads) const;
  void lookAheadTogether(std::vector<LookAhead>& aheads, std::optional<double>& next) const;
  void lookAheadInStep(std::vector<LookAhead>& aheads, std::optional<double>& next) const;
  bool movesAt(LookAhead& ahead, double time) const;
  bool waitsToBegin(const Layer& layer, double now) const;
  bool endShowsMore(const Layer& layer, const Layer::Running& running, double lastFrame, double pixelsPerPoint) const;
  void changed();

  const Clock* clock_;
  double maximumFrameRate_ = kDefaultFrameRate;
  bool reduceMotion_ = false;
  bool needsDisplay_ = false;
  std::unordered_set<Layer*> animating_;
  // Of those, the ones that had an animation yet to begin when it was added (some may have begun
  // since): while a change waits to be drawn, only they can ask for a frame sooner than that.
  mutable std::unordered_set<Layer*> waiting_;
  // No animation that ends by itself ends before this (layer time): ticks before it end none.
  double firstEnd_ = 0;
  std::vector<std::weak_ptr<Layer>> roots_;
  std::function<void()> onChange_;
  mutable std::uint64_t statesLookedAhead_ = 0;
  // The layer whose animation, looked ahead at, set the last frame found so (only compared).
  mutable const Layer* lastMover_ = nullptr;
  // Working room of nextFrameTime, kept from call to call (it runs after every frame).
  mutable std::vector<LookAhead> aheads_;
  mutable std::vector<std::pair<double, std::size_t>> soonest_;
};

}  // namespace vorbel
