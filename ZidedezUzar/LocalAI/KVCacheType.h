#pragma once
// Element types of a model's key/value cache, as Ollama chooses them.
#include <optional>
#include <string_view>

#include "Platform/Base/RawValueEnum.h"

namespace vorbel {

enum class KVCacheType { f16, q8_0, q4_0 };

template <>
struct RawValues<KVCacheType> {
  static constexpr std::array<std::string_view, 3> values{"f16", "q8_0", "q4_0"};
};

double bytesPerElement(KVCacheType type);

// The type Ollama uses from its OLLAMA_KV_CACHE_TYPE and OLLAMA_FLASH_ATTENTION settings: a quantised
// cache needs flash attention, everything else falls back to f16.
KVCacheType assumedKVCacheType(std::optional<std::string_view> kvCacheType,
                               std::optional<std::string_view> flashAttention);

}  // namespace vorbel
