/*
 * Converts four-character codes to 32-bit numbers and back, and turns a controller value's typed
 * bytes into a double. Input that does not fit gives none, not a partial result.
 */
#include "MachineSensors/Sampling/SMCKeyReader.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace vorbel {

std::optional<std::uint32_t> fourCharCode(std::string_view text) {
  if (text.size() != 4) return std::nullopt;
  std::uint32_t code = 0;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) return std::nullopt;
    // Earlier characters move up one byte each round, so "#KEY" becomes 0x234B4559.
    code = (code << 8) | byte;
  }
  return code;
}

std::optional<std::string> fourCharText(std::uint32_t code) {
  std::string text(4, ' ');
  for (int i = 0; i < 4; ++i) {
    const auto byte = static_cast<unsigned char>(code >> (8 * (3 - i)));
    if (byte < 32 || byte > 126) return std::nullopt;
    text[static_cast<std::size_t>(i)] = static_cast<char>(byte);
  }
  return text;
}

// Type names are compared with their trailing space, so "ui8" without it gives none. Bytes beyond
// the type's width are ignored.
std::optional<double> SMCValue::number() const {
  const auto bigEndian = [&](std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) value = (value << 8) | bytes[i];
    return static_cast<double>(value);
  };
  if (dataType == "flt ") {
    if (bytes.size() < 4) return std::nullopt;
    std::uint32_t raw = 0;
    // Floats are read least significant byte first, unlike the integer types: 00 00 20 42 becomes
    // 0x42200000, which is 40.
    for (std::size_t i = 0; i < 4; ++i) raw |= std::uint32_t(bytes[i]) << (8 * i);
    const float value = std::bit_cast<float>(raw);
    if (!std::isfinite(value)) return std::nullopt;
    return value;
  }
  // The low two bits are a fraction: 1F 40 is 8000 and gives 2000.
  if (dataType == "fpe2") return bytes.size() < 2 ? std::nullopt : std::optional(bigEndian(2) / 4);
  if (dataType == "ui8 ") return bytes.size() < 1 ? std::nullopt : std::optional(bigEndian(1));
  if (dataType == "ui16") return bytes.size() < 2 ? std::nullopt : std::optional(bigEndian(2));
  if (dataType == "ui32") return bytes.size() < 4 ? std::nullopt : std::optional(bigEndian(4));
  return std::nullopt;
}

}  // namespace vorbel
