#pragma once
// The one-step undo offered after a value is reset to its default. Any other change after
// the reset forgets it.
#include <optional>
#include <utility>

namespace vorbel {

template <class V>
struct ResetUndo {
  std::optional<V> before;  // the value before the reset that can still be undone
  std::optional<V> result;  // the value the reset produced

  bool canUndo() const { return before.has_value(); }

  // A reset to the same value keeps whatever undo point was recorded earlier.
  void didReset(const V& from, const V& to) {
    if (from == to) return;
    before = from;
    result = to;
  }

  // Called after every change of the value, the reset's own included.
  void didChange(const V& value) {
    if (result && *result == value) return;
    before.reset();
    result.reset();
  }

  std::optional<V> undo() {
    std::optional<V> value = std::move(before);
    before.reset();
    result.reset();
    return value;
  }

  bool operator==(const ResetUndo&) const = default;
};

}  // namespace vorbel
