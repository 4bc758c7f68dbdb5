#include "Platform/ViewKit/Layers/LayerEngine.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <tuple>
#include <unordered_set>
#include <vector>

namespace vorbel {

LayerEngine::LayerEngine(const Clock& clock) : clock_(&clock) {}

LayerEngine::~LayerEngine() {
  // Layers outliving the engine keep their animations but no longer take time from it.
  onChange_ = nullptr;
  for (auto& weak : roots_) {
    if (auto root = weak.lock()) root->makeRoot(nullptr);
  }
}

double LayerEngine::mediaTime() const { return timeOf(clock_->now()); }

std::shared_ptr<Layer> LayerEngine::makeRootLayer() {
  auto root = Layer::make();
  root->makeRoot(this);
  std::erase_if(roots_, [](const auto& weak) { return weak.expired(); });
  roots_.push_back(root);
  return root;
}

void LayerEngine::setMaximumFrameRate(double framesPerSecond) {
  maximumFrameRate_ = framesPerSecond > 0 ? framesPerSecond : kDefaultFrameRate;
  changed();
}

void LayerEngine::setReduceMotion(bool on) {
  if (reduceMotion_ == on) return;
  reduceMotion_ = on;
  if (on) {
    std::vector<std::shared_ptr<Layer>> layers;
    for (Layer* l : animating_) layers.push_back(l->shared_from_this());
    for (auto& l : layers) l->removeAllAnimations();
    setNeedsDisplay();
  }
}

double LayerEngine::rateOf(const LayerAnimation& a, bool unhurried) const {
  const FrameRateRange& r = a.frameRateRange;
  double rate = r.preferred > 0 ? r.preferred : r.maximum > 0 ? r.maximum : kDefaultFrameRate;
  if (unhurried && r.minimum > 0) rate = std::min(rate, r.minimum);
  return std::min(rate, maximumFrameRate_);
}

double LayerEngine::frameRate(double time) const {
  double rate = 0;
  for (Layer* l : animating_) {
    for (const auto& r : l->runningAnimations()) {
      if (r.begin <= time && !r.hasEnded(time)) rate = std::max(rate, rateOf(r.animation));
    }
  }
  return rate;
}

std::optional<double> LayerEngine::nextFrameTime(std::optional<double> lastFrame, bool unhurried) const {
  double now = mediaTime();
  auto paced = [&](double rate) { return lastFrame ? std::max(now, *lastFrame + 1 / rate) : now; };
  std::optional<double> next;
  auto consider = [&](double t) { next = next ? std::min(*next, t) : t; };
  std::vector<LookAhead>& aheads = aheads_;  // empty between calls
  if (needsDisplay_) consider(paced(maximumFrameRate_));
  // The frame a change to be drawn asks for comes at the cap's pace, which no animation that has
  // begun comes before: then only those yet to begin are looked at (each of a sample's
  // animations, added one by one, looks again).
  const std::unordered_set<Layer*>& looked = needsDisplay_ ? waiting_ : animating_;
  for (const Layer* l : looked) {
    const Layer::Sight& sight = l->top().sight();
    for (const auto& r : l->runningAnimations()) {
      if (r.waitingForEngine) continue;
      if (!sight.shown) {
        // Nothing of it shows: only its end is kept, and only when a completion waits on it (a
        // tile's slide below the window's edge ends every second and shows nothing).
        if (r.animation.removedOnCompletion && !r.completions.empty())
          consider(std::max(r.end(), paced(maximumFrameRate_)));
      } else if (now < r.begin - detail::kTimeTolerance) {
        // Nothing changes on screen before it begins; for one that shows its start in whole
        // device pixels before, not until its next pixel.
        const bool holdsStart = r.animation.fillMode == FillMode::backwards || r.animation.fillMode == FillMode::both;
        const auto step = holdsStart ? detail::nextPixelStep(r.animation, r.begin, r.begin, sight.pixelsPerPoint)
                                     : std::nullopt;
        consider(step.value_or(r.begin));
      } else if (!r.hasEnded(now)) {
        const double rate = rateOf(r.animation, unhurried);
        // No frame comes before its pace allows: once one is due then, looking ahead at the
        // other animations' frames (dozens of bars gliding at once) changes nothing.
        if (next && *next <= paced(rate)) continue;
        if (!lastFrame) {
          consider(now);
        } else if (r.animation.pixelTravel && sight.pixelsPerPoint > 0) {
          // It shows something new only when its travel reaches the next whole pixel, or ends.
          const auto step = detail::nextPixelStep(r.animation, r.begin, *lastFrame, sight.pixelsPerPoint);
          if (step || endShowsMore(*l, r, *lastFrame, sight.pixelsPerPoint))
            consider(std::max(paced(rate), std::min(step.value_or(r.end()), r.end())));
        } else if (sight.pixelsPerPoint <= 0) {
          consider(paced(rate));
        } else {
          aheads.push_back({l, &r, paced(rate), rate, sight.pixelsPerPoint, *lastFrame});
        }
      } else if (r.animation.removedOnCompletion) {
        consider(paced(maximumFrameRate_));  // its end is still to be drawn
      }
    }
  }
  if (needsDisplay_) std::erase_if(waiting_, [&](const Layer* l) { return !waitsToBegin(*l, now); });
  lookFirstAtLastMover(aheads);
  lookAheadTogether(aheads, next);
  aheads.clear();  // nothing it showed (a picture) is held on to
  return next;
}

// The layer whose animation set the last frame looked ahead to most likely shows the next move
// first too (the bar with the farthest to go): among frames due at the same time it is looked at
// first, which spares looking at the others once it moved. The order changes only the cost.
void LayerEngine::lookFirstAtLastMover(std::vector<LookAhead>& aheads) const {
  const auto mover = std::find_if(aheads.begin(), aheads.end(), [this](const LookAhead& a) { return a.layer == lastMover_; });
  if (mover != aheads.end()) std::iter_swap(aheads.begin(), mover);
}

// An animation's frames at its pace from `first` on, counted from the first so steps do not add
// up rounding: the time of the one looked at next, or of its end (or a second ahead) when that
// comes first; there the look ahead is done.
double LayerEngine::lookAheadTime(const LookAhead& a) {
  const double t = a.first + a.frame / a.rate;
  return lookAheadDone(a) ? std::max(a.first, std::min(t, a.running->end())) : t;
}

bool LayerEngine::lookAheadDone(const LookAhead& a) {
  const double t = a.first + a.frame / a.rate;
  return t >= a.running->end() - detail::kTimeTolerance || t >= a.first + 1;
}

// The first frame of any of `aheads` that shows its animation moved from where the last frame
// showed it, or its end. Their frames are looked at in time order, all of them together: none
// is looked at beyond a frame already due (a bar creeping by a pixel a second beside one that
// moves at every frame is looked at only up to that frame). Among frames due at the same time,
// the first in `aheads` is looked at first.
void LayerEngine::lookAheadTogether(std::vector<LookAhead>& aheads, std::optional<double>& next) const {
  if (aheads.empty()) return;
  const bool inStep = std::ranges::all_of(aheads, [&](const LookAhead& a) {
    return a.first == aheads.front().first && a.rate == aheads.front().rate;
  });
  if (inStep) {
    lookAheadInStep(aheads, next);
    return;
  }
  // The time each looks at next with its place in `aheads`, in a heap with the soonest on top.
  std::vector<std::pair<double, std::size_t>>& soonest = soonest_;
  soonest.clear();
  for (std::size_t i = 0; i < aheads.size(); ++i) soonest.emplace_back(lookAheadTime(aheads[i]), i);
  const std::greater<> later;
  std::make_heap(soonest.begin(), soonest.end(), later);
  while (!soonest.empty()) {
    std::pop_heap(soonest.begin(), soonest.end(), later);
    const auto [t, index] = soonest.back();
    soonest.pop_back();
    if (next && *next <= t) return;  // none of them comes before what is due
    LookAhead& a = aheads[index];
    if (lookAheadDone(a) || movesAt(a, t)) {
      next = t;
      continue;
    }
    ++a.frame;
    soonest.emplace_back(lookAheadTime(a), index);
    std::push_heap(soonest.begin(), soonest.end(), later);
  }
}

// The same for animations at one pace from one frame (a chart's bars after a sample): their
// frames fall together, so they are looked at frame by frame, each in its turn, with no heap to
// order them. An end that comes between two frames comes before the later one.
void LayerEngine::lookAheadInStep(std::vector<LookAhead>& aheads, std::optional<double>& next) const {
  for (int frame = 0;; ++frame) {
    const double t = aheads.front().first + frame / aheads.front().rate;
    std::optional<double> end;  // the soonest end reached at this frame
    for (const LookAhead& a : aheads) {
      if (lookAheadDone(a)) end = std::min(end.value_or(t), lookAheadTime(a));
    }
    if (next && *next <= end.value_or(t)) return;
    if (end && *end < t) {
      next = end;
      return;
    }
    for (LookAhead& a : aheads) {
      if (lookAheadDone(a) || movesAt(a, t)) {
        next = t;
        return;
      }
      ++a.frame;
    }
  }
}

// Whether the frame of a looked-at animation at `t` shows it moved from where the last frame
// showed it.
bool LayerEngine::movesAt(LookAhead& a, double t) const {
  const Layer::Running& r = *a.running;
  const LayerState& model = a.layer->model();
  if (!a.shown) {
    a.shown = &shownAtLastFrame(a);
    a.moves = detail::animatedValues(r.animation);
  }
  LayerState ahead = model;
  detail::applyAnimation(r.animation, r.begin, r.duration, t, model, ahead, a.pixelsPerPoint);
  ++statesLookedAhead_;
  if (ahead.looksAlikeAtPace(*a.shown, a.pixelsPerPoint, a.moves)) return false;
  lastMover_ = a.layer;
  return true;
}

namespace {
// Whether an animation, or one inside it, moves in whole device pixels (it needs the scale).
bool stepsInPixels(const LayerAnimation& animation) {
  return animation.pixelTravel || std::ranges::any_of(animation.animations, stepsInPixels);
}
}  // namespace

// Where the last frame showed a looked-at animation. When it alone moves its layer, that is what
// the layer showed then, most often still kept from drawing that frame (and kept while frames are
// looked ahead at, which work out no presentation); else it is worked out.
const LayerState& LayerEngine::shownAtLastFrame(LookAhead& a) {
  const Layer::Running& r = *a.running;
  const LayerState& model = a.layer->model();
  const bool alone = a.layer->runningAnimations().size() == 1 && r.animation.kind != LayerAnimation::Kind::fade &&
                     !stepsInPixels(r.animation) && !model.fadeFrom && model.fadeProgress == 1;
  if (const LayerState* kept = alone ? a.layer->presentationKeptAt(a.lastFrame) : nullptr) return *kept;
  LayerState& shown = a.worked.emplace(model);
  detail::applyAnimation(r.animation, r.begin, r.duration, a.lastFrame, model, shown, a.pixelsPerPoint);
  return shown;
}

// Whether the end of an animation moving in whole device pixels, with no pixel left to reach,
// shows anything its last pixel did not, or a completion waits on it. Otherwise it needs no
// frame of its own: the next frame for anything else ends it.
bool LayerEngine::endShowsMore(const Layer& layer, const Layer::Running& r, double lastFrame,
                               double pixelsPerPoint) const {
  if (!r.animation.removedOnCompletion || !r.completions.empty()) return true;
  const LayerState& model = layer.model();
  LayerState shown = model;
  detail::applyAnimation(r.animation, r.begin, r.duration, lastFrame, model, shown, pixelsPerPoint);
  return !(shown == model);
}

void LayerEngine::tick() {
  double now = mediaTime();
  needsDisplay_ = false;
  // Most frames fall between the ends of animations: none is looked at before the first ends.
  if (now < firstEnd_ - detail::kTimeTolerance) {
    LayerTransaction::flush();
    return;
  }
  std::vector<std::tuple<double, std::uint64_t, std::shared_ptr<Layer>>> ended;
  firstEnd_ = std::numeric_limits<double>::infinity();
  for (Layer* l : animating_) {
    for (const auto& r : l->runningAnimations()) {
      if (r.waitingForEngine || !r.animation.removedOnCompletion) continue;
      if (r.hasEnded(now))
        ended.emplace_back(r.end(), r.sequence, l->shared_from_this());
      else
        firstEnd_ = std::min(firstEnd_, r.end());
    }
  }
  std::sort(ended.begin(), ended.end(),
            [](const auto& a, const auto& b) { return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b)); });
  for (auto& [end, sequence, layer] : ended) layer->removeRunning(sequence);
  needsDisplay_ = false;
  LayerTransaction::flush();
}

