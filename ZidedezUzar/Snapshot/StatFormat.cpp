/*
 * Turns optional readings into short display text and reads such text back as a number. Functions
 * that return a StatText check the reading, scale it and choose a unit; where a plain-string
 * partner exists, it passes that result to joined or joinedTight. A reading that is absent, not
 * finite or too large becomes a missing text instead of an error. compactNumber and compactWatts
 * decide how many digits a figure gets. Nothing is kept between calls except the locale that
 * figure creates once.
 */
#include "ZidedezUzar/Snapshot/StatFormat.h"

#include <fmt/format.h>
#include <locale.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "Platform/Base/NumberText.h"
#include "ZidedezUzar/Snapshot/Units.h"

namespace vorbel::StatFormat {

namespace {

// The bound also keeps the later casts to int64 in range, as converting a double that does not fit
// is undefined.
constexpr double kLargest = 1e12;
// compactWatts writes this sign and figure turns it back into '-', so both must use the same one.
// Negative figures from whole and oneDecimal carry the ASCII hyphen instead.
constexpr std::string_view kMinusSign = "\u2212";

bool usable(double value) { return std::isfinite(value) && std::fabs(value) <= kLargest; }

// Rounded half away from zero and written as plain digits; callers pass usable values.
std::string whole(double value) {
  // The cast also drops a negative zero: -0.4 rounds to -0.0 and prints as "0".
  return fmt::format("{}", static_cast<std::int64_t>(std::round(value)));
}

// Without the L specifier fmt ignores the locale, so the decimal point is a dot everywhere.
std::string oneDecimal(double value) { return fmt::format("{:.1f}", value); }

std::optional<double> usableNonNegative(std::optional<double> value) {
  // sane must run first: NaN < 0 is false, so the sign test alone would let NaN through.
  value = sane(value);
  if (value && *value < 0) return std::nullopt;
  return value;
}

StatText compactWithUnit(double value, std::string unit) {
  auto number = compactNumber(value);
  if (!number) return StatText::missing();
  return {std::move(*number), std::move(unit)};
}

}  // namespace

std::optional<double> sane(std::optional<double> value) {
  if (value && usable(*value)) return value;
  return std::nullopt;
}

std::optional<std::string> compactNumber(double value) {
  if (!usable(value)) return std::nullopt;
  // The choice is made on the rounded tenths, not the raw value. 9.96 gives 100 tenths and prints
  // "10" rather than "10.0", 9.94 gives 99 and prints "9.9", and -0.04 gives zero and prints "0"
  // without a sign.
  const double tenths = std::round(value * 10);
  if (tenths == 0) return "0";
  if (std::fabs(tenths) < 100) return oneDecimal(value);
  return whole(value);
}

std::string compactWatts(double watts, bool plusSign) {
  if (!usable(watts)) return std::string(missing);
  const double tenths = std::round(watts * 10);
  if (tenths == 0) return "0";
  // Below ten tenths the figure is built from the rounded tenths, so 0.25 W becomes 3 tenths and
  // reads "0.3". 0.96 W becomes 10 tenths and reads "1". The sign is added afterwards, and zero
  // has already returned without one.
  const std::string magnitude =
      std::fabs(tenths) < 10 ? oneDecimal(std::fabs(tenths) / 10) : whole(std::fabs(watts));
  if (tenths < 0) return std::string(kMinusSign) + magnitude;
  return plusSign ? "+" + magnitude : magnitude;
}

std::string gibibytesText(std::optional<std::uint64_t> bytes) { return memory(bytes); }

StatText percentText(std::optional<double> fraction) {
  if (!fraction) return StatText::missing();
  // The check follows the scaling because a fraction within the limit can exceed it once
  // multiplied by 100. Fractions above 1 are not capped: 1.5 reads "150%".
  const double percentage = *fraction * 100;
  if (!usable(percentage)) return StatText::missing();
  return {whole(percentage), "%"};
}

std::string percent(std::optional<double> fraction) { return joinedTight(percentText(fraction)); }

StatText temperatureText(std::optional<double> fahrenheit, TemperatureUnit unit) {
  if (!fahrenheit) return StatText::missing();
  const double shown = valueFromFahrenheit(unit, *fahrenheit);
  if (!usable(shown)) return StatText::missing();
  return {whole(shown), std::string(symbol(unit))};
}

std::string temperature(std::optional<double> fahrenheit, TemperatureUnit unit) {
  return joinedTight(temperatureText(fahrenheit, unit));
}

StatText memoryText(std::optional<std::uint64_t> bytes) {
  if (!bytes) return StatText::missing();
  return compactWithUnit(static_cast<double>(*bytes) / Units::bytesPerGiB, "GB");
}

std::string memory(std::optional<std::uint64_t> bytes) { return joined(memoryText(bytes)); }

StatText memoryAmountText(std::optional<std::uint64_t> bytes) {
  if (!bytes || static_cast<double>(*bytes) >= Units::bytesPerGiB) return memoryText(bytes);
  // Below one GB memoryText could show "0": 50 MB is about 0.05 GB, which rounds to no tenths.
  // Zero bytes read "1 MB" here.
  return {whole(std::max(1.0, std::round(static_cast<double>(*bytes) / Units::bytesPerMiB))), "MB"};
}

StatText diskText(std::optional<std::uint64_t> bytes) {
  if (!bytes) return StatText::missing();
  const double gigabytes = static_cast<double>(*bytes) / Units::bytesPerGB;
  // Terabytes keep one decimal at any size, so 2000 GB reads "2.0 TB".
  if (gigabytes >= 1000) return {oneDecimal(gigabytes / 1000), "TB"};
  return compactWithUnit(gigabytes, "GB");
}

std::string disk(std::optional<std::uint64_t> bytes) { return joined(diskText(bytes)); }

StatText networkRateText(std::optional<double> bytesPerSecond) {
  const auto rate = usableNonNegative(bytesPerSecond);
  if (!rate) return StatText::missing();
  const double kilobytes = *rate / Units::bytesPerKB;
  // Rounding before the comparison sends 999.6 KB/s on to the MB/s branch, where it would
  // otherwise read "1000 KB/s".
  if (std::round(kilobytes) < 1000) return compactWithUnit(kilobytes, "KB/s");
  return compactWithUnit(*rate / Units::bytesPerMB, "MB/s");
}

std::string networkRate(std::optional<double> bytesPerSecond) {
  return joined(networkRateText(bytesPerSecond));
}

StatText megabytesPerSecondText(std::optional<double> bytesPerSecond) {
  const auto rate = usableNonNegative(bytesPerSecond);
  if (!rate) return StatText::missing();
  return compactWithUnit(*rate / Units::bytesPerMB, "MB/s");
}

StatText tokensPerSecondText(std::optional<double> tokensPerSecond) {
  const auto rate = usableNonNegative(tokensPerSecond);
  if (!rate) return StatText::missing();
  return compactWithUnit(*rate, "tok/s");
}

StatText wattsText(std::optional<double> watts) {
  const auto value = sane(watts);
  if (!value) return StatText::missing();
  return {compactWatts(*value, false), "W"};
}

std::string watts(std::optional<double> value) { return joined(wattsText(value)); }

StatText batteryWattsText(std::optional<double> watts) {
  const auto value = sane(watts);
  if (!value) return StatText::missing();
  return {compactWatts(*value, true), "W"};
}

StatText rpmText(std::optional<double> rpm) {
  const auto value = sane(rpm);
  if (!value) return StatText::missing();
  // The locale is named outright so that the grouping does not follow the user's settings; figure
  // strips the commas again.
  return {groupedInteger(static_cast<std::int64_t>(std::round(*value)), "en_US"), "rpm"};
}

std::string rpm(std::optional<double> value) { return joined(rpmText(value)); }

StatText gigahertzText(std::optional<double> mhz, int decimals) {
  const auto value = sane(mhz);
  if (!value) return StatText::missing();
  // Held to 0 to 3 because fmt throws on a negative precision.
  const int places = decimals < 0 ? 0 : (decimals > 3 ? 3 : decimals);
  return {fmt::format("{:.{}f}", *value / 1000, places), "GHz"};
}

std::string gigahertz(std::optional<double> mhz, int decimals) {
  return joined(gigahertzText(mhz, decimals));
}

int clockDecimals(std::optional<double> fullSpeedMHz) {
  if (!fullSpeedMHz) return 1;
  return usable(*fullSpeedMHz) && *fullSpeedMHz < 3000 ? 2 : 1;
}

std::string durationText(double seconds) {
  // NaN counts as no time at all.
  const double clamped = seconds > 0 ? std::ceil(std::fmin(seconds, kLargest)) : 0;
  const auto n = static_cast<std::int64_t>(clamped);
  // 60 s falls through to "1 min", while 61 to 119 s stay in seconds, since rounding up to "2 min"
  // would overstate them.
  if (n < 60 || (n < 120 && n % 60 != 0)) return fmt::format("{} s", n);
  const std::int64_t minutes = (n + 59) / 60;
  // Minutes round up, so 3540 s is the last value to give "59 min"; 3541 s becomes 60 minutes and
  // reads "1 h". Days also round up and start at 172,800 s, so "1 days" cannot occur.
  if (n <= 3540) return fmt::format("{} min", minutes);
  if (n >= 172'800) return fmt::format("{} days", (n + 86'399) / 86'400);
  const std::int64_t hours = minutes / 60;
  const std::int64_t rest = minutes % 60;
  if (rest == 0) return fmt::format("{} h", hours);
  return fmt::format("{} h {} min", hours, rest);
}

std::optional<std::string> timeLeftText(std::optional<double> seconds) {
  const auto value = usableNonNegative(seconds);
  if (!value) return std::nullopt;
  // Whole minutes keep durationText out of its seconds form: 90 s rounds to 2 minutes, and 0 s is
  // raised to "1 min of battery".
  const double minutes = std::fmax(1, std::round(*value / 60));
  return durationText(minutes * 60) + " of battery";
}

std::optional<double> figure(std::string_view text) {
  std::string cleaned;
  cleaned.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text.substr(i).starts_with(kMinusSign)) {
      cleaned += '-';
      i += kMinusSign.size();
    } else {
      if (text[i] != ',') cleaned += text[i];
      ++i;
    }
  }
  // strtod skips leading blanks; the whole text must be the number, so refuse them here.
  if (cleaned.empty() || std::isspace(static_cast<unsigned char>(cleaned.front()))) {
    // Empty text must be refused here too, because strtod would stop at its start, which is also
    // its end, and the test below would accept it as 0.
    return std::nullopt;
  }
  // Plain strtod takes its decimal point from the current locale, which may expect a comma; the
  // "C" locale expects a dot.
  static const locale_t posix = newlocale(LC_ALL_MASK, "C", nullptr);
  char* end = nullptr;
  const double value = strtod_l(cleaned.c_str(), &end, posix);
  // Leftover characters mean the text was not just a number, so "42%" and "–" give none.
  if (end != cleaned.c_str() + cleaned.size()) return std::nullopt;
  return value;
}

std::string joined(const StatText& text) {
  if (text.unit.empty()) return text.number;
  return text.number + " " + text.unit;
}

std::string joinedTight(const StatText& text) { return text.number + text.unit; }

}  // namespace vorbel::StatFormat
