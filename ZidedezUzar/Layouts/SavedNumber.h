#pragma once
// Sizes kept in the settings store come back in whatever form an older or damaged store holds:
// an integer, a double or text. These helpers read them leniently and snap them into steps.
#include <cstdint>
#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace vorbel {

// The whole number (halves away from zero) of a finite number, or of text holding one once
// spaces and tabs are trimmed from both ends (C-locale decimal, the whole text consumed).
// None for anything else. Values beyond the 64-bit range saturate at its ends.
std::optional<std::int64_t> savedWholeNumber(const nlohmann::json* value);
std::optional<std::int64_t> wholeNumberInText(std::string_view text);
std::optional<std::int64_t> nearestWholeNumber(double value);

// `value` clamped into [lowest, highest] and moved to the nearest step of `step` above `lowest`
// (halves away from zero).
std::int64_t snappedToSteps(std::int64_t value, std::int64_t lowest, std::int64_t highest,
                            std::int64_t step);

}  // namespace vorbel
