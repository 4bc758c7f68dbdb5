/*
 * Reads the metadata at the start of a GGUF model file and works out how many elements its
 * key-value cache needs. kvCacheShape puts a Cursor over the caller's read function; scanPairs
 * walks the key-value pairs in file order, collecting the architecture name and a few integer
 * lists and skipping the rest; shapeFrom then computes the result from what was collected. The
 * cursor only moves forward, so each value must be consumed or skipped in full before the next key
 * is read. Malformed or oversized input ends the parse with no result.
 */
#include "ZidedezUzar/LocalAI/GGUFHeader.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

namespace vorbel::GGUFHeader {

namespace {

// These caps bound the loops and allocations that counts and lengths in the file would otherwise
// control.
constexpr std::uint64_t maxPairs = 4096;
constexpr std::uint64_t maxKeyLength = 128;
constexpr std::uint64_t maxArchitectureLength = 128;
constexpr std::uint64_t maxCollectedElements = 1024;
constexpr std::uint64_t maxBlocks = 1024;

// The type codes as stored in the file. Values read from it stay plain 32-bit numbers, so an
// unknown code can still be compared and refused.
enum ValueType : std::uint32_t {
  uint8 = 0, int8 = 1, uint16 = 2, int16 = 3, uint32 = 4, int32 = 5, float32 = 6, boolean = 7,
  string = 8, array = 9, uint64 = 10, int64 = 11, float64 = 12,
};

// Size of a value of a fixed-size type, or 0 for strings, arrays and unknown types.
std::uint64_t fixedSize(std::uint32_t type) {
  switch (type) {
    case uint8: case int8: case boolean: return 1;
    case uint16: case int16: return 2;
    case uint32: case int32: case float32: return 4;
    case uint64: case int64: case float64: return 8;
    default: return 0;
  }
}

// Codes 0 to 5 are the integers up to 32 bits; the 64-bit ones sit apart, after float32, boolean,
// string and array.
bool isInteger(std::uint32_t type) {
  return type <= int32 || type == uint64 || type == int64;
}

// Matched by ending, because the keys begin with the architecture name, which may not have been
// read yet. shapeFrom later looks up the full key.
const std::array<std::string_view, 7> wantedSuffixes{
    ".block_count", ".embedding_length", ".attention.head_count", ".attention.head_count_kv",
    ".attention.key_length", ".attention.value_length", ".full_attention_interval"};

bool isWanted(std::string_view key) {
  return std::any_of(wantedSuffixes.begin(), wantedSuffixes.end(),
                     [&](std::string_view suffix) { return key.ends_with(suffix); });
}

bool isValidUtf8(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  // The narrowing is harmless for the callers here, which pass at most 128 bytes.
  const auto length = static_cast<std::int32_t>(text.size());
  for (std::int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) return false;
  }
  return true;
}

// A forward cursor over the file that keeps one chunk and never uses a byte past the read limit.
class Cursor {
 public:
  explicit Cursor(const ReadFunction& read) : read_(read) {}

  // The next n bytes, or nothing when they end past the limit or the file cannot give them.
  const std::uint8_t* take(std::uint64_t n) {
    if (!fitsBeforeLimit(n)) return nullptr;
    // The offset can lie beyond the chunk after a skip. The comparisons come before the
    // subtractions so that the unsigned differences cannot wrap.
    const bool inChunk = offset_ >= chunkStart_ && offset_ - chunkStart_ <= chunk_.size() &&
                         chunk_.size() - (offset_ - chunkStart_) >= n;
    if (!inChunk) {
      // Asks for a whole chunk even for a few bytes, so that the small reads that follow need no
      // further call. A shorter answer, as near the end of the file, is accepted if it covers n.
      std::optional<std::vector<std::uint8_t>> answer = read_(offset_, std::max(chunkSize, n));
      if (!answer || answer->size() < n) return nullptr;
      // Replacing the chunk invalidates pointers returned earlier, so callers must use the bytes
      // before the next take.
      chunk_ = std::move(*answer);
      chunkStart_ = offset_;
    }
    const std::uint8_t* bytes = chunk_.data() + (offset_ - chunkStart_);
    offset_ += n;
    return bytes;
  }

