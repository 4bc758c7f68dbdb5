/*
 * Checks the arithmetic behind judging whether a model fits in memory. A rule holds a percent and
 * a reserve in gigabytes, a cache shape turns context length, slots and element type into bytes,
 * and that type is worked out from Ollama settings given as text. The last test covers the wording
 * of GPU memory in use against its limit. Values at the ends of their integer types are included
 * because results must clamp, not wrap.
 */
#include <gtest/gtest.h>

#include <limits>

#include "ZidedezUzar/LocalAI/FitRule.h"
#include "ZidedezUzar/LocalAI/GPUMemoryAgainstLimit.h"
#include "ZidedezUzar/LocalAI/KVCacheShape.h"
#include "ZidedezUzar/LocalAI/KVCacheType.h"
#include "ZidedezUzar/LocalAI/OllamaSettingsReading.h"

namespace vorbel {
namespace {

// Each field falls back alone: 45 is below the lowest percent and becomes 80, yet the 16 beside it
// stays. An 83 is in range but not a multiple of five, so it is replaced by the default rather
// than snapped.
TEST(FitRule, RepairsEachFieldToItsDefault) {
  EXPECT_EQ(FitRule(83, 17), FitRule(80, 4));
  EXPECT_EQ(FitRule(95, 0), (FitRule{95, 0}));
  EXPECT_EQ(FitRule(45, 16).tightAbovePercent, 80);
  EXPECT_EQ(FitRule(45, 16).keepFreeGB, 16);
  EXPECT_EQ(FitRule::defaultRule(), FitRule(80, 4));
  EXPECT_FALSE(FitRule::isValidTightAbove(100));
  EXPECT_FALSE(FitRule::isValidKeepFree(-1));
}

// Percents snap to fives between 50 and 95, and a step from an uneven value still lands on a five:
// 82 goes up to 85, not 87. The reserve moves by single gigabytes between 0 and 16.
TEST(FitRule, SnapsAndStepsWithinTheRanges) {
  EXPECT_EQ(FitRule::snappedTightAbove(82), 80);
  EXPECT_EQ(FitRule::snappedTightAbove(83), 85);
  EXPECT_EQ(FitRule::snappedTightAbove(12), 50);
  EXPECT_EQ(FitRule::snappedTightAbove(97), 95);
  EXPECT_EQ(FitRule::steppedTightAbove(82, 1), 85);
  EXPECT_EQ(FitRule::steppedTightAbove(95, 1), 95);
  EXPECT_EQ(FitRule::steppedKeepFree(16, 1), 16);
  EXPECT_EQ(FitRule::steppedKeepFree(0, -1), 0);
  EXPECT_EQ(FitRule::steppedKeepFree(3, 2), 5);
  EXPECT_EQ(FitRule::snappedKeepFree(40), 16);
  // Huge step counts clamp instead of overflowing.
  EXPECT_EQ(FitRule::steppedTightAbove(80, std::numeric_limits<std::int64_t>::min()), 50);
  EXPECT_EQ(FitRule::steppedKeepFree(std::numeric_limits<int>::min(), std::numeric_limits<std::int64_t>::max()), 16);
}

// 65,536 elements x 4,096 tokens x 2 bytes gives 536,870,912 for f16. Zero slots count as one, but
// a context of zero or less needs no bytes. With q8_0 an element takes 1.0625 bytes, so two slots
// give 570,425,344.
TEST(KVCacheShape, BytesForContextSlotsAndType) {
  const KVCacheShape shape{65'536};
  EXPECT_EQ(shape.bytes(4096, 1, KVCacheType::f16), 536'870'912u);
  EXPECT_EQ(shape.bytes(4096, 0, KVCacheType::f16), 536'870'912u);
  EXPECT_EQ(shape.bytes(4096, 2, KVCacheType::q8_0), 570'425'344u);
  EXPECT_EQ(shape.bytes(0, 4, KVCacheType::f16), 0u);
  EXPECT_EQ(shape.bytes(-5, 4, KVCacheType::f16), 0u);
  EXPECT_EQ(KVCacheShape{1}.bytes(1, 1, KVCacheType::q4_0), 1u);  // 0.5625 rounds up
  // The product doesn't fit 64 bits and must stay at the maximum, since a wrapped result would
  // look like a small cache.
  EXPECT_EQ(KVCacheShape{std::numeric_limits<std::uint64_t>::max()}.bytes(1 << 20, 4, KVCacheType::f16),
            std::numeric_limits<std::uint64_t>::max());
}

// The first row works out to 14 elements per million bytes of weights. At that rate 100,000 bytes
// come to 1.4, which reads as 1.
TEST(KVCacheShape, TypicalEstimateFromWeights) {
  EXPECT_EQ(KVCacheShape::typical(4'000'000'000).elementsPerToken, 56'000u);
  EXPECT_EQ(KVCacheShape::typical(100'000).elementsPerToken, 1u);
  EXPECT_EQ(KVCacheShape::typical(0).elementsPerToken, 0u);
}

// A quantized type counts only when the second setting is "1" or "true" in any letter case. Spaces
// are not trimmed, and an unknown or absent value on either side falls back to f16.
TEST(KVCacheType, AssumedFromOllamaSettings) {
  struct Case {
    std::optional<std::string_view> cacheType;
    std::optional<std::string_view> flash;
    KVCacheType expected;
  };
  const Case cases[] = {
      {"Q8_0", "TRUE", KVCacheType::q8_0}, {"q4_0", "1", KVCacheType::q4_0},
      {"q8_0", "yes", KVCacheType::f16},   {"q8_0", std::nullopt, KVCacheType::f16},
      {"q5_1", "1", KVCacheType::f16},     {std::nullopt, "1", KVCacheType::f16},
      {" q8_0", "1", KVCacheType::f16},    {"q8_0", "true ", KVCacheType::f16},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(assumedKVCacheType(c.cacheType, c.flash), c.expected)
        << c.cacheType.value_or("-") << " / " << c.flash.value_or("-");
  }
  // Unlike the settings above, raw values match by exact letter case.
  EXPECT_EQ(fromRawValue<KVCacheType>("q8_0"), KVCacheType::q8_0);
  EXPECT_EQ(fromRawValue<KVCacheType>("Q8_0"), std::nullopt);
  EXPECT_DOUBLE_EQ(bytesPerElement(KVCacheType::q4_0), 0.5625);
}

TEST(OllamaSetting, RawValuesAndReadings) {
  EXPECT_EQ(fromRawValue<OllamaSetting>("OLLAMA_MODELS"), OllamaSetting::modelsFolder);
  EXPECT_EQ(fromRawValue<OllamaSetting>("ollama_models"), std::nullopt);
  EXPECT_EQ(allCases<OllamaSetting>().front(), OllamaSetting::keepAlive);
  EXPECT_EQ(allCases<OllamaSetting>().back(), OllamaSetting::modelsFolder);
  for (OllamaSetting setting : allCases<OllamaSetting>()) EXPECT_EQ(fromRawValue<OllamaSetting>(rawValue(setting)), setting);
  // A failed reading must stay distinct from one that merely found nothing set, so it lists all
  // seven settings as failed.
  EXPECT_NE(OllamaSettingsReading::unreadable(), OllamaSettingsReading{});
  EXPECT_EQ(OllamaSettingsReading::unreadable().failed.size(), 7u);
}

}  // namespace
}  // namespace vorbel

namespace vorbel {
namespace {

TEST(GPUMemoryAgainstLimit, TextsInGigabytes) {
  constexpr std::uint64_t gib = 1ull << 30;
  // Multiplying before dividing keeps the half: integer 11 / 2 alone would be 5, and the text
  // would read 5 instead of 5.5.
  const auto reading = GPUMemoryAgainstLimit::make(gib * 11 / 2, 48 * gib);
  ASSERT_TRUE(reading);
  EXPECT_EQ(*reading, (GPUMemoryAgainstLimit{"5.5", "48"}));
  EXPECT_EQ(reading->text(), (StatText{"5.5 / 48", "GB"}));
  EXPECT_EQ(reading->spoken(), "5.5 of 48 gigabytes");
  EXPECT_EQ(GPUMemoryAgainstLimit::widest(), (StatText{"999 / 999", "GB"}));
  // A zero limit gives no reading, just as a missing figure on either side does.
  EXPECT_EQ(GPUMemoryAgainstLimit::make(gib, 0), std::nullopt);
  EXPECT_EQ(GPUMemoryAgainstLimit::make(std::nullopt, gib), std::nullopt);
  EXPECT_EQ(GPUMemoryAgainstLimit::make(gib, std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace vorbel
