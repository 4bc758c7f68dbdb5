#include "ZidedezUzar/LocalAI/KVCacheShape.h"

#include <cmath>
#include <limits>

namespace vorbel {

namespace {

std::uint64_t saturatingCount(double value) {
  // 2^64 is exactly representable; anything at or above it does not fit the count.
  constexpr double twoTo64 = 18446744073709551616.0;
  if (!(value < twoTo64)) return std::numeric_limits<std::uint64_t>::max();
  if (!(value > 0)) return 0;
  return static_cast<std::uint64_t>(value);
}

}  // namespace

std::uint64_t KVCacheShape::bytes(std::int64_t contextTokens, std::int64_t slots, KVCacheType type) const {
  const double tokens = contextTokens >= 1 ? static_cast<double>(contextTokens) : 0.0;
  const double slotCount = slots > 1 ? static_cast<double>(slots) : 1.0;
  return saturatingCount(
      std::ceil(slotCount * tokens * static_cast<double>(elementsPerToken) * bytesPerElement(type)));
}

KVCacheShape KVCacheShape::typical(std::uint64_t weightsBytes) {
  // std::round rounds halves away from zero.
  return KVCacheShape{saturatingCount(std::round(static_cast<double>(weightsBytes) * 0.000014))};
}

}  // namespace vorbel