  // Moves past n bytes without fetching them.
  bool skip(std::uint64_t n) {
    if (!fitsBeforeLimit(n)) return false;
    // The chunk is left alone; the next take notices if the offset has moved out of it and fetches
    // again.
    offset_ += n;
    return true;
  }

  // Moves past count elements of size bytes each; the product is checked before it is formed.
  bool skip(std::uint64_t count, std::uint64_t size) {
    // Dividing the remaining space avoids forming a product that wraps: 2^62 elements of 8 bytes
    // would come out as 0 and seem to fit.
    if (size != 0 && count > (readLimit - std::min(offset_, readLimit)) / size) return false;
    return skip(count * size);
  }

  template <class T>
  std::optional<T> integer() {
    const std::uint8_t* bytes = take(sizeof(T));
    if (bytes == nullptr) return std::nullopt;
    T value = 0;
    // Builds the value from the lowest byte up, whatever the host's byte order: the bytes 2, 1
    // give 2 + 256 = 258.
    for (std::size_t i = 0; i < sizeof(T); ++i) value |= static_cast<T>(bytes[i]) << (8 * i);
    return value;
  }

  std::optional<std::string> text(std::uint64_t length) {
    const std::uint8_t* bytes = take(length);
    if (bytes == nullptr) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(bytes), length);
  }

 private:
  // The first test keeps the subtraction from wrapping; comparing n with the remainder avoids an
  // overflowing offset_ + n.
  bool fitsBeforeLimit(std::uint64_t n) const { return offset_ <= readLimit && n <= readLimit - offset_; }

  // Held by reference, so the read function must outlive the cursor.
  const ReadFunction& read_;
  std::uint64_t offset_ = 0;
  // File offset of the first byte in chunk_.
  std::uint64_t chunkStart_ = 0;
  std::vector<std::uint8_t> chunk_;
};

// One integer of the given type as its raw little-endian bits, without sign extension.
std::optional<std::uint64_t> unsignedValue(Cursor& cursor, std::uint32_t type) {
  // Looks only at the size, so a float or boolean would pass as raw bits. unsignedList checks
  // isInteger first.
  switch (fixedSize(type)) {
    case 1: return cursor.integer<std::uint8_t>();
    case 2: return cursor.integer<std::uint16_t>();
    case 4: return cursor.integer<std::uint32_t>();
    case 8: return cursor.integer<std::uint64_t>();
    default: return std::nullopt;
  }
}

std::optional<std::vector<std::uint64_t>> unsignedList(Cursor& cursor, std::uint32_t type) {
  if (isInteger(type)) {
    std::optional<std::uint64_t> value = unsignedValue(cursor, type);
    if (!value) return std::nullopt;
    // A single integer becomes a list of one, so shapeFrom handles values given once and values
    // given per block in the same way.
    return std::vector<std::uint64_t>{*value};
  }
  if (type != array) return std::nullopt;
  const std::optional<std::uint32_t> elementType = cursor.integer<std::uint32_t>();
  const std::optional<std::uint64_t> count = cursor.integer<std::uint64_t>();
  // The count is checked before the reserve below, so a huge number in the file cannot cause a
  // huge allocation.
  if (!elementType || !count || !isInteger(*elementType) || *count > maxCollectedElements) return std::nullopt;
  std::vector<std::uint64_t> values;
  values.reserve(*count);
  for (std::uint64_t i = 0; i < *count; ++i) {
    std::optional<std::uint64_t> value = unsignedValue(cursor, *elementType);
    if (!value) return std::nullopt;
    values.push_back(*value);
  }
  return values;
}

