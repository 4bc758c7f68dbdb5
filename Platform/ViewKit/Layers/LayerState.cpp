/*
 * Compares, copies and blends the values of layer states, and reaches single values by key path
 * name. eachIn ties each bit of a LayerValueSet to the fields it stands for, and alikeWithin,
 * equalIn and assignIn are passes over it with different callbacks. A name goes through
 * LayerKeyPath::parse, which yields an index into kKeys; reading, writing and asking for the value
 * set then go through that row. The row's set uses the same bits as eachIn, so a caller can write
 * through a key and then compare or copy just the values it may have touched. The table is
 * constant, and the only state shared between calls is the atomic count of parsed names.
 */
#include "Platform/ViewKit/Layers/LayerState.h"

#include "Platform/ViewKit/Animation/Interpolation.h"

#include <array>
#include <atomic>
#include <cmath>
#include <tuple>
#include <type_traits>

namespace vorbel {

namespace {
constexpr double kUnseenShift = 0.35;        // device pixels
constexpr double kPacedShift = 0.999;        // device pixels: less than a whole one
// Serves opacity and colour channels alike and does not depend on the scale. It is about 0.0118,
// so an opacity going from 0.50 to 0.51 passes as unchanged and one going to 0.52 does not.
constexpr double kUnseenFade = 3.0 / 255;  // of full opacity
}  // namespace

bool LayerState::looksAlikeInMotion(const LayerState& other, double pixelsPerPoint, LayerValueSet mayDiffer) const {
  return alikeWithin(other, pixelsPerPoint, kUnseenShift, mayDiffer);
}

// Differs from looksAlikeInMotion only in the wider shift, so with the same scale and set, two
// states alike in motion are alike at this pace too.
bool LayerState::looksAlikeAtPace(const LayerState& other, double pixelsPerPoint, LayerValueSet mayDiffer) const {
  return alikeWithin(other, pixelsPerPoint, kPacedShift, mayDiffer);
}

namespace {
// The values of a state that must match exactly for two states to look alike: all but those
// that may move unseen. Every value is named here, so a new one does not compile until sorted.
// `S` is a LayerState, const or not: the values are tied to be compared or assigned.
template <class S>
auto exactValues(S& s) {
  // The names bind by position, so they must follow the order in which LayerState declares its
  // fields. Swapping two fields of one type there would still compile and bind the wrong ones
  // here.
  auto& [bounds, position, anchorPoint, zPosition, transform, opacity, hidden, cornerRadius, masksToBounds,
         backgroundColor, borderWidth, borderColor, contents, contentsScale, contentsGravity, contentsOnWholePixels,
         blurRadius, path, fillColor, strokeColor, lineWidth, lineCap, lineJoin, strokeStart, strokeEnd, fadeFrom,
         fadeProgress] = s;
  // The transform is split because its translation is compared with a tolerance while its rotation
  // and scales must match exactly.
  auto& [translationX, translationY, rotationZ, scaleX, scaleY] = transform;
  (void)bounds, (void)position, (void)opacity, (void)cornerRadius, (void)backgroundColor, (void)borderColor,
      (void)blurRadius, (void)fillColor, (void)strokeColor, (void)translationX, (void)translationY;
  // A tuple of references, not copies: comparing it reads the state's own fields, and assigning to
  // it writes them. The values left out here are those eachIn lists under their own bits.
  return std::tie(anchorPoint, zPosition, rotationZ, scaleX, scaleY, hidden, masksToBounds, borderWidth, contents,
                  contentsScale, contentsGravity, contentsOnWholePixels, path, lineWidth, lineCap, lineJoin, strokeStart,
                  strokeEnd, fadeFrom, fadeProgress);
}

// Whether `each(set, value of a, value of b)` holds for every value of the sets in `values`, in
// order, stopping at the first that does not: the one list of which value belongs to which set.
// A value is read only when its set is asked for.
template <class A, class B, class Each>
bool eachIn(A& a, B& b, LayerValueSet values, const Each& each) {
  // A set that was not asked for counts as holding, so an empty `values` gives true without
  // reading anything. With position | opacity, for example, only those two fields reach `each`.
  const auto holds = [&](LayerValueSet set, const auto& value) { return (values & set) == 0 || each(set, value(a), value(b)); };
  // Translation is listed twice because x and y share one bit. The accessors return references so
  // that assignIn can write through them; the last one returns its tuple by value, as that is a
  // temporary which holds references itself.
  return holds(LayerValues::position, [](auto& s) -> auto& { return s.position; }) &&
         holds(LayerValues::bounds, [](auto& s) -> auto& { return s.bounds; }) &&
         holds(LayerValues::cornerRadius, [](auto& s) -> auto& { return s.cornerRadius; }) &&
         holds(LayerValues::translation, [](auto& s) -> auto& { return s.transform.translationX; }) &&
         holds(LayerValues::translation, [](auto& s) -> auto& { return s.transform.translationY; }) &&
         holds(LayerValues::opacity, [](auto& s) -> auto& { return s.opacity; }) &&
         holds(LayerValues::blur, [](auto& s) -> auto& { return s.blurRadius; }) &&
         holds(LayerValues::backgroundColor, [](auto& s) -> auto& { return s.backgroundColor; }) &&
         holds(LayerValues::borderColor, [](auto& s) -> auto& { return s.borderColor; }) &&
         holds(LayerValues::fillColor, [](auto& s) -> auto& { return s.fillColor; }) &&
         holds(LayerValues::strokeColor, [](auto& s) -> auto& { return s.strokeColor; }) &&
         holds(LayerValues::exact, [](auto& s) { return exactValues(s); });
}
}  // namespace

bool LayerState::alikeWithin(const LayerState& other, double pixelsPerPoint, double shift, LayerValueSet mayDiffer) const {
  // Full equality is tried only when every value is in question. With a narrower set the caller
  // already knows the rest to be equal, and comparing everything would undo the saving.
  if (mayDiffer == LayerValues::all && *this == other) return true;  // most layers of a moving tree stand still
  const double scale = pixelsPerPoint > 0 ? pixelsPerPoint : 1;  // 0: laid out exactly, drawn at 1
  // The shift is in device pixels but the state is in points, hence the division; the line above
  // keeps the divisor positive.
  const double unseen = shift / scale;
  auto near = [](double a, double b, double tolerance) { return std::abs(a - b) <= tolerance; };
  // Places, sizes and corners within what the eye tells apart; a fade, or a colour a level or two
  // off in each channel (a mark whose heat colour settles while it moves); a blur of the same half
  // device pixel; the rest exactly.
  return eachIn(*this, other, mayDiffer, [&](LayerValueSet set, const auto& a, const auto& b) {
    using Value = std::decay_t<decltype(a)>;
    // Opacity is a fraction, not a length, so it takes the fade tolerance; corner radius and
    // translation take the shift.
    if constexpr (std::is_same_v<Value, double>) {
      return near(a, b, set == LayerValues::opacity ? kUnseenFade : unseen);
    } else if constexpr (std::is_same_v<Value, Point>) {
      return near(a.x, b.x, unseen) && near(a.y, b.y, unseen);
    } else if constexpr (std::is_same_v<Value, Rect>) {
      return near(a.minX(), b.minX(), unseen) && near(a.minY(), b.minY(), unseen) &&
             near(a.width(), b.width(), unseen) && near(a.height(), b.height(), unseen);
    } else if constexpr (std::is_same_v<Value, std::optional<Color>>) {
      // Two absent colours are alike, but an absent one never matches a present one, even a clear
      // one, although a key path reads both as clear.
      if (!a || !b) return a == b;
      // Channels are only compared within the same space and semantic, which must match exactly.
      return a->space == b->space && a->semantic == b->semantic && near(a->red, b->red, kUnseenFade) &&
             near(a->green, b->green, kUnseenFade) && near(a->blue, b->blue, kUnseenFade) &&
             near(a->opacity, b->opacity, kUnseenFade);
    } else if constexpr (std::is_same_v<Value, std::optional<double>>) {
      // The radius is rounded to a step, not compared by distance, and `shift` plays no part. At 2
      // pixels per point, radii 4.0 and 4.1 give 16 and 16.4, both step 16, and are alike; 4.2
      // gives 16.8, step 17, and is not. An absent blur counts as step 0, like a radius of 0.
      const auto halfPixels = [&](const std::optional<double>& radius) { return radius ? std::lround(*radius * scale * 2) : 0; };
      return halfPixels(a) == halfPixels(b);
    } else {
      // Reached by the tuple of exact values. Contents, fadeFrom and path are shared pointers, so
      // an equal picture in another object counts as different.
      return a == b;
    }
  });
}

// No tolerance here, unlike alikeWithin: an absent blur and a blur of 0 differ.
bool LayerState::equalIn(const LayerState& other, LayerValueSet values) const {
  if (values == LayerValues::all) return *this == other;
  return eachIn(*this, other, values, [](LayerValueSet, const auto& a, const auto& b) { return a == b; });
}

void LayerState::assignIn(const LayerState& other, LayerValueSet values) {
  if (values == LayerValues::all) {
    *this = other;
    return;
  }
  // `auto&&` lets the temporary tuple of exact values bind as well as plain fields; assigning to
  // the tuple writes through its references into this state. The callback returns true because
  // eachIn would otherwise stop after the first value.
  eachIn(*this, other, values, [](LayerValueSet, auto&& a, const auto& b) {
    a = b;
    return true;
  });
}

Rect LayerState::frame() const {
  Size s = bounds.size;
  // The anchor is a fraction of the size: position (100, 100), anchor (0.5, 0.5) and size 40 by 20
  // give an origin of (80, 90).
  return {{position.x - anchorPoint.x * s.width, position.y - anchorPoint.y * s.height}, s};
}

// The position is worked out from `f` and the anchor point alone, so a later change of anchorPoint
// moves the frame unless this is called again.
void LayerState::setFrame(const Rect& f) {
  bounds.size = f.size;
  position = positionForFrame(f);
}

// The inverse of frame(): an origin of (80, 90) and a size of 40 by 20 with a centred anchor give
// back (100, 100).
Point LayerState::positionForFrame(const Rect& f) const {
  return {f.minX() + anchorPoint.x * f.width(), f.minY() + anchorPoint.y * f.height()};
}

LayerValue interpolate(const LayerValue& from, const LayerValue& to, double fraction) {
  // Values of different kinds cannot be blended, so the result stays at `from` and jumps to `to`
  // once the fraction reaches 1.
  if (from.index() != to.index()) return fraction < 1 ? from : to;
  return std::visit(
      [&](const auto& a) -> LayerValue {
        using T = std::decay_t<decltype(a)>;
        // The kinds are known to match by now, so std::get cannot throw. Each kind in LayerValue
        // needs its own interpolate overload: without one, the arguments would convert back to
        // LayerValue and this function would call itself without end.
        return interpolate(a, std::get<T>(to), fraction);
      },
      from);
}

namespace {

// Null when the value holds another kind, which is how the writers in the table come to ignore a
// mismatched value.
template <class T>
const T* as(const LayerValue& v) {
  return std::get_if<T>(&v);
}

// One row per key path: its name, how to read it and how to write it.
struct KeyEntry {
  std::string_view name;
  // Plain function pointers, so the lambdas in the table must capture nothing.
  LayerValue (*read)(const LayerState&);
  void (*write)(LayerState&, const LayerValue&);
  // Must cover every field `write` can change, since comparing or copying by this set passes over
  // the others.
  LayerValueSet values;
};

// `member` names both the field of LayerState and the constant of LayerValues, so the two must be
// spelled alike. Writing a colour always makes it present: an absent colour read and written back
// becomes a clear one, and the state no longer equals what it was.
#define VORBEL_COLOR_KEY(keyName, member)                                                    \
  KeyEntry {                                                                                 \
    keyName, [](const LayerState& s) -> LayerValue { return s.member.value_or(Color::clear()); }, \
        [](LayerState& s, const LayerValue& v) {                                             \
          if (auto* c = as<Color>(v)) s.member = *c;                                         \
        },                                                                                   \
        LayerValues::member                                                                  \
  }
// `member` may be a nested path such as bounds.size.width, so the set is given separately instead
// of being derived from the name. `Type` must be one of the kinds in LayerValue.
#define VORBEL_VALUE_KEY(keyName, Type, member, values)                                      \
  KeyEntry {                                                                                 \
    keyName, [](const LayerState& s) -> LayerValue { return s.member; },                     \
        [](LayerState& s, const LayerValue& v) {                                             \
          if (auto* x = as<Type>(v)) s.member = *x;                                          \
        },                                                                                   \
        values                                                                               \
  }

#define VORBEL_NUMBER_KEY(keyName, member, values) VORBEL_VALUE_KEY(keyName, double, member, values)

// A LayerKeyPath is compared by its index here, so the two rotation names reach the same value but
// are unequal as key paths. Keys for part of a value carry the set of the whole: writing
// "bounds.size.width" marks all of the bounds.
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
               // Sets both axes while the reader returns only x: scales of 2 and 1 read as 2, and
               // writing that back makes both 2.
               if (auto* d = as<double>(v)) s.transform.scaleX = s.transform.scaleY = *d;
             },
             LayerValues::exact},
    KeyEntry{"filters.blur.inputRadius", [](const LayerState& s) -> LayerValue { return s.blurRadius.value_or(0); },
             [](LayerState& s, const LayerValue& v) {
               // Only a layer that has the blur filter can have its radius changed.
               if (auto* d = as<double>(v); d && s.blurRadius) s.blurRadius = *d;
             },
             LayerValues::blur},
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

// Relaxed order is enough because the count guards no other data.
std::uint64_t LayerKeyPath::parsedNames() { return keyPathsParsedCount.load(std::memory_order_relaxed); }

std::optional<LayerKeyPath> LayerKeyPath::parse(std::string_view name) {
  // Counted before the search, so names that turn out to be unknown are included.
  keyPathsParsedCount.fetch_add(1, std::memory_order_relaxed);
  // A linear search by exact, case-sensitive name. The result is a small value that can be kept,
  // which spares repeating the search for each read or write.
  for (std::size_t i = 0; i < kKeys.size(); ++i) {
    if (kKeys[i].name == name) return LayerKeyPath(int(i));
  }
  return std::nullopt;
}

// The index needs no range check here or below: the constructor is private, and parse passes it
// only indices of existing rows.
std::string_view LayerKeyPath::name() const { return kKeys[std::size_t(index_)].name; }
LayerValueSet LayerKeyPath::values() const { return kKeys[std::size_t(index_)].values; }
LayerValue LayerKeyPath::read(const LayerState& state) const { return kKeys[std::size_t(index_)].read(state); }
void LayerKeyPath::write(LayerState& state, const LayerValue& value) const { kKeys[std::size_t(index_)].write(state, value); }

}  // namespace vorbel
