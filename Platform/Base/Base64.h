#pragma once
// Base64 with the standard alphabet and "=" padding.
#include <optional>
#include <string>
#include <string_view>

namespace vorbel {

std::string base64Encode(std::string_view bytes);

// The decoded bytes, or absent for text that is not padded standard Base64 (wrong length,
// characters outside the alphabet, white space, misplaced "=").
std::optional<std::string> base64Decode(std::string_view text);

}  // namespace vorbel
