#pragma once
// The size of a model's key/value cache per token.
#include <cstdint>

#include "ZidedezUzar/LocalAI/KVCacheType.h"

namespace vorbel {

struct KVCacheShape {
  // Cache elements one token adds, over all layers and key/value heads.
  std::uint64_t elementsPerToken = 0;

  // Bytes of the cache for a context length and a number of parallel slots. A result of 2^64 bytes
  // or more (only absurd header values reach it) saturates at the largest count: it never fits.
  std::uint64_t bytes(std::int64_t contextTokens, std::int64_t slots, KVCacheType type) const;

  // An estimate for a model of that many bytes of weights, for when no header can be read.
  static KVCacheShape typical(std::uint64_t weightsBytes);

  bool operator==(const KVCacheShape&) const = default;
};

}  // namespace vorbel
