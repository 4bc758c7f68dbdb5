/*
 * Makes, reads and writes 16-byte UUIDs. Reading and writing share the dash offsets of the text
 * form, so text written here reads back to the same bytes.
 */
#include "Platform/Base/Uuid.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string_view>

namespace vorbel {

namespace {

constexpr std::string_view kUpperHex = "0123456789ABCDEF";

bool isDashPosition(std::size_t i) { return i == 8 || i == 13 || i == 18 || i == 23; }

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void fillRandom(std::uint8_t* data, std::size_t size) {
  std::size_t filled = 0;
  while (filled < size) {
    // getrandom may hand over fewer bytes than asked or be interrupted by a signal, so the loop
    // goes on from `filled`.
    ssize_t n = ::getrandom(data + filled, size - filled, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error(std::string("getrandom failed: ") + std::strerror(errno));
    }
    filled += static_cast<std::size_t>(n);
  }
}

}  // namespace

Uuid Uuid::random() {
  Bytes bytes;
  fillRandom(bytes.data(), bytes.size());
  // Only the top bits are replaced: 0xAB in byte 6 becomes 0x4B, and 0xFF in byte 8 becomes 0xBF.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  return Uuid(bytes);
}

std::optional<Uuid> Uuid::fromString(std::string_view text) {
  if (text.size() != 36) return std::nullopt;
  Bytes bytes{};
  std::size_t nibble = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (isDashPosition(i)) {
      if (text[i] != '-') return std::nullopt;
      continue;
    }
    int value = hexValue(text[i]);
    if (value < 0) return std::nullopt;
    // The second digit of a pair shifts the first up: "E6" gives 0x0E, then 0xE6. The 32 digits
    // beside the four dashes fill the 16 bytes exactly.
    bytes[nibble / 2] = static_cast<std::uint8_t>(bytes[nibble / 2] << 4 | value);
    ++nibble;
  }
  return Uuid(bytes);
}

std::string Uuid::uuidString() const {
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < bytes_.size(); ++i) {
    // The length so far is the next offset: after four bytes it is 8, so a dash goes in.
    if (isDashPosition(text.size())) text += '-';
    text += kUpperHex[bytes_[i] >> 4];
    text += kUpperHex[bytes_[i] & 0x0F];
  }
  return text;
}

}  // namespace vorbel

std::size_t std::hash<vorbel::Uuid>::operator()(const vorbel::Uuid& uuid) const noexcept {
  return std::hash<std::string_view>()(
      std::string_view(reinterpret_cast<const char*>(uuid.bytes().data()), uuid.bytes().size()));
}
