#pragma once
// The control for a whole number: minus, a field the number can be typed into, plus and the
// unit. It only reports: a direction to `step`, a typed number to `set`; the owner clamps,
// stores and draws it again. Its three focus stops are the id with ".less", ".value", ".more".
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/ViewKit/View.h"

namespace vorbel {

struct NumberStepperRow {
  std::string id;
  std::string title;     // spoken
  std::string subtitle;  // spoken hint
  std::int64_t value = 0;
  std::string unit;
  std::string spokenUnit;
  std::int64_t lowest = 0;  // the owner's range, only to dim the buttons
  std::int64_t highest = 0;
  std::function<void(std::int64_t)> step;  // -1 or +1
  std::function<void(std::int64_t)> set;   // a typed number, not clamped
  bool forPicture = false;

  // What a commit of `typed` reports: the number when it reads as one (blanks and tabs around
  // it allowed) and differs from `value`.
  static std::optional<std::int64_t> committed(std::string_view typed, std::int64_t value);

  View body(BodyContext& cx) const;
};

}  // namespace vorbel
