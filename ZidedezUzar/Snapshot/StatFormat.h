#pragma once
// Every number the system shows passes through these formatters: a short figure and a unit,
// "–" for a reading that cannot be shown, the same output whatever the user's locale.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ZidedezUzar/Snapshot/StatText.h"
#include "ZidedezUzar/Snapshot/TemperatureUnit.h"

namespace vorbel::StatFormat {

inline constexpr std::string_view missing = "\u2013";

// The value when present, finite and at most 10^12 in magnitude.
std::optional<double> sane(std::optional<double> value);

// Sizes, rates and counts: one decimal below 9.95 in magnitude, whole above; none if unusable.
std::optional<std::string> compactNumber(double value);
// Watts: one decimal below 0.95 W in magnitude, whole above; "−" (U+2212) for negatives.
std::string compactWatts(double watts, bool plusSign);
// Bytes in units of 2^30 as "<compact> GB", or "–".
std::string gibibytesText(std::optional<std::uint64_t> bytes);

StatText percentText(std::optional<double> fraction);
std::string percent(std::optional<double> fraction);
StatText temperatureText(std::optional<double> fahrenheit, TemperatureUnit unit);
std::string temperature(std::optional<double> fahrenheit, TemperatureUnit unit);
StatText memoryText(std::optional<std::uint64_t> bytes);
std::string memory(std::optional<std::uint64_t> bytes);
// Memory in the unit that shows a nonzero figure: whole megabytes (2^20 bytes, at least 1)
// below 1 GB, else as memoryText. For what one app or one group of processes holds.
StatText memoryAmountText(std::optional<std::uint64_t> bytes);
StatText diskText(std::optional<std::uint64_t> bytes);
std::string disk(std::optional<std::uint64_t> bytes);
StatText networkRateText(std::optional<double> bytesPerSecond);
std::string networkRate(std::optional<double> bytesPerSecond);
StatText megabytesPerSecondText(std::optional<double> bytesPerSecond);
StatText tokensPerSecondText(std::optional<double> tokensPerSecond);
StatText wattsText(std::optional<double> watts);
std::string watts(std::optional<double> watts);
StatText batteryWattsText(std::optional<double> watts);  // positive into the battery, with "+"
StatText rpmText(std::optional<double> rpm);
std::string rpm(std::optional<double> rpm);
StatText gigahertzText(std::optional<double> mhz, int decimals);
std::string gigahertz(std::optional<double> mhz, int decimals);

// Decimals for clock figures: 2 below a 3000 MHz full speed, else 1.
int clockDecimals(std::optional<double> fullSpeedMHz);
// "45 s", "3 min", "1 h 1 min", "3 days".
std::string durationText(double seconds);
// "2 h 5 min of battery"; none when absent, negative or unusable.
std::optional<std::string> timeLeftText(std::optional<double> seconds);
// The number behind a shown figure ("1,234", "−8", "+12"); none when the text is not a number.
std::optional<double> figure(std::string_view text);

// The joined form: number, blank and unit ("1.5 GB"), or the number alone for a missing text.
std::string joined(const StatText& text);
// Percentages and temperatures are joined without a blank ("42%", "72°F").
std::string joinedTight(const StatText& text);

}  // namespace vorbel::StatFormat
