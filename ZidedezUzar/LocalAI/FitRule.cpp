/*
 * Keeps the two numbers of the fit rule inside their allowed values. The constructor replaces a
 * bad value by its default, while the snapped and stepped functions move it to an allowed one.
 */
#include "ZidedezUzar/LocalAI/FitRule.h"

#include <algorithm>
#include <cmath>

namespace vorbel {

namespace {

// 128-bit arithmetic: a step count anywhere in the 64-bit range cannot overflow before clamping.
int clampTo(__int128 value, int low, int high) {
  // Clamped while still 128 bits wide, so the narrowing to int cannot lose anything.
  return static_cast<int>(std::clamp<__int128>(value, low, high));
}

}  // namespace

// The fields are judged separately: 72 and 8 give the default 80 but keep the 8.
FitRule::FitRule(int tightAbove, int keepFree)
    : tightAbovePercent(isValidTightAbove(tightAbove) ? tightAbove : defaultTightAbovePercent),
      keepFreeGB(isValidKeepFree(keepFree) ? keepFree : defaultKeepFreeGB) {}

bool FitRule::isValidTightAbove(int percent) {
  return percent >= tightAboveMin && percent <= tightAboveMax && percent % tightAboveStep == 0;
}

bool FitRule::isValidKeepFree(int gigabytes) {
  return gigabytes >= keepFreeMin && gigabytes <= keepFreeMax;
}

int FitRule::snappedTightAbove(int percent) {
  // std::llround rounds halves away from zero.
  const __int128 snapped = static_cast<__int128>(std::llround(static_cast<double>(percent) / tightAboveStep)) * tightAboveStep;
  return clampTo(snapped, tightAboveMin, tightAboveMax);
}

int FitRule::snappedKeepFree(int gigabytes) { return clampTo(gigabytes, keepFreeMin, keepFreeMax); }

// Snaps before stepping, so 83 with one step goes to 85 and then 90.
int FitRule::steppedTightAbove(int percent, std::int64_t steps) {
  return clampTo(snappedTightAbove(percent) + static_cast<__int128>(steps) * tightAboveStep, tightAboveMin,
                 tightAboveMax);
}

int FitRule::steppedKeepFree(int gigabytes, std::int64_t steps) {
  return clampTo(static_cast<__int128>(gigabytes) + static_cast<__int128>(steps) * keepFreeStep, keepFreeMin,
                 keepFreeMax);
}

}  // namespace vorbel