bool skipString(Cursor& cursor) {
  const std::optional<std::uint64_t> length = cursor.integer<std::uint64_t>();
  return length && cursor.skip(*length);
}

bool skipValue(Cursor& cursor, std::uint32_t type) {
  if (const std::uint64_t size = fixedSize(type); size != 0) return cursor.skip(size);
  if (type == string) return skipString(cursor);
  // An unknown type has no known length, so nothing after it could be located and the scan must
  // stop.
  if (type != array) return false;
  const std::optional<std::uint32_t> elementType = cursor.integer<std::uint32_t>();
  const std::optional<std::uint64_t> count = cursor.integer<std::uint64_t>();
  if (!elementType || !count) return false;
  if (const std::uint64_t size = fixedSize(*elementType); size != 0) return cursor.skip(*count, size);
  // Arrays of arrays are refused here as well.
  if (*elementType != string) return false;
  // Each string takes at least its 8-byte length, so the read limit bounds this loop.
  for (std::uint64_t i = 0; i < *count; ++i) {
    if (!skipString(cursor)) return false;
  }
  return true;
}

std::optional<std::string> architectureValue(Cursor& cursor, std::uint32_t type) {
  if (type != string) return std::nullopt;
  const std::optional<std::uint64_t> length = cursor.integer<std::uint64_t>();
  // Checked before the text is fetched, so an oversized name is never read.
  if (!length || *length > maxArchitectureLength) return std::nullopt;
  std::optional<std::string> name = cursor.text(*length);
  if (!name || !isValidUtf8(*name)) return std::nullopt;
  return name;
}

// What scanPairs collects for shapeFrom; the lists are stored under their full keys.
struct Scan {
  std::optional<std::string> architecture;
  std::map<std::string, std::vector<std::uint64_t>, std::less<>> lists;
};

std::optional<Scan> scanPairs(Cursor& cursor) {
  const std::uint8_t* magic = cursor.take(4);
  if (magic == nullptr || std::memcmp(magic, "GGUF", 4) != 0) return std::nullopt;
  const std::optional<std::uint32_t> version = cursor.integer<std::uint32_t>();
  // Other versions are refused before any of their fields are interpreted.
  if (!version || (*version != 2 && *version != 3)) return std::nullopt;
  if (!cursor.integer<std::uint64_t>()) return std::nullopt;  // tensor count, not used
  const std::optional<std::uint64_t> pairCount = cursor.integer<std::uint64_t>();
  if (!pairCount || *pairCount > maxPairs) return std::nullopt;

  Scan scan;
  for (std::uint64_t pair = 0; pair < *pairCount; ++pair) {
    const std::optional<std::uint64_t> keyLength = cursor.integer<std::uint64_t>();
    if (!keyLength || *keyLength > maxKeyLength) return std::nullopt;
    const std::optional<std::string> key = cursor.text(*keyLength);
    if (!key || !isValidUtf8(*key)) return std::nullopt;
    // Read before the key is examined, because the value's layout depends on it.
    const std::optional<std::uint32_t> type = cursor.integer<std::uint32_t>();
    if (!type) return std::nullopt;

    // Tokenizer tables are large and come after everything this parse needs.
    if (key->starts_with("tokenizer.")) break;
    if (*key == "general.architecture") {
      scan.architecture = architectureValue(cursor, *type);
      if (!scan.architecture) return std::nullopt;
    } else if (isWanted(*key)) {
      std::optional<std::vector<std::uint64_t>> list = unsignedList(cursor, *type);
      if (!list) return std::nullopt;
      // If a key appears twice, the later list replaces the earlier one.
      scan.lists[*key] = std::move(*list);
    } else if (!skipValue(cursor, *type)) {
      return std::nullopt;
    }
  }
  return scan;
}

// The builtins return true on overflow, hence the negation.
bool checkedAdd(std::uint64_t a, std::uint64_t b, std::uint64_t& sum) { return !__builtin_add_overflow(a, b, &sum); }
bool checkedMultiply(std::uint64_t a, std::uint64_t b, std::uint64_t& product) {
  return !__builtin_mul_overflow(a, b, &product);
}

