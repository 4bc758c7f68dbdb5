#pragma once
// Reads the key/value cache shape from the GGUF header of a model's weights file.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "ZidedezUzar/LocalAI/KVCacheShape.h"

namespace vorbel::GGUFHeader {

// No byte of the file at or past this offset is ever used.
inline constexpr std::uint64_t readLimit = 1'048'576;
// The smallest read asked of the file.
inline constexpr std::uint64_t chunkSize = 65'536;

// Returns bytes of the file from `offset`, possibly fewer than `length`, or nothing. Called on the
// parsing thread only.
using ReadFunction =
    std::function<std::optional<std::vector<std::uint8_t>>(std::uint64_t offset, std::uint64_t length)>;

// The cache shape of a GGUF file, or nothing for any broken, truncated, unexpected or oversized
// header. Never throws.
std::optional<KVCacheShape> kvCacheShape(const ReadFunction& read);

}  // namespace vorbel::GGUFHeader
