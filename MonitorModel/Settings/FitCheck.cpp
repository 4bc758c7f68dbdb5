/*
 * Turns a model's size into a verdict (fits, tight or won't fit) and the words that explain it.
 * FitAssumptions settles the context length, request slots and cache type; FitCheck uses them to
 * size the cache, adds it to the weights and passes the sum to fitVerdict, which tries sizeVerdict
 * first and then looks at current memory use. FitCheckInput clamps and steps the calculator's two
 * numbers and builds a FitCheck from them. No state is shared between calls, and missing data
 * gives an empty verdict instead of an error.
 */
#include "MonitorModel/Settings/FitCheck.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "MonitorModel/Settings/ShownMemoryNumber.h"
#include "MonitorModel/Settings/StrictWholeNumber.h"
#include "Platform/Base/SaturatingMath.h"
#include "ZidedezUzar/Layouts/FloatingPanelOllamaReading.h"
#include "ZidedezUzar/Snapshot/StatFormat.h"

namespace vorbel {

namespace {

constexpr std::uint64_t gib = std::uint64_t{1} << 30;

std::string mem(std::uint64_t bytes) { return StatFormat::joined(StatFormat::memoryText(bytes)); }

// Empty both when no settings were read and when this one is absent, so callers need a single
// fallback. The result is a view, not a copy: use it only while the settings live.
std::optional<std::string_view> settingText(OllamaSetting setting, const std::optional<OllamaSettingsReading>& settings) {
  if (!settings) return std::nullopt;
  const auto found = settings->values.find(setting);
  if (found == settings->values.end()) return std::nullopt;
  return found->second;
}

constexpr const char* smallerNext = "Try a smaller version, or lower its context length.";
constexpr const char* memoryNext = "Quit other apps or unload a model first, or try a smaller version.";

}  // namespace

// In the initializers the inner names are the parameters, so both counts are raised to at least 1
// before they are stored. The settings constructor delegates here and gets the same floor.
FitAssumptions::FitAssumptions(std::int64_t contextTokens, std::int64_t slots, KVCacheType cacheType)
    : contextTokens(std::max<std::int64_t>(contextTokens, 1)), slots(std::max<std::int64_t>(slots, 1)),
      cacheType(cacheType) {}

// Falls back in order: the given context length, the server's setting, then 4096. A given 0 still
// counts as given, so it becomes 1 through the other constructor and does not fall back to the
// server's value.
FitAssumptions::FitAssumptions(const std::optional<OllamaSettingsReading>& settings,
                               std::optional<std::int64_t> contextTokens)
    : FitAssumptions(
          contextTokens.value_or(positiveSetting(OllamaSetting::contextLength, settings).value_or(defaultContextTokens)),
          positiveSetting(OllamaSetting::parallelRequests, settings).value_or(1),
          assumedKVCacheType(settingText(OllamaSetting::kvCacheType, settings),
                             settingText(OllamaSetting::flashAttention, settings))) {}

std::string FitAssumptions::words() const {
  const std::string requests = slots == 1 ? "one request at a time" : std::to_string(slots) + " requests at once";
  return FloatingPanelOllamaReading::contextText(contextTokens) + " context, " + requests + ", " +
         std::string(rawValue(cacheType)) + " cache";
}

std::optional<std::int64_t> positiveSetting(OllamaSetting setting, const std::optional<OllamaSettingsReading>& settings) {
  const auto text = settingText(setting, settings);
  // An absent setting and a text that does not parse both end as no value here, so the check below
  // handles them together with 0 and negatives.
  const auto value = text ? strictWholeNumber(*text) : std::nullopt;
  if (!value || *value <= 0) return std::nullopt;
  return value;
}

std::optional<ModelVerdict> sizeVerdict(std::uint64_t totalBytes, const MemoryStats& memory,
                                        std::optional<std::uint64_t> gpuWorkingSetBytes, const FitRule& rule) {
  // A known GPU limit replaces the comparison with total memory altogether; the two are not
  // combined.
  if (gpuWorkingSetBytes) {
    const double total = static_cast<double>(totalBytes);
    const double limit = static_cast<double>(*gpuWorkingSetBytes);
    if (total > limit) {
      return ModelVerdict::of(ModelFit::wontFit, "Bigger than the " + mem(*gpuWorkingSetBytes) + " GPU limit",
                              smallerNext);
    }
    // Reached only at or below the limit. With a 16 GB limit and a 75 percent rule, 13 GB is tight
    // because it passes 12 GB, 12 GB exactly goes through, and 17 GB has already returned as won't
    // fit.
    if (total > limit * rule.tightAbovePercent / 100.0) {
      return ModelVerdict::of(ModelFit::tight,
                              "Uses more than " + std::to_string(rule.tightAbovePercent) + "% of the " +
                                  mem(*gpuWorkingSetBytes) + " GPU limit",
                              smallerNext);
    }
  } else if (totalBytes > memory.totalBytes) {
    // Without a GPU limit (most machines here), a model larger than all memory cannot load at all.
    return ModelVerdict::of(ModelFit::wontFit, "Bigger than the " + mem(memory.totalBytes) + " of memory",
                            smallerNext);
  }
  return std::nullopt;
}

std::optional<ModelVerdict> fitVerdict(std::uint64_t totalBytes, const std::optional<MemoryStats>& memory,
                                       std::optional<std::uint64_t> gpuWorkingSetBytes, const FitRule& rule) {
  // Without memory figures or a size there is nothing to judge, so the answer is no verdict, which
  // callers must keep apart from a good one.
  if (!memory || memory->totalBytes == 0 || totalBytes == 0) return std::nullopt;
  // Size comes first because quitting other apps cannot help a model that is too big by itself.
  // The later checks can then offer memoryNext, as the model's size alone has passed.
  if (auto verdict = sizeVerdict(totalBytes, *memory, gpuWorkingSetBytes, rule)) return verdict;
  if (memory->pressureLevel == MemoryPressureLevel::critical) {
    return ModelVerdict::of(ModelFit::tight, "Memory pressure is critical", memoryNext);
  }
  // The first comparison guards the unsigned subtraction: with more used than the total, it would
  // wrap to a huge free figure.
  const bool roomLeft = memory->totalBytes > memory->usedBytes && memory->totalBytes - memory->usedBytes >= totalBytes;
  // A model larger than the free memory counts as leaving 0. Otherwise, with 16 GB in all, 6 GB
  // used and an 8 GB model, 2 GB is left, which is tight under a rule that keeps 4 GB free.
  const std::uint64_t freeAfter = roomLeft ? memory->totalBytes - memory->usedBytes - totalBytes : 0;
  if (shownMemoryNumber(freeAfter) < rule.keepFreeGB) {
    return ModelVerdict::of(ModelFit::tight,
                            "Would leave " + mem(freeAfter) + " free, under the " + std::to_string(rule.keepFreeGB) +
                                " GB you set",
                            memoryNext);
  }
  return ModelVerdict::of(ModelFit::fits, "Fits on the GPU");
}

FitCheck::FitCheck(std::uint64_t weightsBytes, const std::optional<KVCacheShape>& shape,
                   const FitAssumptions& assumptions, const std::optional<MemoryStats>& memory,
                   std::optional<std::uint64_t> gpuWorkingSetBytes, const FitRule& rule)
    : weightsBytes(weightsBytes), cacheIsEstimate(!shape) {
  // Without the model's own shape, a typical one is derived from the weights; cacheIsEstimate
  // records this and adds "about" to the size line and a sentence to the assumption.
  const KVCacheShape used = shape.value_or(KVCacheShape::typical(weightsBytes));
  cacheBytes = used.bytes(assumptions.contextTokens, assumptions.slots, assumptions.cacheType);
  sizeLine = mem(weightsBytes) + " model + " + (cacheIsEstimate ? "about " : "") + mem(cacheBytes) + " cache";
  assumption = "Counted at " + assumptions.words() + ".";
  if (cacheIsEstimate) assumption += " The cache is a guess for a typical model.";
  // Zero weights are stopped here because the cache alone could make the sum positive and get past
  // fitVerdict's own zero check. The sum saturates, since a wrapped one would make a huge model
  // look small.
  if (weightsBytes > 0) verdict = fitVerdict(saturatingSum(weightsBytes, cacheBytes), memory, gpuWorkingSetBytes, rule);
}

namespace FitCheckInput {

namespace {

// The smallest power of two strictly above c, so a power itself moves on: 5 gives 8, and 8 gives
// 16.
std::int64_t powerAbove(std::int64_t c) {
  std::int64_t power = 1;
  while (power <= c) power *= 2;
  return power;
}

// The largest power of two strictly below c, but not under 1. For 5 the loop stops at 4; for 4 it
// stops at 2, because 2 * 2 is not less than 4.
std::int64_t powerBelow(std::int64_t c) {
  if (c <= 1) return 1;
  std::int64_t power = 1;
  while (power * 2 < c) power *= 2;
  return power;
}

}  // namespace

int snappedSizeGB(std::int64_t sizeGB) { return static_cast<int>(std::clamp<std::int64_t>(sizeGB, sizeGBMin, sizeGBMax)); }

int steppedSizeGB(std::int64_t sizeGB, std::int64_t step) {
  std::int64_t sum = 0;
  // A sum can overflow only when both numbers have the same sign, so the sign of the step tells
  // which end was passed.
  if (__builtin_add_overflow(sizeGB, step, &sum)) return step > 0 ? sizeGBMax : sizeGBMin;
  return snappedSizeGB(sum);
}

int snappedContextK(std::int64_t contextK) {
  return static_cast<int>(std::clamp<std::int64_t>(contextK, contextKMin, contextKMax));
}

// Clamps, then moves one power at a time, counting done towards steps with the same sign so that
// steps is never negated. The range check ends the loop early, so even a huge count takes few
// rounds: from 1 upwards, c reaches 2048 after 11 and is clamped to 1024.
int steppedContextK(std::int64_t contextK, std::int64_t steps) {
  std::int64_t c = snappedContextK(contextK);
  // Past the top or at 1 further steps change nothing after the final clamp.
  for (std::int64_t done = 0; done != steps && c <= contextKMax && (steps > 0 || c > 1); done += steps > 0 ? 1 : -1) {
    c = steps > 0 ? powerAbove(c) : powerBelow(c);
  }
  return snappedContextK(c);
}

FitCheck check(std::int64_t sizeGB, std::int64_t contextK, const std::optional<OllamaSettingsReading>& settings,
               const std::optional<MemoryStats>& memory, std::optional<std::uint64_t> gpuWorkingSetBytes,
               const FitRule& rule) {
  // Widened to 64 bits before multiplying, as 512 GB in bytes does not fit in an int.
  const auto weights = static_cast<std::uint64_t>(snappedSizeGB(sizeGB)) * gib;
  const std::int64_t contextTokens = std::int64_t{snappedContextK(contextK)} * 1024;
  // No shape is passed, so the cache is an estimate here. The context length is given too, so the
  // settings affect only the slots and the cache type.
  return FitCheck(weights, std::nullopt, FitAssumptions(settings, contextTokens), memory, gpuWorkingSetBytes, rule);
}

}  // namespace FitCheckInput

}  // namespace vorbel