std::size_t LayerEngine::runningAnimationCount() const {
  std::size_t n = 0;
  for (Layer* l : animating_) n += l->runningAnimations().size();
  return n;
}

void LayerEngine::setNeedsDisplay() {
  if (needsDisplay_) return;
  needsDisplay_ = true;
  changed();
}

bool LayerEngine::waitsToBegin(const Layer& layer, double now) const {
  return std::ranges::any_of(layer.runningAnimations(), [now](const Layer::Running& r) {
    return !r.waitingForEngine && now < r.begin - detail::kTimeTolerance;
  });
}

void LayerEngine::animationsChanged(Layer& layer) {
  if (layer.hasAnimations()) {
    animating_.insert(&layer);
    if (waitsToBegin(layer, mediaTime())) waiting_.insert(&layer);
    for (const auto& r : layer.runningAnimations())
      if (!r.waitingForEngine && r.animation.removedOnCompletion) firstEnd_ = std::min(firstEnd_, r.end());
  } else {
    animating_.erase(&layer);
    waiting_.erase(&layer);
  }
  needsDisplay_ = true;
  changed();
}

void LayerEngine::forget(Layer& layer) {
  waiting_.erase(&layer);
  if (animating_.erase(&layer)) changed();
}

void LayerEngine::changed() {
  if (onChange_) onChange_();
}

}  // namespace vorbel
