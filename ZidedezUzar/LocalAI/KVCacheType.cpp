/*
 * Gives the bytes a cache element takes for each type, and settles which type is in effect from
 * two optional setting texts.
 */
#include "ZidedezUzar/LocalAI/KVCacheType.h"

#include <string>

namespace vorbel {

namespace {

// The texts compared here are all ASCII, so ASCII lower-casing decides exactly as full lower-casing.
std::string asciiLowercased(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lowered;
}

}  // namespace

double bytesPerElement(KVCacheType type) {
  switch (type) {
    case KVCacheType::f16: return 2.0;
    case KVCacheType::q8_0: return 1.0625;
    case KVCacheType::q4_0: return 0.5625;
  }
  // Reached only by a value outside the three enumerators, which is then sized as f16.
  return 2.0;
}

KVCacheType assumedKVCacheType(std::optional<std::string_view> kvCacheType,
                               std::optional<std::string_view> flashAttention) {
  if (!kvCacheType) return KVCacheType::f16;
  const std::optional<KVCacheType> requested = fromRawValue<KVCacheType>(asciiLowercased(*kvCacheType));
  if (!requested || !flashAttention) return KVCacheType::f16;
  const std::string flash = asciiLowercased(*flashAttention);
  // The match is exact apart from case: "Q8_0" with "TRUE" gives q8_0, while flash texts such as
  // "yes" or "1 " give f16.
  return flash == "1" || flash == "true" ? *requested : KVCacheType::f16;
}

}  // namespace vorbel
