#pragma once
// Explicit layer animations, as plain values: a basic animation of one key path from one value
// to another, a keyframe animation through several values, a group whose children run in its
// time, and a fade that cross-fades a layer's contents. Times are layer time in seconds
// (LayerEngine::mediaTime); a begin time of 0 means "when added".
#include "Platform/ViewKit/Animation/Animation.h"
#include "Platform/ViewKit/Layers/LayerState.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vorbel {

// What an animation shows outside its active time: `backwards` holds its first value before it
// begins, `forwards` its last value after it ends (until it is removed).
enum class FillMode { removed, forwards, backwards, both };

// The frame rates an animation asks for (frames per second); 0 leaves the choice to the engine.
struct FrameRateRange {
  double minimum = 0;
  double maximum = 0;
  double preferred = 0;
  bool operator==(const FrameRateRange&) const = default;
};

// A linear travel in points that an animation follows in whole device pixels: the animation shows,
// at any moment, what it shows when the travel last stood on the nearest whole device pixel. A
// layer moving by less than a pixel a frame then lands on whole pixels (a picture there is copied,
// not resampled) and shows something new only when a pixel changes, and what rides it (a dot on a
// sliding line) takes the same moments. Before the travel begins it holds its start.
struct PixelTravel {
  double from = 0;      // points
  double to = 0;
  double delay = 0;     // seconds after the animation begins
  double duration = 0;  // seconds
  bool operator==(const PixelTravel&) const = default;
};

// A key path as the engine reads it, worked out once with the animation rather than at each of
// its frames. Not part of the animation's value: two of the same key path are equal either way.
struct ParsedKeyPath {
  std::optional<LayerKeyPath> key;
  bool operator==(const ParsedKeyPath&) const { return true; }
};

struct LayerAnimation {
  enum class Kind { basic, keyframe, group, fade };

  // The platform's duration of an animation that gives none.
  static constexpr double kDefaultDuration = 0.25;

  Kind kind = Kind::basic;
  std::string keyPath;                 // basic and keyframe
  std::optional<LayerValue> fromValue;  // basic; absent: the model value
  std::optional<LayerValue> toValue;    // basic; absent: the model value
  std::vector<LayerValue> values;      // keyframe
  std::vector<double> keyTimes;        // keyframe, fractions 0...1; empty: evenly spaced
  std::vector<LayerAnimation> animations;  // group

  double beginTime = 0;  // layer time; in a group, seconds after the group begins
  double duration = 0;   // 0: the default, or in a group the group's duration
  TimingCurve timing = TimingCurve::linear();
  FillMode fillMode = FillMode::removed;
  bool removedOnCompletion = true;
  FrameRateRange frameRateRange;
  std::optional<PixelTravel> pixelTravel;  // basic and keyframe: moves in whole device pixels along it
  ParsedKeyPath parsedKeyPath;             // `keyPath`, as the builders (or adding it to a layer) found it

  static LayerAnimation basic(std::string keyPath, LayerValue from, LayerValue to, double duration = 0);
  static LayerAnimation keyframe(std::string keyPath, std::vector<LayerValue> values, std::vector<double> keyTimes = {},
                                 double duration = 0);
  static LayerAnimation group(std::vector<LayerAnimation> animations, double duration = 0);
  static LayerAnimation fade(double duration = 0);
  // A view animation as a layer animation of `keyPath` from `from` to `to`, beginning at
  // `begin` plus its delay: a curve stays a basic animation, a spring becomes keyframes that
  // sample it (60 a second).
  static LayerAnimation fromAnimation(const Animation& animation, std::string keyPath, LayerValue from, LayerValue to,
                                      double begin);

  // Copies with one setting changed, for building in one expression; a temporary is changed in
  // place, so a chain of settings copies nothing (a group's parts above all).
  LayerAnimation beginning(double time) const& { return with(&LayerAnimation::beginTime, time); }
  LayerAnimation beginning(double time) && { return std::move(*this).with(&LayerAnimation::beginTime, time); }
  LayerAnimation timed(TimingCurve curve) const& { return with(&LayerAnimation::timing, curve); }
  LayerAnimation timed(TimingCurve curve) && { return std::move(*this).with(&LayerAnimation::timing, curve); }
  LayerAnimation filling(FillMode mode) const& { return with(&LayerAnimation::fillMode, mode); }
  LayerAnimation filling(FillMode mode) && { return std::move(*this).with(&LayerAnimation::fillMode, mode); }
  LayerAnimation framed(FrameRateRange range) const& { return with(&LayerAnimation::frameRateRange, range); }
  LayerAnimation framed(FrameRateRange range) && {
    return std::move(*this).with(&LayerAnimation::frameRateRange, range);
  }
  LayerAnimation steppedAlong(PixelTravel travel) const& {
    return with(&LayerAnimation::pixelTravel, std::optional<PixelTravel>(travel));
  }
  LayerAnimation steppedAlong(PixelTravel travel) && {
    return std::move(*this).with(&LayerAnimation::pixelTravel, std::optional<PixelTravel>(travel));
  }

  bool operator==(const LayerAnimation&) const = default;

 private:
  template <class M>
  LayerAnimation with(M LayerAnimation::*field, M value) const& {
    LayerAnimation a = *this;
    a.*field = std::move(value);
    return a;
  }
  template <class M>
  LayerAnimation with(M LayerAnimation::*field, M value) && {
    this->*field = std::move(value);
    return std::move(*this);
  }
};

namespace detail {
// Layer times are large numbers of seconds; differences within this count as equal.
inline constexpr double kTimeTolerance = 1e-6;
// The key paths an animation (with its children) names that the engine does not know, as its
// key paths were parsed (parseKeyPaths).
std::vector<std::string> unknownKeyPaths(const LayerAnimation& animation);
// Parses again each key path of `animation` (its children's too) that was set on its own since
// its builder parsed it, so applying it reads the parsed one only.
void parseKeyPaths(LayerAnimation& animation);
// Applies `animation` to `state` at `time` (layer time), with its begin time already resolved and
// its key paths parsed (parseKeyPaths).
// `duration` is the effective duration; `model` gives the values an absent from or to stands for.
// At a known scale (`pixelsPerPoint`) an animation with a pixel travel shows what it shows at the
// moment its travel last stood on a whole device pixel.
void applyAnimation(const LayerAnimation& animation, double begin, double duration, double time, const LayerState& model,
                    LayerState& state, double pixelsPerPoint = 0);
// The values of a layer's state `animation` (with its children) writes: those its key paths name,
// and for a fade those compared exactly (its fade among them).
LayerValueSet animatedValues(const LayerAnimation& animation);
// For an animation with a pixel travel at a known scale: the first time after `time` at which it
// shows something else, absent when its travel has no whole pixel left to reach.
std::optional<double> nextPixelStep(const LayerAnimation& animation, double begin, double time, double pixelsPerPoint);
}  // namespace detail

}  // namespace vorbel
