#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace vorbel {

// The text read as a whole decimal number: an optional single "+" or "-", then ASCII digits
// only, within the signed 64-bit range. Nothing else is accepted (no blanks, no units).
std::optional<std::int64_t> strictWholeNumber(std::string_view text);

}  // namespace vorbel
