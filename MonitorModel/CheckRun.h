#pragma once
// Whether this run is a self-check or screenshot run, in which alerts, slowdown notices,
// update checks, usage sharing and the welcome window stay off.
#include <string>
#include <string_view>
#include <vector>

namespace vorbel::CheckRun {

inline constexpr std::string_view exportScreenshotsArgument = "-exportScreenshots";
inline constexpr std::string_view exportLiveScreenshotsArgument = "-exportLiveScreenshots";

// True when any argument is one of the two export words, or begins with "-" and ends with
// "SelfCheck" (exact case).
bool isCheckRun(const std::vector<std::string>& arguments);

}  // namespace vorbel::CheckRun
