#pragma once
// The words of the places the speed test starts from. The action that opens it travels
// through the environment (OpenSpeedTestKey); where none is installed, no entry is shown.
namespace vorbel::SpeedTestEntry {

inline constexpr const char* tileButton = "Test Speed\u2026";
inline constexpr const char* settingsTitle = "Speed test";
inline constexpr const char* settingsSubtitle = "How fast this computer runs an Ollama model.";
inline constexpr const char* settingsButton = "Run Speed Test\u2026";

}  // namespace vorbel::SpeedTestEntry
