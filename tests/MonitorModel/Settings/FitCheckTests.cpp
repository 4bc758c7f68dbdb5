/*
 * Checks the estimate of whether a model would fit before it is loaded. FitCheckInput clamps the
 * typed size and context, takes request slots and cache type from the server's settings, and
 * produces a FitCheck with the weights, the cache and the words for both. The verdict then weighs
 * a total against memory, the GPU limit and the fit rule, and is missing when memory or the
 * model's size is unknown. The tests follow that path: first the inputs, then the build, and last
 * fitVerdict alone with totals given directly.
 */
#include <gtest/gtest.h>

#include <limits>

#include "MonitorModel/Settings/FitCheck.h"

namespace vorbel {
namespace {

constexpr std::uint64_t gib = std::uint64_t{1} << 30;

// The second member stays empty, so no setting counts as unreadable.
OllamaSettingsReading settings(std::map<OllamaSetting, std::string> values) { return {std::move(values), {}}; }

MemoryStats memory(std::uint64_t totalBytes, std::uint64_t usedBytes,
                   std::optional<MemoryPressureLevel> level = MemoryPressureLevel::normal) {
  MemoryStats stats;
  stats.totalBytes = totalBytes;
  stats.usedBytes = usedBytes;
  stats.pressureLevel = level;
  return stats;
}

TEST(FitCheckInputs, SteppingAndSnappingStayInRange) {
  struct Case {
    std::int64_t k, steps;
    int expected;
  };
  // Contexts step along powers of two from 1 to 1024. A value between two of them goes to the next
  // one in the direction of the step: 5 goes up to 8 or down to 4, and 700 goes up to 1024. Zero
  // steps still clamp, so 0 becomes 1 and 5000 becomes 1024. A huge count of steps just ends at 1
  // or 1024.
  const Case contexts[] = {{4, 1, 8},     {5, 1, 8},     {3, 1, 4},      {4, -1, 2},    {5, -1, 4},
                           {2, -1, 1},    {1, -1, 1},    {4, 2, 16},     {1024, 1, 1024}, {700, 1, 1024},
                           {1024, -2, 256}, {0, 0, 1},   {5000, 0, 1024}, {4, 0, 4},
                           {1, std::numeric_limits<std::int64_t>::max(), 1024},
                           {1024, std::numeric_limits<std::int64_t>::min(), 1}};
  for (const Case& c : contexts) EXPECT_EQ(FitCheckInput::steppedContextK(c.k, c.steps), c.expected) << c.k << " " << c.steps;

  // Here k is a size in GB, and a step is simply added before the result is held between 1 and
  // 512. The last two cases would overflow if the addition came before any check.
  const Case sizes[] = {{511, 8, 512}, {3, -8, 1}, {8, 1, 9}, {0, 0, 1}, {600, 0, 512},
                        {std::numeric_limits<std::int64_t>::max(), 1, 512},
                        {std::numeric_limits<std::int64_t>::min(), -1, 1}};
  for (const Case& c : sizes) EXPECT_EQ(FitCheckInput::steppedSizeGB(c.k, c.steps), c.expected) << c.k << " " << c.steps;
  // A typed context inside the range is kept as it is; only stepping moves it to a power of two.
  EXPECT_EQ(FitCheckInput::snappedContextK(700), 700);
}

TEST(FitCheckInputs, CalculatorDefaultsReadAsAGuessForATypicalModel) {
  const FitCheck check = FitCheckInput::check(8, 4, std::nullopt, std::nullopt, std::nullopt, FitRule());
  EXPECT_EQ(check.weightsBytes, 8 * gib);
  // 240,518 bytes for each of the 4096 tokens of context. That is about 0.92 GB, which the line
  // below shows as 0.9.
  EXPECT_EQ(check.cacheBytes, 985'161'728u);
  EXPECT_TRUE(check.cacheIsEstimate);
  EXPECT_EQ(check.sizeLine, "8.0 GB model + about 0.9 GB cache");
  EXPECT_EQ(check.assumption,
            "Counted at 4K context, one request at a time, f16 cache. The cache is a guess for a typical model.");
  // No memory figures were passed, so there are sizes but nothing to judge them against.
  EXPECT_EQ(check.verdict, std::nullopt);

  EXPECT_EQ(FitCheckInput::check(-5, 0, std::nullopt, std::nullopt, std::nullopt, FitRule()).weightsBytes, gib);
  const FitCheck widest = FitCheckInput::check(600, 5000, std::nullopt, std::nullopt, std::nullopt, FitRule());
  EXPECT_EQ(widest.weightsBytes, 512 * gib);
  EXPECT_NE(widest.assumption.find("1024K context"), std::string::npos);
}

TEST(FitCheckInputs, ServerSettingsSetSlotsAndCacheTypeButNotTheCalculatorsContext) {
  const auto cache = [](std::map<OllamaSetting, std::string> values) {
    return FitCheckInput::check(8, 4, settings(std::move(values)), std::nullopt, std::nullopt, FitRule());
  };
  // The server's context of 131072 must not replace the calculator's 4K. If it did, this cache
  // would be 32 times as large and the comparison with four slots would fail.
  const auto one = cache({{OllamaSetting::parallelRequests, "1"}, {OllamaSetting::contextLength, "131072"}});
  const auto four = cache({{OllamaSetting::parallelRequests, "4"}});
  EXPECT_EQ(four.cacheBytes, 4 * one.cacheBytes);
  EXPECT_NE(four.assumption.find("4K context, 4 requests at once"), std::string::npos);

  // A smaller cache type counts only together with flash attention; without it the estimate stays
  // at f16.
  EXPECT_NE(cache({{OllamaSetting::kvCacheType, "q8_0"}}).assumption.find("f16 cache"), std::string::npos);
  const auto quantised = cache({{OllamaSetting::kvCacheType, "q8_0"}, {OllamaSetting::flashAttention, "1"}});
  EXPECT_NE(quantised.assumption.find("q8_0 cache"), std::string::npos);
  EXPECT_LT(quantised.cacheBytes, one.cacheBytes);
}

TEST(FitCheckInputs, OnlyPositiveWholeNumbersCountAsSettings) {
  struct Case {
    std::string text;
    std::optional<std::int64_t> value;
  };
  // The whole text must be a number: a leading plus is accepted, a space or a unit is not. The
  // largest 64-bit value still counts, and one more is rejected instead of wrapping or being cut
  // down.
  const Case cases[] = {{"4", 4},           {"+3", 3},        {"0", std::nullopt},  {"-1", std::nullopt},
                        {"two", std::nullopt}, {"", std::nullopt}, {" 4", std::nullopt}, {"4k", std::nullopt},
                        {"+", std::nullopt},   {"-0", std::nullopt}, {"9223372036854775807", 9223372036854775807},
                        {"9223372036854775808", std::nullopt}};
  for (const Case& c : cases) {
    EXPECT_EQ(positiveSetting(OllamaSetting::parallelRequests, settings({{OllamaSetting::parallelRequests, c.text}})),
              c.value)
        << c.text;
  }
  // Contexts are shown in units of 1024 tokens, so 131072 reads 128K and 1536 reads 1.5K.
  EXPECT_EQ(FitAssumptions(131072, 4, KVCacheType::q8_0).words(), "128K context, 4 requests at once, q8_0 cache");
  EXPECT_EQ(FitAssumptions(1536, 2, KVCacheType::q4_0).words(), "1.5K context, 2 requests at once, q4_0 cache");
  // Values below 1 are raised to 1, so a context or slot count can't turn the cache size to zero
  // or below.
  EXPECT_EQ(FitAssumptions(0, -3, KVCacheType::f16), FitAssumptions(1, 1, KVCacheType::f16));
}

TEST(FitCheckBuild, AnAbsurdCacheSaturatesInsteadOfOverflowing) {
  // With this many slots, three bytes of cache for each would already pass 2^64, so the product
  // has to stop at the largest count.
  const auto huge = settings({{OllamaSetting::parallelRequests, "9223372036854775807"}});
  const FitCheck check = FitCheckInput::check(512, 1024, huge, memory(64 * gib, 8 * gib), 48 * gib, FitRule());
  EXPECT_EQ(check.cacheBytes, std::numeric_limits<std::uint64_t>::max());
  ASSERT_TRUE(check.verdict);
  EXPECT_EQ(check.verdict->word, "Won't fit");
}

TEST(FitCheckBuild, AKnownShapeIsNoGuessAndNoWeightsNoVerdict) {
  const FitAssumptions assumptions(4096, 1, KVCacheType::f16);
  // A given shape replaces the typical model's, so both "about" and the sentence on guessing
  // disappear.
  const FitCheck known(8 * gib, KVCacheShape{100'000}, assumptions, memory(64 * gib, 8 * gib), std::nullopt, FitRule());
  EXPECT_FALSE(known.cacheIsEstimate);
  EXPECT_EQ(known.sizeLine.find("about"), std::string::npos);
  EXPECT_EQ(known.assumption, "Counted at 4K context, one request at a time, f16 cache.");
  EXPECT_TRUE(known.verdict);

  // Weights of 0 mean there is no model to judge, even though memory is known. The size line is
  // still filled in.
  const FitCheck empty(0, std::nullopt, assumptions, memory(64 * gib, 8 * gib), std::nullopt, FitRule());
  EXPECT_EQ(empty.verdict, std::nullopt);
  EXPECT_FALSE(empty.sizeLine.empty());
}

TEST(FitVerdict, StepsDecideInOrder) {
  const FitRule rule(80, 4);
  struct Case {
    const char* what;
    std::uint64_t total;
    std::optional<MemoryStats> memory;
    std::optional<std::uint64_t> gpu;
    FitRule rule;
    std::optional<std::string> word, reason;
  };
  // Exactly at a bound is not over it: 40 of 50 GB is 80% and fits. The share applies only to a
  // GPU limit, so 48 of 48 GB fits without one. With a limit, the check against all memory is not
  // made: 72 GB on a 64 GB computer is below 80% of 96 GB and ends up tight. What would be left
  // stops at 0: 4 GB free less 8 GB reads as 0 GB, which is under 4 but not under a keep-free of
  // 0.
  const Case cases[] = {
      {"no memory", 8 * gib, std::nullopt, 48 * gib, rule, std::nullopt, std::nullopt},
      {"no total memory", 8 * gib, memory(0, 0), 48 * gib, rule, std::nullopt, std::nullopt},
      {"nothing to load", 0, memory(64 * gib, 8 * gib), 48 * gib, rule, std::nullopt, std::nullopt},
      {"above the limit", 50 * gib, memory(128 * gib, 8 * gib), 48 * gib, rule, "Won't fit",
       "Bigger than the 48 GB GPU limit"},
      {"at the limit", 48 * gib, memory(128 * gib, 8 * gib), 48 * gib, rule, "Tight",
       "Uses more than 80% of the 48 GB GPU limit"},
      {"above the share", 40 * gib, memory(128 * gib, 8 * gib), 48 * gib, rule, "Tight",
       "Uses more than 80% of the 48 GB GPU limit"},
      {"at the share", 40 * gib, memory(128 * gib, 8 * gib), 50 * gib, rule, "Fits", "Fits on the GPU"},
      {"critical pressure", 8 * gib, memory(128 * gib, 8 * gib, MemoryPressureLevel::critical), 48 * gib, rule,
       "Tight", "Memory pressure is critical"},
      {"above all memory, no GPU limit", 512 * gib, memory(48 * gib, 8 * gib), std::nullopt, rule, "Won't fit",
       "Bigger than the 48 GB of memory"},
      {"all memory, no GPU limit", 48 * gib, memory(48 * gib, 0), std::nullopt, FitRule(80, 0), "Fits",
       "Fits on the GPU"},
      {"above all memory, under the GPU limit", 72 * gib, memory(64 * gib, 8 * gib), 96 * gib, rule, "Tight",
       "Would leave 0 GB free, under the 4 GB you set"},
      {"no room left", 8 * gib, memory(64 * gib, 60 * gib), std::nullopt, rule, "Tight",
       "Would leave 0 GB free, under the 4 GB you set"},
      {"keep-free zero", 8 * gib, memory(64 * gib, 60 * gib), std::nullopt, FitRule(80, 0), "Fits",
       "Fits on the GPU"},
      {"enough left", gib * 89 / 10, memory(64 * gib, 40 * gib), 48 * gib, rule, "Fits", "Fits on the GPU"},
  };
  for (const Case& c : cases) {
    const auto verdict = fitVerdict(c.total, c.memory, c.gpu, c.rule);
    EXPECT_EQ(verdict ? std::optional(verdict->word) : std::nullopt, c.word) << c.what;
    EXPECT_EQ(verdict ? std::optional(verdict->reason) : std::nullopt, c.reason) << c.what;
  }
  const auto tight = fitVerdict(8 * gib, memory(64 * gib, 60 * gib), std::nullopt, rule);
  EXPECT_EQ(tight->style, HeatLevel::warm);
  EXPECT_EQ(tight->next, "Quit other apps or unload a model first, or try a smaller version.");
  // The model is not loaded yet, so there is no command to unload it; the advice is in words only.
  EXPECT_EQ(tight->nextCommand, std::nullopt);
}

}  // namespace
}  // namespace vorbel
