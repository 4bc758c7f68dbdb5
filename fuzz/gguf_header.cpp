// links: zidedez_uzar
// Feeds arbitrary bytes to the GGUF header reader as the whole file; a shape it finds sizes a
// cache for any context and slot count without overflowing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "ZidedezUzar/LocalAI/GGUFHeader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const vorbel::GGUFHeader::ReadFunction read =
      [&](std::uint64_t offset, std::uint64_t length) -> std::optional<std::vector<std::uint8_t>> {
    if (offset > size) return std::nullopt;
    const std::uint64_t end = offset + std::min<std::uint64_t>(length, size - offset);
    return std::vector<std::uint8_t>(data + offset, data + end);
  };
  const auto shape = vorbel::GGUFHeader::kvCacheShape(read);
  if (!shape) return 0;
  constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
  for (const auto type : {vorbel::KVCacheType::f16, vorbel::KVCacheType::q8_0, vorbel::KVCacheType::q4_0}) {
    for (const std::int64_t count : {std::int64_t{-1}, std::int64_t{1}, std::int64_t{131'072}, most}) {
      (void)shape->bytes(count, count, type);
    }
  }
  return 0;
}
