/*
 * Checks the reader that works out a KV cache shape from the key-value pairs at the start of a
 * GGUF file. A small builder writes headers byte by byte, and a fake file serves them through the
 * read callback while logging each request. From there the tests vary one thing at a time:
 * well-formed headers, values to step over, malformed fields, lengths near the read limit or the
 * integer maximum, and reads that cross a chunk or come back short. Whatever can't be read
 * reliably must give no shape instead of a guess.
 */
#include "ZidedezUzar/LocalAI/GGUFHeader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace vorbel {
namespace {

// Builds GGUF headers byte by byte.
class GGUF {
 public:
  // The pair count is only declared here and never compared with the pairs added later. A test
  // must append exactly that many, or differ on purpose to build a broken header.
  explicit GGUF(std::uint64_t pairCount, std::uint32_t version = 3) {
    raw("GGUF");
    u32(version);
    u64(7);  // tensor count
    u64(pairCount);
  }

  // Appends the bytes alone, without a length or terminator. It returns the builder, as the other
  // writers do, so that calls chain in file order.
  GGUF& raw(std::string_view text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
    return *this;
  }
  GGUF& u8(std::uint8_t value) { return little(value, 1); }
  GGUF& u32(std::uint32_t value) { return little(value, 4); }
  GGUF& u64(std::uint64_t value) { return little(value, 8); }
  // A string is its 64-bit byte length followed by the bytes, with no closing zero.
  GGUF& string(std::string_view text) { return u64(text.size()).raw(text); }
  // Writes the name and the type code only. The caller must write a value of that type next, or
  // the following pair is read from the wrong place.
  GGUF& key(std::string_view name, std::uint32_t type) { return string(name).u32(type); }

  GGUF& architecture(std::string_view name) { return key("general.architecture", 8).string(name); }
  GGUF& uint32Pair(std::string_view name, std::uint32_t value) { return key(name, 4).u32(value); }
  // An array value is its element type, a 64-bit count and then the bare elements. Type 9 marks
  // the array and 4 its uint32 elements.
  GGUF& uint32Array(std::string_view name, const std::vector<std::uint32_t>& values) {
    key(name, 9).u32(4).u64(values.size());
    for (std::uint32_t value : values) u32(value);
    return *this;
  }

  std::vector<std::uint8_t> bytes;

 private:
  // Writes the low byte first whatever the host's byte order: u32(3) gives 3, 0, 0, 0.
  GGUF& little(std::uint64_t value, int width) {
    for (int i = 0; i < width; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    return *this;
  }
};

// Serves a byte buffer like a file and records every request.
struct FakeFile {
  std::vector<std::uint8_t> bytes;
  // Offset and length as asked for, logged before any clipping, so tests can count reads and see
  // their size.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> requests;

