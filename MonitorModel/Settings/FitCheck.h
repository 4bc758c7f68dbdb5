#pragma once
// Whether a local model of a given size would fit in GPU memory with room to spare: its
// weights plus the key/value cache the runner allocates, judged against the GPU working-set
// limit, the user's fit rule and the free memory. Pure functions.
#include <cstdint>
#include <optional>
#include <string>

#include "MonitorModel/Settings/ModelVerdict.h"
#include "ZidedezUzar/LocalAI/FitRule.h"
#include "ZidedezUzar/LocalAI/KVCacheShape.h"
#include "ZidedezUzar/LocalAI/OllamaSettingsReading.h"
#include "ZidedezUzar/Snapshot/MemoryStats.h"

namespace vorbel {

// What the cache estimate assumes.
struct FitAssumptions {
  static constexpr std::int64_t defaultContextTokens = 4096;

  std::int64_t contextTokens = defaultContextTokens;  // at least 1
  std::int64_t slots = 1;                             // requests answered at once, at least 1
  KVCacheType cacheType = KVCacheType::f16;

  FitAssumptions(std::int64_t contextTokens, std::int64_t slots, KVCacheType cacheType);
  // From the Ollama server's start-up settings; a given context length wins over the server's.
  FitAssumptions(const std::optional<OllamaSettingsReading>& settings, std::optional<std::int64_t> contextTokens);

  // "4K context, one request at a time, f16 cache".
  std::string words() const;

  bool operator==(const FitAssumptions&) const = default;
};

// A setting's text as a whole number above 0: an optional sign and decimal digits only,
// within 64 bits; anything else (blank, " 4", "4k", "0") is no value.
std::optional<std::int64_t> positiveSetting(OllamaSetting setting, const std::optional<OllamaSettingsReading>& settings);

// The verdict by size alone: against the GPU limit when one is known (Won't fit above it, Tight
// above the rule's share of it), else against all memory (Won't fit above it); none when the
// size passes.
std::optional<ModelVerdict> sizeVerdict(std::uint64_t totalBytes, const MemoryStats& memory,
                                        std::optional<std::uint64_t> gpuWorkingSetBytes, const FitRule& rule);

std::optional<ModelVerdict> fitVerdict(std::uint64_t totalBytes, const std::optional<MemoryStats>& memory,
                                       std::optional<std::uint64_t> gpuWorkingSetBytes, const FitRule& rule);

struct FitCheck {
  std::uint64_t weightsBytes = 0;
  std::uint64_t cacheBytes = 0;
  bool cacheIsEstimate = false;  // from the typical shape for the weights, not the model's own
  std::optional<ModelVerdict> verdict;
  std::string sizeLine;    // "8.0 GB model + about 0.9 GB cache"
  std::string assumption;  // what the cache figure assumes

  FitCheck(std::uint64_t weightsBytes, const std::optional<KVCacheShape>& shape, const FitAssumptions& assumptions,
           const std::optional<MemoryStats>& memory, std::optional<std::uint64_t> gpuWorkingSetBytes,
           const FitRule& rule);

  bool operator==(const FitCheck&) const = default;
};

// The what-if calculator's inputs: a size in whole GB and a context length in K tokens.
namespace FitCheckInput {

inline constexpr int sizeGBMin = 1;
inline constexpr int sizeGBMax = 512;
inline constexpr int contextKMin = 1;
inline constexpr int contextKMax = 1024;
inline constexpr int defaultSizeGB = 8;
inline constexpr int defaultContextK = 4;

int snappedSizeGB(std::int64_t sizeGB);
// Adds first and clamps after, saturating sums beyond 64 bits.
int steppedSizeGB(std::int64_t sizeGB, std::int64_t step);
int snappedContextK(std::int64_t contextK);
// Moves by whole powers of two: 5 up one step is 8, 5 down one step is 4.
int steppedContextK(std::int64_t contextK, std::int64_t steps);

FitCheck check(std::int64_t sizeGB, std::int64_t contextK, const std::optional<OllamaSettingsReading>& settings,
               const std::optional<MemoryStats>& memory, std::optional<std::uint64_t> gpuWorkingSetBytes,
               const FitRule& rule);

}  // namespace FitCheckInput

}  // namespace vorbel
