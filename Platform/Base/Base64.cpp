#include "Platform/Base/Base64.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "Platform/Base/CryptoLibrary.h"

namespace vorbel {

namespace {

// OpenSSL takes int lengths; larger inputs go through in whole blocks of this many groups.
constexpr std::size_t kGroupsPerChunk = std::size_t{1} << 20;

bool isAlphabet(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '/';
}

// The number of "=" at the end, or absent when the text is not well-formed padded Base64.
// OpenSSL's block decoder skips white space and does not place padding, so it is checked here.
std::optional<std::size_t> paddingOfWellFormed(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::size_t padding = 0;
  while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
  std::string_view body = text.substr(0, text.size() - padding);
  if (!std::all_of(body.begin(), body.end(), isAlphabet)) return std::nullopt;
  return padding;
}

}  // namespace

std::string base64Encode(std::string_view bytes) {
  const CryptoFunctions* crypto = CryptoLibrary::shared();
  if (!crypto) throw std::runtime_error("Base64 is not available");
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  constexpr std::size_t chunkBytes = kGroupsPerChunk * 3;
  for (std::size_t offset = 0; offset < bytes.size(); offset += chunkBytes) {
    std::size_t size = std::min(chunkBytes, bytes.size() - offset);
    std::string chunk((size + 2) / 3 * 4 + 1, '\0');  // the encoder adds a final NUL
    int written = crypto->encodeBlock(reinterpret_cast<unsigned char*>(chunk.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data() + offset),
                                  static_cast<int>(size));
    text.append(chunk.data(), static_cast<std::size_t>(written));
  }
  return text;
}

std::optional<std::string> base64Decode(std::string_view text) {
  std::optional<std::size_t> padding = paddingOfWellFormed(text);
  if (!padding) return std::nullopt;
  const CryptoFunctions* crypto = CryptoLibrary::shared();
  if (!crypto) return std::nullopt;
  std::string bytes;
  bytes.reserve(text.size() / 4 * 3);
  constexpr std::size_t chunkChars = kGroupsPerChunk * 4;
  for (std::size_t offset = 0; offset < text.size(); offset += chunkChars) {
    std::size_t size = std::min(chunkChars, text.size() - offset);
    std::string chunk(size / 4 * 3, '\0');
    int written = crypto->decodeBlock(reinterpret_cast<unsigned char*>(chunk.data()),
                                  reinterpret_cast<const unsigned char*>(text.data() + offset),
                                  static_cast<int>(size));
    if (written < 0) return std::nullopt;
    bytes.append(chunk.data(), static_cast<std::size_t>(written));
  }
  // The block decoder writes a zero byte for each "=".
  bytes.resize(bytes.size() - *padding);
  return bytes;
}

}  // namespace vorbel
