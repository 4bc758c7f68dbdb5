#pragma once
// Values a view tree passes down to every view inside it. System values are plain fields;
// views declare their own keys:
//   struct SampleBeatKey { using Value = std::optional<double>; static Value defaultValue() { return {}; } };
//   env.get<SampleBeatKey>(); view.environment<SampleBeatKey>(beat);
// A key only view bodies read (never a view while it draws) says so with
//   static constexpr bool onlyBodiesRead = true;
// and then a new value redraws only what the bodies build differently from it.
#include "Platform/ViewKit/Color.h"
#include "Platform/ViewKit/Font.h"

#include <algorithm>
#include <concepts>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorbel {

namespace detail {
// While a body runs: the keys only bodies read that it has read, so that a new value of
// another such key leaves the body as it was.
inline thread_local std::vector<const void*>* bodyReads = nullptr;
}  // namespace detail

// The colour controls draw their active parts in (a slider's filled track, a switch that is on);
// absent: the accent colour.
struct TintKey {
  using Value = std::optional<Color>;
  static Value defaultValue() { return std::nullopt; }
};

class EnvironmentValues {
 public:
  // The platform's values.
  ColorScheme colorScheme = ColorScheme::light;
  std::string locale = "en_US";      // ICU locale identifier dates and times are written in
  std::string calendar = "gregorian";  // ICU calendar identifier
  std::string timeZone = "UTC";      // IANA time zone identifier
  bool reduceMotion = false;
  bool isEnabled = true;
  bool focusEffect = true;  // the focused view wears the kit's focus ring
  // Pixels per point of the surface being drawn; frames are snapped to its pixel grid. 0 lays
  // out exactly, without snapping (for measuring layouts in tests and tools).
  double displayScale = 1;

  // Text and drawing settings inherited by the views inside.
  Font font = Font::body();
  std::optional<ShapeStyle> foregroundStyle;  // absent: the primary colour of the scheme
  std::optional<int> lineLimit;
  TruncationMode truncationMode = TruncationMode::tail;
  double minimumScaleFactor = 1;
  double tracking = 0;
  bool monospacedDigit = false;
  TextAlignment multilineTextAlignment = TextAlignment::leading;
  ImageScale imageScale = ImageScale::medium;

  // The colour primary text and shapes take when no foreground style is set.
  Color primaryColor() const { return colorScheme == ColorScheme::dark ? Color::white() : Color::black(); }
  Color resolvedForeground() const;

  template <class Key>
  typename Key::Value get() const {
    if constexpr (requires { requires Key::onlyBodiesRead; }) {
      if (detail::bodyReads && std::find(detail::bodyReads->begin(), detail::bodyReads->end(), &tag<Key>) == detail::bodyReads->end())
        detail::bodyReads->push_back(&tag<Key>);
    }
    if (const void* v = find(&tag<Key>)) return *static_cast<const typename Key::Value*>(v);
    return Key::defaultValue();
  }
  template <class Key>
  void set(typename Key::Value value) {
    setShared<Key>(std::make_shared<const typename Key::Value>(std::move(value)));
  }
  // The value itself, not a copy: values that cannot be compared (actions) are equal only to
  // themselves, so a value kept and set again leaves the environment equal.
  template <class Key>
  void setShared(std::shared_ptr<const typename Key::Value> value) {
    using V = typename Key::Value;
    EqualFn eq = nullptr;
    if constexpr (std::equality_comparable<V>) {
      eq = [](const void* a, const void* b) { return *static_cast<const V*>(a) == *static_cast<const V*>(b); };
    }
    constexpr bool drawn = !requires { requires Key::onlyBodiesRead; };
    put(&tag<Key>, std::move(value), eq, drawn);
  }

  // How `other` differs from these values: not at all, only in keys only bodies read, or in
  // something a view may read while it draws.
  enum class Difference { none, onlyBodiesRead, drawn };
  Difference difference(const EnvironmentValues& other) const;

  bool operator==(const EnvironmentValues& other) const { return difference(other) == Difference::none; }
  // Equal in everything a view may read while it draws: keys only bodies read are left out.
  bool drawsAlike(const EnvironmentValues& other) const { return difference(other) != Difference::drawn; }
  // Whether any of these keys has another value (or none) in `other`.
  bool differsIn(const EnvironmentValues& other, const std::vector<const void*>& keys) const;

 private:
  using EqualFn = bool (*)(const void*, const void*);
  struct Entry {
    const void* key;
    std::shared_ptr<const void> value;
    EqualFn equal;  // null: values compare by identity
    bool drawn;     // a view may read it while it draws
  };
  template <class Key>
  static inline const char tag = 0;

  const Entry* entry(const void* key) const;
  const void* find(const void* key) const;
  // Equal values, or both absent.
  static bool sameValue(const Entry* a, const Entry* b);
  void put(const void* key, std::shared_ptr<const void> value, EqualFn equal, bool drawn);
  bool samePlainValues(const EnvironmentValues& other) const;

  std::shared_ptr<const std::vector<Entry>> custom_;
};

// Environment values a view graph hands down its tree: one immutable value shared by a node and
// every node inside that does not set values of its own, so handing them on copies a pointer
// and comparing two that are the same value costs nothing. Values that change are made anew.
class SharedEnvironment {
 public:
  SharedEnvironment();  // the default values
  explicit SharedEnvironment(EnvironmentValues values)
      : values_(std::make_shared<const EnvironmentValues>(std::move(values))) {}

  const EnvironmentValues& operator*() const { return *values_; }
  const EnvironmentValues* operator->() const { return values_.get(); }
  // Whether both are the one value (not merely equal values).
  bool isSameValueAs(const SharedEnvironment& other) const { return values_ == other.values_; }
  EnvironmentValues::Difference difference(const SharedEnvironment& other) const {
    return isSameValueAs(other) ? EnvironmentValues::Difference::none : values_->difference(*other.values_);
  }

 private:
  std::shared_ptr<const EnvironmentValues> values_;
};

}  // namespace vorbel
