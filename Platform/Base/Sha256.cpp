/*
 * Hashes through the shared crypto library; the text overload and sha256Hex both end in the span
 * version, so its exception reaches their callers too.
 */
#include "Platform/Base/Sha256.h"

#include <stdexcept>

#include "Platform/Base/CryptoLibrary.h"

namespace vorbel {

Sha256Digest sha256(std::span<const std::uint8_t> bytes) {
  const CryptoFunctions* crypto = CryptoLibrary::shared();
  Sha256Digest digest{};
  unsigned int size = 0;
  // The null test must come first, as the later conditions call through the pointer.
  if (!crypto ||
      crypto->digest(bytes.data(), bytes.size(), digest.data(), &size, crypto->sha256(), nullptr) != 1 ||
      size != digest.size()) {
    throw std::runtime_error("SHA-256 is not available");
  }
  return digest;
}

Sha256Digest sha256(std::string_view bytes) {
  return sha256(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::string lowercaseHex(const Sha256Digest& digest) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(digest.size() * 2);
  for (std::uint8_t byte : digest) {
    // The high half goes first and zeros are kept, so 0x0A becomes "0a".
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0F];
  }
  return text;
}

std::string sha256Hex(std::string_view bytes) { return lowercaseHex(sha256(bytes)); }

}  // namespace vorbel
