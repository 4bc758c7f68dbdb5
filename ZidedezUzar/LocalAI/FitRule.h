#pragma once
// The user's rule for judging whether a local model fits in GPU memory.
#include <cstdint>

namespace vorbel {

struct FitRule {
  static constexpr int tightAboveMin = 50;
  static constexpr int tightAboveMax = 95;
  static constexpr int tightAboveStep = 5;
  static constexpr int keepFreeMin = 0;
  static constexpr int keepFreeMax = 16;
  static constexpr int keepFreeStep = 1;
  static constexpr int defaultTightAbovePercent = 80;
  static constexpr int defaultKeepFreeGB = 4;

  // Share of the working-set limit above which a model counts as tight.
  int tightAbovePercent = defaultTightAbovePercent;
  // Gigabytes a model must leave free.
  int keepFreeGB = defaultKeepFreeGB;

  FitRule() = default;
  // Out-of-range values fall back to each field's default, not to the nearest allowed value.
  FitRule(int tightAbovePercent, int keepFreeGB);

  static FitRule defaultRule() { return FitRule(); }

  static bool isValidTightAbove(int percent);
  static bool isValidKeepFree(int gigabytes);
  static int snappedTightAbove(int percent);
  static int snappedKeepFree(int gigabytes);
  static int steppedTightAbove(int percent, std::int64_t steps);
  static int steppedKeepFree(int gigabytes, std::int64_t steps);

  bool operator==(const FitRule&) const = default;
};

}  // namespace vorbel
