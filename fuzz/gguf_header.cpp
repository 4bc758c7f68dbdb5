// links: zidedez_uzar
// Feeds arbitrary bytes to the GGUF header reader as the whole file.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "ZidedezUzar/LocalAI/GGUFHeader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const vorbel::GGUFHeader::ReadFunction read =
      [&](std::uint64_t offset, std::uint64_t length) -> std::optional<std::vector<std::uint8_t>> {
    if (offset > size) return std::nullopt;
    const std::uint64_t end = offset + std::min<std::uint64_t>(length, size - offset);
    return std::vector<std::uint8_t>(data + offset, data + end);
  };
  (void)vorbel::GGUFHeader::kvCacheShape(read);
  return 0;
}