  // The returned function holds a pointer to this object, so the FakeFile must outlive it and stay
  // where it is.
  GGUFHeader::ReadFunction reader() {
    return [this](std::uint64_t offset, std::uint64_t length) -> std::optional<std::vector<std::uint8_t>> {
      requests.emplace_back(offset, length);
      // An offset exactly at the end is still served, with an empty result. Only one beyond the
      // end fails.
      if (offset > bytes.size()) return std::nullopt;
      // A request that runs over the end is cut short, not refused, so a small header can answer a
      // full chunk request.
      const std::uint64_t end = std::min<std::uint64_t>(bytes.size(), offset + length);
      return std::vector<std::uint8_t>(bytes.begin() + offset, bytes.begin() + end);
    };
  }
};

// Works on a copy of the bytes, and the file lives until the parse is done, which keeps the
// reader's pointer valid.
std::optional<KVCacheShape> shapeOf(const GGUF& header) {
  FakeFile file{header.bytes, {}};
  return GGUFHeader::kvCacheShape(file.reader());
}

// A llama-like header: 32 blocks, 32 heads, 8 kv heads, embedding 4096.
GGUF llamaHeader(std::uint64_t extraPairs = 0) {
  // A caller that passes extraPairs must append that many pairs itself. Left alone, the count
  // promises more than the header holds.
  GGUF header(5 + extraPairs);
  header.architecture("llama")
      .uint32Pair("llama.block_count", 32)
      .uint32Pair("llama.attention.head_count", 32)
      .uint32Pair("llama.attention.head_count_kv", 8)
      .uint32Pair("llama.embedding_length", 4096);
  return header;
}

// With no key length given, it comes from the embedding: 4096 / 32 heads = 128. Keys and values
// together take 256, and 32 blocks x 8 kv heads x 256 = 65,536. Version 2 must give the same
// result as version 3.
TEST(GGUFHeader, WorksOutTheShapeOfAWellFormedHeader) {
  EXPECT_EQ(shapeOf(llamaHeader()), KVCacheShape{65'536});
  GGUF version2(5, 2);
  version2.architecture("llama")
      .uint32Pair("llama.block_count", 32)
      .uint32Pair("llama.attention.head_count", 32)
      .uint32Pair("llama.attention.head_count_kv", 8)
      .uint32Pair("llama.embedding_length", 4096);
  EXPECT_EQ(shapeOf(version2), KVCacheShape{65'536});
}

TEST(GGUFHeader, StepsOverOtherValuesAndStopsAtTheTokenizer) {
  // The scores can be passed over as 3 elements of 4 bytes, but the tags need each string's own
  // length read to find the next.
  GGUF header = llamaHeader(4);
  header.key("general.name", 8).string("A model")
      .key("general.scores", 9).u32(6).u64(3).u32(1).u32(2).u32(3)
      .key("general.tags", 9).u32(8).u64(2).string("a").string("bc")
      .key("tokenizer.ggml.model", 99);  // unknown type, but the scan stops before its value
  EXPECT_EQ(shapeOf(header), KVCacheShape{65'536});
}

TEST(GGUFHeader, ExplicitLengthsIntervalsAndPerBlockCounts) {
  GGUF lengths(7);
  lengths.architecture("qwen")
      .uint32Pair("qwen.block_count", 48)
      .uint32Pair("qwen.attention.head_count", 16)
      .uint32Pair("qwen.attention.head_count_kv", 8)
      .uint32Pair("qwen.attention.key_length", 192)
      .uint32Pair("qwen.attention.value_length", 128);
  lengths.uint32Pair("qwen.full_attention_interval", 4);
  // 48 / 4 = 12 blocks, 8 kv heads each: 96 heads of 192 + 128 elements.
  EXPECT_EQ(shapeOf(lengths), KVCacheShape{96u * 320u});

  // Per-block counts are summed, so 4 + 0 + 4 + 0 gives 8 kv heads, and a block with none is
  // allowed. No value length is written, so it takes the key length: 256 + 256 = 512 elements per
  // head.
  GGUF perBlock(5);
  perBlock.architecture("gemma")
      .uint32Pair("gemma.block_count", 4)
      .uint32Array("gemma.attention.head_count", {8, 8, 8, 8})
      .uint32Array("gemma.attention.head_count_kv", {4, 0, 4, 0})
      .uint32Pair("gemma.attention.key_length", 256);
  EXPECT_EQ(shapeOf(perBlock), KVCacheShape{8u * 512u});

  // Signed counts are raw unsigned bits: an int32 kv head count of -1 is 4294967295.
  GGUF signedCount(5);
  signedCount.architecture("llama")
      .uint32Pair("llama.block_count", 1)
      .uint32Pair("llama.attention.head_count", 1)
      .key("llama.attention.head_count_kv", 5).u32(0xFFFFFFFF)
      .uint32Pair("llama.attention.key_length", 1);
  EXPECT_EQ(shapeOf(signedCount), KVCacheShape{2ull * 4'294'967'295ull});
}

// Many cases append one bad pair to a header that would otherwise give a shape, so that pair alone
// must be what denies it. The name is printed when a case fails.
TEST(GGUFHeader, MalformedHeadersGiveNoShape) {
  struct Case {
    const char* name;
    GGUF header;
  };
  std::vector<Case> cases;
  cases.push_back({"version 1", GGUF(0, 1)});
  cases.push_back({"4097 pairs", GGUF(4097)});
  cases.push_back({"bad magic", [] { GGUF h(0); h.bytes[0] = 'X'; return h; }()});
  cases.push_back({"key of 129 bytes", [] { GGUF h(1); h.key(std::string(129, 'k'), 4).u32(1); return h; }()});
  // The byte 0xC3 opens a two-byte UTF-8 sequence, and "(" can't continue it.
  cases.push_back({"key not UTF-8", [] { GGUF h = llamaHeader(1); h.key("x.\xc3(", 4).u32(1); return h; }()});
  // The scan ends at the first tokenizer key, so an architecture written after it is never found.
  cases.push_back({"tokenizer first", [] {
                     GGUF h(6);
                     h.key("tokenizer.ggml.model", 8).string("gpt2").architecture("llama");
                     return h;
                   }()});
  cases.push_back({"architecture not a string", [] { GGUF h(1); h.key("general.architecture", 4).u32(1); return h; }()});
  cases.push_back({"architecture too long", [] { GGUF h(1); h.architecture(std::string(129, 'a')); return h; }()});
  cases.push_back({"architecture not UTF-8", [] { GGUF h(1); h.architecture("ll\xffma"); return h; }()});
  cases.push_back({"wanted key as float32", [] {
                     GGUF h = llamaHeader(1);
                     // These bits are the float 128.0, the very length the header implies. The
                     // pair must be refused for its type, not its value.
                     h.key("llama.attention.key_length", 6).u32(0x43000000);
                     return h;
                   }()});
  cases.push_back({"wanted array too long", [] {
                     GGUF h = llamaHeader(1);
                     return h.uint32Array("llama.attention.head_count_kv", std::vector<std::uint32_t>(1025, 1));
                   }()});
  // Two entries fit neither accepted form, which is a single count for all blocks or one for each
  // of the 32.
  cases.push_back({"kv list neither one nor per block", [] {
                     GGUF h = llamaHeader(1);
                     return h.uint32Array("llama.attention.head_count_kv", {8, 8});
                   }()});
  cases.push_back({"unknown value type", [] { GGUF h = llamaHeader(1); h.key("general.x", 13).u32(0); return h; }()});
  // Nested arrays are refused by their element type even with a count of zero, when there is
  // nothing to step over.
  cases.push_back({"array of unknown elements", [] {
                     GGUF h = llamaHeader(1);
                     h.key("general.x", 9).u32(9).u64(0);
                     return h;
                   }()});
  cases.push_back({"no architecture", [] { GGUF h(1); h.uint32Pair("llama.block_count", 32); return h; }()});
  cases.push_back({"zero blocks", [] { GGUF h = llamaHeader(1); return h.uint32Pair("llama.block_count", 0); }()});
  cases.push_back({"1025 blocks", [] { GGUF h = llamaHeader(1); return h.uint32Pair("llama.block_count", 1025); }()});
  cases.push_back({"zero heads", [] { GGUF h = llamaHeader(1); return h.uint32Pair("llama.attention.head_count", 0); }()});
  // Without an embedding length or an explicit key length, there is nothing to derive the size of
  // a head from.
  cases.push_back({"no key length source", [] {
                     GGUF h(4);
                     h.architecture("llama")
                         .uint32Pair("llama.block_count", 32)
                         .uint32Pair("llama.attention.head_count", 32)
                         .uint32Pair("llama.attention.head_count_kv", 8);
                     return h;
                   }()});
  cases.push_back({"zero elements", [] {
                     GGUF h = llamaHeader(1);
                     return h.uint32Pair("llama.attention.head_count_kv", 0);
                   }()});
  // The two lengths still add up to UINT64_MAX - 1 without overflow. It is multiplying by 32
  // blocks x 8 heads that exceeds 64 bits.
  cases.push_back({"overflowing product", [] {
                     GGUF h = llamaHeader(2);
                     h.key("llama.attention.key_length", 10).u64(UINT64_MAX / 2);
                     h.key("llama.attention.value_length", 10).u64(UINT64_MAX / 2);
                     return h;
                   }()});
  // Only the last byte of the final 4-byte value is missing, and a partial value must not be used.
  cases.push_back({"truncated", [] { GGUF h = llamaHeader(); h.bytes.resize(h.bytes.size() - 1); return h; }()});
  cases.push_back({"pair count beyond the file", [] { return llamaHeader(1); }()});
  for (const Case& c : cases) EXPECT_EQ(shapeOf(c.header), std::nullopt) << c.name;
}

TEST(GGUFHeader, NoByteAtOrPastTheReadLimitIsUsed) {
  // A string that ends one byte past the limit fails the parse even though everything needed
  // came before it; one that ends exactly at the limit does not.
  const auto withStringEndingAt = [](std::uint64_t end) {
    GGUF h = llamaHeader(1);
    // Must be worked out before the pair is appended, since it starts from the current size.
    // Taking off the 29 bytes of the pair's own fields makes the string's last byte fall just
    // before `end`.
    const std::uint64_t length = end - h.bytes.size() - 8 - 9 - 4 - 8;  // key length, "general.x", type, length
    h.key("general.x", 8).u64(length);
    FakeFile file{h.bytes, {}};
    // The file runs on for 100 bytes past the string, so only the read limit can make the parse
    // fail, not the end of the data.
    file.bytes.resize(end + 100, 0);
    return file;
  };
  FakeFile over = withStringEndingAt(GGUFHeader::readLimit + 1);
  EXPECT_EQ(GGUFHeader::kvCacheShape(over.reader()), std::nullopt);
  FakeFile exact = withStringEndingAt(GGUFHeader::readLimit);
  EXPECT_EQ(GGUFHeader::kvCacheShape(exact.reader()), KVCacheShape{65'536});
  // Stepped-over values are never fetched: the whole header came in one chunk.
  EXPECT_EQ(exact.requests.size(), 1u);
  EXPECT_EQ(exact.requests.front(), (std::pair<std::uint64_t, std::uint64_t>{0, GGUFHeader::chunkSize}));
}

TEST(GGUFHeader, HugeCountsAreCheckedBeforeUse) {
  // count x size would wrap 64 bits back to a small step if multiplied unchecked.
  GGUF wrapping = llamaHeader(1);
  // The count is 2^61 + 1, so times 8 bytes it is 2^64 + 8, which would wrap to a step of just 8.
  wrapping.key("general.x", 9).u32(10).u64((UINT64_MAX / 8) + 2);
  EXPECT_EQ(shapeOf(wrapping), std::nullopt);
  GGUF hugeString = llamaHeader(1);
  // Adding this length to any offset above zero would wrap and point back into the header.
  hugeString.key("general.x", 8).u64(UINT64_MAX);
  EXPECT_EQ(shapeOf(hugeString), std::nullopt);
  GGUF manyStrings = llamaHeader(1);
  manyStrings.key("general.x", 9).u32(8).u64(UINT64_MAX);
  EXPECT_EQ(shapeOf(manyStrings), std::nullopt);
}

TEST(GGUFHeader, ReadsAcrossChunksAndRefusesShortReads) {
  // Values past the first chunk are fetched with a new read at their offset.
  GGUF header(6);
  // The filler comes before the architecture, so every pair that matters lies past the first
  // chunk. Two requests show that the filler itself was stepped over and not read piece by piece.
  header.key("general.padding", 8).string(std::string(70'000, 'p'));
  header.architecture("llama")
      .uint32Pair("llama.block_count", 32)
      .uint32Pair("llama.attention.head_count", 32)
      .uint32Pair("llama.attention.head_count_kv", 8)
      .uint32Pair("llama.embedding_length", 4096);
  FakeFile file{header.bytes, {}};
  EXPECT_EQ(GGUFHeader::kvCacheShape(file.reader()), KVCacheShape{65'536});
  EXPECT_EQ(file.requests.size(), 2u);

  const GGUFHeader::ReadFunction nothing = [](std::uint64_t, std::uint64_t) { return std::nullopt; };
  EXPECT_EQ(GGUFHeader::kvCacheShape(nothing), std::nullopt);
  // Three bytes of the right magic are still too few. A read that succeeds but returns less than
  // needed must count as a failure.
  const GGUFHeader::ReadFunction short3 = [](std::uint64_t, std::uint64_t) {
    return std::optional<std::vector<std::uint8_t>>(std::vector<std::uint8_t>{'G', 'G', 'U'});
  };
  EXPECT_EQ(GGUFHeader::kvCacheShape(short3), std::nullopt);
}

}  // namespace
}  // namespace vorbel
