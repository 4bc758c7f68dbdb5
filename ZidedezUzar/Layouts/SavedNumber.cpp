/*
 * Turns loosely stored settings into 64-bit whole numbers. savedWholeNumber picks a path by JSON
 * type: integers are taken directly, doubles go to nearestWholeNumber, and strings go through
 * wholeNumberInText, which parses a double and ends in the same rounding. snappedToSteps works
 * separately on a number already read.
 */
#include "ZidedezUzar/Layouts/SavedNumber.h"

#include "Platform/Base/Json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include <locale.h>
#include <stdlib.h>

namespace vorbel {

std::optional<std::int64_t> nearestWholeNumber(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  const double rounded = std::round(value);
  // 2^63 is exactly representable; anything at or beyond it saturates.
  constexpr double limit = 9223372036854775808.0;
  // The largest 64-bit integer has no exact double, so the test is against 2^63 itself. The range
  // checks must come before the cast, which is undefined for values outside the range.
  if (rounded >= limit) return std::numeric_limits<std::int64_t>::max();
  // Strictly less, because -2^63 is itself a valid result.
  if (rounded < -limit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(rounded);
}

std::optional<std::int64_t> wholeNumberInText(std::string_view text) {
  const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  // from_chars is locale-independent but refuses a leading plus sign, which strtod accepts.
  if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') {
    // A second sign keeps the plus in place, so "+-5" is refused by from_chars rather than read as
    // -5.
    text.remove_prefix(1);
  }
  double number = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, number);
  // Text with a tail, such as "12 GB", stops before the end and gives none.
  if (text.empty() || stop != end || error == std::errc::invalid_argument) return std::nullopt;
  if (error == std::errc::result_out_of_range) {
    // from_chars leaves the number unset here; the C library says whether it overflowed to
    // infinity (not finite: none) or underflowed towards zero.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
    // The copy supplies the terminating zero that strtod_l needs. "1e999" becomes infinity and
    // gives none; "1e-999" becomes 0.
    number = strtod_l(std::string(text).c_str(), nullptr, cLocale);
  }
  return nearestWholeNumber(number);
}

std::optional<std::int64_t> savedWholeNumber(const nlohmann::json* value) {
  if (value == nullptr) return std::nullopt;
  if (value->is_number_integer()) {
    // The JSON library counts unsigned values as integers too, so they are tested first and capped
    // before the signed cast.
    if (value->is_number_unsigned()) {
      const auto number = value->get<std::uint64_t>();
      return number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                 ? std::numeric_limits<std::int64_t>::max()
                 : static_cast<std::int64_t>(number);
    }
    return value->get<std::int64_t>();
  }
  if (value->is_number_float()) return nearestWholeNumber(value->get<double>());
  if (value->is_string()) return wholeNumberInText(value->get_ref<const std::string&>());
  return std::nullopt;
}

// Expects lowest not above highest and a step above 0. With lowest 10, highest 50 and step 5, the
// value 18 is 1.6 steps up, rounds to 2 and gives 20.
std::int64_t snappedToSteps(std::int64_t value, std::int64_t lowest, std::int64_t highest,
                            std::int64_t step) {
  const std::int64_t clamped = std::clamp(value, lowest, highest);
  const double steps = std::round(static_cast<double>(clamped - lowest) / static_cast<double>(step));
  return lowest + step * static_cast<std::int64_t>(steps);
}

}  // namespace vorbel
