#include "Platform/ViewKit/Layers/LayerState.h"

#include "Platform/ViewKit/Animation/Interpolation.h"

#include <array>
#include <atomic>
#include <cmath>
#include <tuple>

namespace vorbel {

namespace {
constexpr double kUnseenShift = 0.35;        // device pixels
constexpr double kPacedShift = 0.999;        // device pixels: less than a whole one
constexpr double kUnseenFade = 3.0 / 255;  // of full opacity
}  // namespace

bool LayerState::looksAlikeInMotion(const LayerState& other, double pixelsPerPoint, LayerValueSet mayDiffer) const {
  return alikeWithin(other, pixelsPerPoint, kUnseenShift, mayDiffer);
}

bool LayerState::looksAlikeAtPace(const LayerState& other, double pixelsPerPoint) const {
  return alikeWithin(other, pixelsPerPoint, kPacedShift, LayerValues::all);
}

namespace {
// The values of a state that must match exactly for two states to look alike: all but those
// that may move unseen. Every value is named here, so a new one does not compile until sorted.
auto exactValues(const LayerState& s) {
  const auto& [bounds, position, anchorPoint, zPosition, transform, opacity, hidden, cornerRadius, masksToBounds,
               backgroundColor, borderWidth, borderColor, contents, contentsScale, contentsGravity, contentsOnWholePixels,
               blurRadius, path, fillColor, strokeColor, lineWidth, lineCap, lineJoin, strokeStart, strokeEnd, fadeFrom,
               fadeProgress] = s;
  const auto& [translationX, translationY, rotationZ, scaleX, scaleY] = transform;
  (void)bounds, (void)position, (void)opacity, (void)cornerRadius, (void)backgroundColor, (void)borderColor,
      (void)blurRadius, (void)fillColor, (void)strokeColor, (void)translationX, (void)translationY;
  return std::tie(anchorPoint, zPosition, rotationZ, scaleX, scaleY, hidden, masksToBounds, borderWidth, contents,
                  contentsScale, contentsGravity, contentsOnWholePixels, path, lineWidth, lineCap, lineJoin, strokeStart,
                  strokeEnd, fadeFrom, fadeProgress);
}
}  // namespace

bool LayerState::alikeWithin(const LayerState& other, double pixelsPerPoint, double shift, LayerValueSet mayDiffer) const {
  if (mayDiffer == LayerValues::all && *this == other) return true;  // most layers of a moving tree stand still
  const double scale = pixelsPerPoint > 0 ? pixelsPerPoint : 1;  // 0: laid out exactly, drawn at 1
  const double unseen = shift / scale;
  auto near = [](double a, double b, double tolerance) { return std::abs(a - b) <= tolerance; };
  auto nearRect = [&](const Rect& a, const Rect& b) {
    return near(a.minX(), b.minX(), unseen) && near(a.minY(), b.minY(), unseen) &&
           near(a.width(), b.width(), unseen) && near(a.height(), b.height(), unseen);
  };
  // A colour a level or two off in each channel: a mark whose heat colour settles while it moves.
  auto nearColor = [&](const std::optional<Color>& a, const std::optional<Color>& b) {
    if (!a || !b) return a == b;
    return a->space == b->space && a->semantic == b->semantic && near(a->red, b->red, kUnseenFade) &&
           near(a->green, b->green, kUnseenFade) && near(a->blue, b->blue, kUnseenFade) &&
           near(a->opacity, b->opacity, kUnseenFade);
  };
  auto halfPixels = [&](const std::optional<double>& radius) { return radius ? std::lround(*radius * scale * 2) : 0; };
  // Only the values that may differ are looked at; the others are equal.
  auto may = [mayDiffer](LayerValueSet values) { return (mayDiffer & values) != 0; };
  return (!may(LayerValues::position) ||
          (near(position.x, other.position.x, unseen) && near(position.y, other.position.y, unseen))) &&
         (!may(LayerValues::bounds) || nearRect(bounds, other.bounds)) &&
         (!may(LayerValues::cornerRadius) || near(cornerRadius, other.cornerRadius, unseen)) &&
         (!may(LayerValues::translation) || (near(transform.translationX, other.transform.translationX, unseen) &&
                                             near(transform.translationY, other.transform.translationY, unseen))) &&
         (!may(LayerValues::opacity) || near(opacity, other.opacity, kUnseenFade)) &&
         (!may(LayerValues::blur) || halfPixels(blurRadius) == halfPixels(other.blurRadius)) &&
         (!may(LayerValues::backgroundColor) || nearColor(backgroundColor, other.backgroundColor)) &&
         (!may(LayerValues::borderColor) || nearColor(borderColor, other.borderColor)) &&
         (!may(LayerValues::fillColor) || nearColor(fillColor, other.fillColor)) &&
         (!may(LayerValues::strokeColor) || nearColor(strokeColor, other.strokeColor)) &&
         (!may(LayerValues::exact) || exactValues(*this) == exactValues(other));
}

bool LayerState::equalIn(const LayerState& other, LayerValueSet values) const {
  if (values == LayerValues::all) return *this == other;
  auto in = [values](LayerValueSet v) { return (values & v) != 0; };
  return (!in(LayerValues::position) || position == other.position) &&
         (!in(LayerValues::bounds) || bounds == other.bounds) &&
         (!in(LayerValues::cornerRadius) || cornerRadius == other.cornerRadius) &&
         (!in(LayerValues::translation) || (transform.translationX == other.transform.translationX &&
                                            transform.translationY == other.transform.translationY)) &&
         (!in(LayerValues::opacity) || opacity == other.opacity) &&
         (!in(LayerValues::blur) || blurRadius == other.blurRadius) &&
         (!in(LayerValues::backgroundColor) || backgroundColor == other.backgroundColor) &&
         (!in(LayerValues::borderColor) || borderColor == other.borderColor) &&
         (!in(LayerValues::fillColor) || fillColor == other.fillColor) &&
         (!in(LayerValues::strokeColor) || strokeColor == other.strokeColor) &&
         (!in(LayerValues::exact) || exactValues(*this) == exactValues(other));
}

Rect LayerState::frame() const {
  Size s = bounds.size;
  return {{position.x - anchorPoint.x * s.width, position.y - anchorPoint.y * s.height}, s};
}

void LayerState::setFrame(const Rect& f) {
  bounds.size = f.size;
  position = positionForFrame(f);
}

Point LayerState::positionForFrame(const Rect& f) const {
  return {f.minX() + anchorPoint.x * f.width(), f.minY() + anchorPoint.y * f.height()};
}

LayerValue interpolate(const LayerValue& from, const LayerValue& to, double fraction) {
  if (from.index() != to.index()) return fraction < 1 ? from : to;
  return std::visit(
      [&](const auto& a) -> LayerValue {
        using T = std::decay_t<decltype(a)>;
        return interpolate(a, std::get<T>(to), fraction);
      },
      from);
}

namespace {

template <class T>
const T* as(const LayerValue& v) {
  return std::get_if<T>(&v);
}

// What interpolate(from, to, fraction) gives when that is a T; absent when it is another kind.
template <class T>
std::optional<T> between(const LayerValue& from, const LayerValue& to, double fraction) {
  const T* a = as<T>(from);
  const T* b = as<T>(to);
  if (a && b) return interpolate(*a, *b, fraction);
  if (from.index() == to.index()) return std::nullopt;
  const T* either = fraction < 1 ? a : b;  // values of two kinds jump at the end
  return either ? std::optional<T>(*either) : std::nullopt;
}

// One row per key path: its name, how to read it, how to write it and, for a plain property, how
// to write a value between two (null: interpolated, then written).
struct KeyEntry {
  std::string_view name;
  LayerValue (*read)(const LayerState&);
  void (*write)(LayerState&, const LayerValue&);
  LayerValueSet values;
  void (*writeBetween)(LayerState&, const LayerValue&, const LayerValue&, double);
};

#define VORBEL_COLOR_KEY(keyName, member)                                                    \
  KeyEntry {                                                                                 \
    keyName, [](const LayerState& s) -> LayerValue { return s.member.value_or(Color::clear()); }, \
        [](LayerState& s, const LayerValue& v) {                                             \
          if (auto* c = as<Color>(v)) s.member = *c;                                         \
        },                                                                                   \
        LayerValues::member, [](LayerState& s, const LayerValue& from, const LayerValue& to, double f) { \
          if (auto c = between<Color>(from, to, f)) s.member = *c;                           \
        }                                                                                    \
  }
#define VORBEL_VALUE_KEY(keyName, Type, member, values)                                      \
  KeyEntry {                                                                                 \
    keyName, [](const LayerState& s) -> LayerValue { return s.member; },                     \
        [](LayerState& s, const LayerValue& v) {                                             \
          if (auto* x = as<Type>(v)) s.member = *x;                                          \
        },                                                                                   \
        values, [](LayerState& s, const LayerValue& from, const LayerValue& to, double f) {  \
          if (auto x = between<Type>(from, to, f)) s.member = *x;                            \
        }                                                                                    \
  }

#define VORBEL_NUMBER_KEY(keyName, member, values) VORBEL_VALUE_KEY(keyName, double, member, values)

const std::array kKeys = {
    VORBEL_VALUE_KEY("bounds", Rect, bounds, LayerValues::bounds),
    VORBEL_VALUE_KEY("bounds.origin", Point, bounds.origin, LayerValues::bounds),
    VORBEL_VALUE_KEY("bounds.size", Size, bounds.size, LayerValues::bounds),
    VORBEL_NUMBER_KEY("bounds.origin.x", bounds.origin.x, LayerValues::bounds),
    VORBEL_NUMBER_KEY("bounds.origin.y", bounds.origin.y, LayerValues::bounds),
    VORBEL_NUMBER_KEY("bounds.size.width", bounds.size.width, LayerValues::bounds),
    VORBEL_NUMBER_KEY("bounds.size.height", bounds.size.height, LayerValues::bounds),
    VORBEL_VALUE_KEY("position", Point, position, LayerValues::position),
    VORBEL_NUMBER_KEY("position.x", position.x, LayerValues::position),
    VORBEL_NUMBER_KEY("position.y", position.y, LayerValues::position),
    VORBEL_VALUE_KEY("anchorPoint", Point, anchorPoint, LayerValues::exact),
    VORBEL_NUMBER_KEY("zPosition", zPosition, LayerValues::exact),
    VORBEL_NUMBER_KEY("opacity", opacity, LayerValues::opacity),
    VORBEL_NUMBER_KEY("cornerRadius", cornerRadius, LayerValues::cornerRadius),
    VORBEL_COLOR_KEY("backgroundColor", backgroundColor),
    VORBEL_NUMBER_KEY("borderWidth", borderWidth, LayerValues::exact),
    VORBEL_COLOR_KEY("borderColor", borderColor),
    VORBEL_NUMBER_KEY("transform.translation.x", transform.translationX, LayerValues::translation),
    VORBEL_NUMBER_KEY("transform.translation.y", transform.translationY, LayerValues::translation),
    VORBEL_NUMBER_KEY("transform.rotation.z", transform.rotationZ, LayerValues::exact),
    VORBEL_NUMBER_KEY("transform.rotation", transform.rotationZ, LayerValues::exact),
    VORBEL_NUMBER_KEY("transform.scale.x", transform.scaleX, LayerValues::exact),
    VORBEL_NUMBER_KEY("transform.scale.y", transform.scaleY, LayerValues::exact),
    KeyEntry{"transform.scale", [](const LayerState& s) -> LayerValue { return s.transform.scaleX; },
             [](LayerState& s, const LayerValue& v) {
               if (auto* d = as<double>(v)) s.transform.scaleX = s.transform.scaleY = *d;
             },
             LayerValues::exact, nullptr},
    KeyEntry{"filters.blur.inputRadius", [](const LayerState& s) -> LayerValue { return s.blurRadius.value_or(0); },
             [](LayerState& s, const LayerValue& v) {
               // Only a layer that has the blur filter can have its radius changed.
               if (auto* d = as<double>(v); d && s.blurRadius) s.blurRadius = *d;
             },
             LayerValues::blur, nullptr},
    VORBEL_NUMBER_KEY("strokeStart", strokeStart, LayerValues::exact),
    VORBEL_NUMBER_KEY("strokeEnd", strokeEnd, LayerValues::exact),
    VORBEL_COLOR_KEY("strokeColor", strokeColor),
    VORBEL_COLOR_KEY("fillColor", fillColor),
    VORBEL_NUMBER_KEY("lineWidth", lineWidth, LayerValues::exact),
};

#undef VORBEL_NUMBER_KEY
#undef VORBEL_COLOR_KEY
#undef VORBEL_VALUE_KEY

// Counted for tests, from any thread.
constinit std::atomic<std::uint64_t> keyPathsParsedCount{0};
}  // namespace

std::uint64_t LayerKeyPath::parsedNames() { return keyPathsParsedCount.load(std::memory_order_relaxed); }

std::optional<LayerKeyPath> LayerKeyPath::parse(std::string_view name) {
  keyPathsParsedCount.fetch_add(1, std::memory_order_relaxed);
  for (std::size_t i = 0; i < kKeys.size(); ++i) {
    if (kKeys[i].name == name) return LayerKeyPath(int(i));
  }
  return std::nullopt;
}

std::string_view LayerKeyPath::name() const { return kKeys[std::size_t(index_)].name; }
LayerValueSet LayerKeyPath::values() const { return kKeys[std::size_t(index_)].values; }
LayerValue LayerKeyPath::read(const LayerState& state) const { return kKeys[std::size_t(index_)].read(state); }
void LayerKeyPath::write(LayerState& state, const LayerValue& value) const { kKeys[std::size_t(index_)].write(state, value); }
void LayerKeyPath::writeBetween(LayerState& state, const LayerValue& from, const LayerValue& to, double fraction) const {
  const KeyEntry& key = kKeys[std::size_t(index_)];
  if (key.writeBetween) {
    key.writeBetween(state, from, to, fraction);
  } else {
    key.write(state, interpolate(from, to, fraction));
  }
}

}  // namespace vorbel
