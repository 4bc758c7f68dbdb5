#pragma once
// Element types of a model's key/value cache, as Ollama chooses them.
#include <array>
#include <optional>
#include <string_view>

namespace vorbel {

enum class KVCacheType { f16, q8_0, q4_0 };

inline constexpr std::array<KVCacheType, 3> allKVCacheTypes{KVCacheType::f16, KVCacheType::q8_0,
                                                           KVCacheType::q4_0};

std::string_view rawValue(KVCacheType type);
// Exact, case-sensitive match of a raw value.
std::optional<KVCacheType> kvCacheTypeFromRawValue(std::string_view raw);
double bytesPerElement(KVCacheType type);

// The type Ollama uses from its OLLAMA_KV_CACHE_TYPE and OLLAMA_FLASH_ATTENTION settings: a quantised
// cache needs flash attention, everything else falls back to f16.
KVCacheType assumedKVCacheType(std::optional<std::string_view> kvCacheType,
                               std::optional<std::string_view> flashAttention);

}  // namespace vorbel
