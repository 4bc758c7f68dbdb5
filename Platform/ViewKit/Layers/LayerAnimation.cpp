#include "Platform/ViewKit/Layers/LayerAnimation.h"

#include <algorithm>
#include <cmath>

namespace vorbel {

namespace {
// A colour as it is mixed: a basic animation interpolates in sRGB, and a Display P3 end would be
// converted again at every frame, as often as a window of heat-coloured levels moves more
// colours than the conversions kept.
LayerValue inSRGB(LayerValue value) {
  if (Color* colour = std::get_if<Color>(&value)) *colour = colour->toSRGB();
  return value;
}
}  // namespace

LayerAnimation LayerAnimation::basic(std::string keyPath, LayerValue from, LayerValue to, double duration) {
  LayerAnimation a;
  a.kind = Kind::basic;
  a.keyPath = std::move(keyPath);
  a.parsedKeyPath.key = LayerKeyPath::parse(a.keyPath);
  a.fromValue = inSRGB(std::move(from));
  a.toValue = inSRGB(std::move(to));
  a.duration = duration;
  return a;
}

LayerAnimation LayerAnimation::keyframe(std::string keyPath, std::vector<LayerValue> values, std::vector<double> keyTimes,
                                        double duration) {
  LayerAnimation a;
  a.kind = Kind::keyframe;
  a.keyPath = std::move(keyPath);
  a.parsedKeyPath.key = LayerKeyPath::parse(a.keyPath);
  a.values = std::move(values);
  a.keyTimes = std::move(keyTimes);
  a.duration = duration;
  return a;
}

LayerAnimation LayerAnimation::group(std::vector<LayerAnimation> animations, double duration) {
  LayerAnimation a;
  a.kind = Kind::group;
  a.animations = std::move(animations);
  a.duration = duration;
  return a;
}

LayerAnimation LayerAnimation::fade(double duration) {
  LayerAnimation a;
  a.kind = Kind::fade;
  a.duration = duration;
  return a;
}

LayerAnimation LayerAnimation::fromAnimation(const Animation& animation, std::string keyPath, LayerValue from,
                                             LayerValue to, double begin) {
  double start = begin + animation.delaySeconds();
  if (const TimingCurve* curve = animation.timingCurve()) {
    double duration = animation.totalDuration() - animation.delaySeconds();
    return basic(std::move(keyPath), std::move(from), std::move(to), std::max(duration, 1e-6)).timed(*curve).beginning(start);
  }
  const Spring& spring = *animation.springMotion();
  double duration = std::max(spring.settlingDuration(), 1e-6);
  int samples = std::max(2, int(std::ceil(duration * 60)) + 1);
  std::vector<LayerValue> values;
  std::vector<double> times;
  for (int i = 0; i < samples; ++i) {
    double f = double(i) / double(samples - 1);
    values.push_back(interpolate(from, to, spring.value(f * duration)));
    times.push_back(f);
  }
  return keyframe(std::move(keyPath), std::move(values), std::move(times), duration).beginning(start);
}

namespace detail {

namespace {
void addUnknownKeyPaths(const LayerAnimation& animation, std::vector<std::string>& out) {
  if (animation.kind == LayerAnimation::Kind::group) {
    for (const auto& child : animation.animations) addUnknownKeyPaths(child, out);
  }
  const bool named = animation.kind == LayerAnimation::Kind::basic || animation.kind == LayerAnimation::Kind::keyframe;
  if (named && !animation.parsedKeyPath.key) out.push_back(animation.keyPath);
}
}  // namespace

std::vector<std::string> unknownKeyPaths(const LayerAnimation& animation) {
  std::vector<std::string> out;
  addUnknownKeyPaths(animation, out);
  return out;
}

void parseKeyPaths(LayerAnimation& animation) {
  for (auto& child : animation.animations) parseKeyPaths(child);
  if (animation.kind != LayerAnimation::Kind::basic && animation.kind != LayerAnimation::Kind::keyframe) return;
  const std::optional<LayerKeyPath>& parsed = animation.parsedKeyPath.key;
  if (!parsed || parsed->name() != animation.keyPath) animation.parsedKeyPath.key = LayerKeyPath::parse(animation.keyPath);
}

namespace {

bool fillsBackwards(FillMode m) { return m == FillMode::backwards || m == FillMode::both; }
bool fillsForwards(FillMode m) { return m == FillMode::forwards || m == FillMode::both; }

// The eased fraction of the animation at `time`, or absent when it shows nothing then.
std::optional<double> easedFraction(const LayerAnimation& a, double begin, double duration, double time) {
  double t = time - begin;
  if (t < 0) {
    if (!fillsBackwards(a.fillMode)) return std::nullopt;
    t = 0;
  }
  if (t >= duration - kTimeTolerance) {
    if (!fillsForwards(a.fillMode) && duration > 0) return std::nullopt;
    t = duration;
  }
  double progress = duration > 0 ? t / duration : 1;
  return a.timing.value(progress);
}

// Where a pixel travel stands at `time`, in device pixels, before rounding.
double travelPixels(const PixelTravel& t, double begin, double time, double pixelsPerPoint) {
  const double f = std::clamp((time - begin - t.delay) / t.duration, 0.0, 1.0);
  return (t.from + (t.to - t.from) * f) * pixelsPerPoint;
}

// The whole device pixel a travel standing at `pixels` shows: ties go towards its end, so the
// moment it reaches a half pixel already shows the next whole one.
double wholePixel(const PixelTravel& t, double pixels) {
  return t.to < t.from ? std::ceil(pixels - 0.5) : std::floor(pixels + 0.5);
}

// The seconds after the animation begins at which a travel stands at `pixels` device pixels:
// before its delay or after its end for a whole pixel beyond its start or end.
double secondsAtPixels(const PixelTravel& t, double pixels, double pixelsPerPoint) {
  return t.delay + t.duration * (pixels / pixelsPerPoint - t.from) / (t.to - t.from);
}

bool travels(const PixelTravel& t) { return t.from != t.to && t.duration > 0; }

// The eased fraction an animation with a pixel travel shows at `time`: the moment its travel
// stood on the nearest whole pixel. A whole pixel beyond the travel's start or end (one that
// starts between pixels) lies there too for a straight basic animation of a number (a
// translation), which the travel is; anything else holds its start or end there.
double steppedFraction(const LayerAnimation& a, double begin, double duration, double time, double pixelsPerPoint) {
  const PixelTravel& t = *a.pixelTravel;
  const double at = secondsAtPixels(t, wholePixel(t, travelPixels(t, begin, time, pixelsPerPoint)), pixelsPerPoint);
  const double progress = duration > 0 ? at / duration : 1;
  const auto isNumber = [](const std::optional<LayerValue>& v) { return v && std::holds_alternative<double>(*v); };
  const bool straight = a.kind == LayerAnimation::Kind::basic && a.timing == TimingCurve::linear() &&
                        isNumber(a.fromValue) && isNumber(a.toValue);
  if (straight) return progress;
  return a.timing.value(std::clamp(progress, 0.0, 1.0));
}

LayerValue keyframeValue(const LayerAnimation& a, double fraction) {
  const auto& v = a.values;
  if (v.size() == 1) return v.front();
  std::size_t n = v.size();
  auto timeOf = [&](std::size_t i) {
    return a.keyTimes.size() == n ? a.keyTimes[i] : double(i) / double(n - 1);
  };
  if (fraction <= timeOf(0)) return v.front();
  for (std::size_t i = 1; i < n; ++i) {
    double t0 = timeOf(i - 1), t1 = timeOf(i);
    if (fraction <= t1) return t1 > t0 ? interpolate(v[i - 1], v[i], (fraction - t0) / (t1 - t0)) : v[i];
  }
  return v.back();
}

}  // namespace

void applyAnimation(const LayerAnimation& a, double begin, double duration, double time, const LayerState& model,
                    LayerState& state, double pixelsPerPoint) {
  auto fraction = easedFraction(a, begin, duration, time);
  if (!fraction) return;
  if (a.pixelTravel && travels(*a.pixelTravel) && pixelsPerPoint > 0 && a.kind != LayerAnimation::Kind::group &&
      a.kind != LayerAnimation::Kind::fade)
    fraction = steppedFraction(a, begin, duration, time, pixelsPerPoint);
  switch (a.kind) {
    case LayerAnimation::Kind::basic:
    case LayerAnimation::Kind::keyframe: {
      const std::optional<LayerKeyPath>& key = a.parsedKeyPath.key;
      if (!key) return;
      if (a.kind == LayerAnimation::Kind::keyframe) {
        if (!a.values.empty()) key->write(state, keyframeValue(a, *fraction));
        return;
      }
      if (a.fromValue && a.toValue) {
        key->write(state, interpolate(*a.fromValue, *a.toValue, *fraction));
        return;
      }
      const LayerValue modelValue = key->read(model);
      key->write(state, interpolate(a.fromValue.value_or(modelValue), a.toValue.value_or(modelValue), *fraction));
      return;
    }
    case LayerAnimation::Kind::group: {
      // The children run in the group's own (eased) time.
      double local = *fraction * duration;
      for (const auto& child : a.animations) {
        double childDuration = child.duration > 0 ? child.duration : duration;
        applyAnimation(child, child.beginTime, childDuration, local, model, state, pixelsPerPoint);
      }
      return;
    }
    case LayerAnimation::Kind::fade:
      state.fadeProgress = *fraction;
      return;
  }
}

LayerValueSet animatedValues(const LayerAnimation& animation) {
  if (animation.kind == LayerAnimation::Kind::fade) return LayerValues::exact;
  LayerValueSet values = animation.parsedKeyPath.key ? animation.parsedKeyPath.key->values() : 0;
  for (const auto& child : animation.animations) values |= animatedValues(child);
  return values;
}

std::optional<double> nextPixelStep(const LayerAnimation& a, double begin, double time, double pixelsPerPoint) {
  if (!a.pixelTravel || !travels(*a.pixelTravel) || pixelsPerPoint <= 0) return std::nullopt;
  const PixelTravel& t = *a.pixelTravel;
  const double towards = t.to > t.from ? 1 : -1;
  // The half pixel at which the next whole one shows, unless that lies past the travel's end.
  const double half = wholePixel(t, travelPixels(t, begin, time, pixelsPerPoint)) + towards * 0.5;
  if ((half - t.to * pixelsPerPoint) * towards > 0) return std::nullopt;
  // A hair after it, so rounding the times of large layer clocks never shows the pixel before.
  constexpr double kPastTheHalf = 1e-5;
  return std::max(time, begin + secondsAtPixels(t, half, pixelsPerPoint) + kPastTheHalf);
}

}  // namespace detail
}  // namespace vorbel
