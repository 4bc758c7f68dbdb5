/*
 * Declares SHA-256 over raw bytes or the bytes of a text, answering the 32-byte digest or its
 * hexadecimal spelling.
 */
#pragma once
// SHA-256 digests.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vorbel {

using Sha256Digest = std::array<std::uint8_t, 32>;

Sha256Digest sha256(std::span<const std::uint8_t> bytes);
Sha256Digest sha256(std::string_view bytes);

// 64 lower-case hexadecimal digits.
std::string lowercaseHex(const Sha256Digest& digest);
std::string sha256Hex(std::string_view bytes);

}  // namespace vorbel
