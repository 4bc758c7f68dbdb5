#pragma once
// The fixed demo data of the speed test window: made-up results of a quick test (clean,
// flagged, failed), of a sustained test, and a five-entry history. Built once, on first use.
#include <string_view>
#include <vector>

#include "SpeedTestUI/SpeedTestHistory.h"

namespace vorbel::SpeedTestSample {

inline constexpr std::string_view model = "model-1";
// 2026-11-29 19:30:00 UTC.
inline constexpr WallTime startTime{std::chrono::seconds(1'795'980'600)};

const SpeedTestResult& clean();
const SpeedTestResult& flagged();
const SpeedTestResult& failed();
const SpeedTestResult& sustained();
const std::vector<SpeedTestHistoryEntry>& history();

}  // namespace vorbel::SpeedTestSample