// The result is (key length + value length) times the key-value heads summed over the blocks. With
// 32 blocks, 32 heads, 8 key-value heads and embedding length 4096, both lengths are 4096 / 32 =
// 128, the heads total 8 * 32 = 256, and the result is 256 * 256 = 65536.
std::optional<KVCacheShape> shapeFrom(const Scan& scan) {
  if (!scan.architecture) return std::nullopt;
  const auto list = [&](std::string_view suffix) -> const std::vector<std::uint64_t>* {
    const auto found = scan.lists.find(*scan.architecture + std::string(suffix));
    return found == scan.lists.end() ? nullptr : &found->second;
  };
  const auto first = [&](std::string_view suffix) -> std::optional<std::uint64_t> {
    const std::vector<std::uint64_t>* values = list(suffix);
    if (values == nullptr || values->empty()) return std::nullopt;
    return values->front();
  };

  std::optional<std::uint64_t> blocks = first(".block_count");
  if (!blocks || *blocks < 1 || *blocks > maxBlocks) return std::nullopt;
  const std::vector<std::uint64_t>* heads = list(".attention.head_count");
  if (heads == nullptr || heads->empty()) return std::nullopt;
  // The largest count is used because a per-block list may hold zeros. An all-zero list is
  // refused, as this number is a divisor below.
  const std::uint64_t maxHeads = *std::max_element(heads->begin(), heads->end());
  if (maxHeads == 0) return std::nullopt;
  const std::vector<std::uint64_t>* kvHeads = list(".attention.head_count_kv");
  // Without a separate key-value count, the attention head count stands in for it.
  if (kvHeads == nullptr) kvHeads = heads;
  // Either one number for all blocks or one per block. This must come before the interval
  // division, which changes the block count.
  if (kvHeads->size() != 1 && kvHeads->size() != *blocks) return std::nullopt;

  std::optional<std::uint64_t> keyLength = first(".attention.key_length");
  if (!keyLength) {
    const std::optional<std::uint64_t> embedding = first(".embedding_length");
    if (!embedding) return std::nullopt;
    keyLength = *embedding / maxHeads;
  }
  // A missing value length is taken to equal the key length, whether that was read or derived.
  const std::uint64_t valueLength = first(".attention.value_length").value_or(*keyLength);

  // Models that interleave full-attention layers with cheaper ones keep a full cache only for those.
  if (const std::optional<std::uint64_t> interval = first(".full_attention_interval"); interval && *interval > 1) {
    *blocks /= *interval;
  }

  std::uint64_t kvHeadsTotal = 0;
  if (kvHeads->size() == 1) {
    // The block count here is already divided by the interval: 48 blocks with interval 6 count as
    // 8.
    if (!checkedMultiply(kvHeads->front(), *blocks, kvHeadsTotal)) return std::nullopt;
  } else {
    for (std::uint64_t count : *kvHeads) {
      if (!checkedAdd(kvHeadsTotal, count, kvHeadsTotal)) return std::nullopt;
    }
  }
  std::uint64_t lengths = 0;
  std::uint64_t elements = 0;
  // A zero total, for example from fewer blocks than the interval, counts as no answer rather than
  // an empty cache.
  if (!checkedAdd(*keyLength, valueLength, lengths) || !checkedMultiply(lengths, kvHeadsTotal, elements) ||
      elements == 0) {
    return std::nullopt;
  }
  return KVCacheShape{elements};
}

}  // namespace

// Callers get the same empty result for a failed read, a malformed file and missing keys.
std::optional<KVCacheShape> kvCacheShape(const ReadFunction& read) {
  Cursor cursor(read);
  const std::optional<Scan> scan = scanPairs(cursor);
  if (!scan) return std::nullopt;
  return shapeFrom(*scan);
}

}  // namespace vorbel::GGUFHeader
