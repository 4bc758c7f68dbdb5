/*
 * Fixes how raw readings become short display text, and how that text is read back as a number.
 * The formatters return a figure and a unit as a StatText, or both joined in one string, and fall
 * back to a dash when the value is absent or unusable. Most cases sit on a rounding or unit
 * boundary, where a small change in the order of rounding and choosing shows up. The same figures
 * must come out whatever the process locale is. The last tests cover the temperature unit, which
 * is process-wide state and is set back to Fahrenheit after use.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "Platform/Base/DefaultsStore.h"
#include "ZidedezUzar/Snapshot/StatFormat.h"

namespace vorbel {
namespace {

using namespace StatFormat;
const std::string kDash = "\u2013";
const std::string kMinus = "\u2212";

TEST(StatFormatTest, CompactNumber) {
  // The number of decimals is chosen after rounding to tenths: 9.94 gives "9.9", but 9.95 rounds
  // up to ten and loses its decimal. Values that round to zero drop their minus sign. The minus
  // here is the plain hyphen, unlike the one in the watt texts.
  const std::pair<double, const char*> cases[] = {
      {0.04, "0"}, {0.05, "0.1"}, {9.94, "9.9"}, {9.95, "10"}, {-0.04, "0"},
      {-3.5, "-3.5"}, {128.4, "128"}, {-15.2, "-15"}, {1e12, "1000000000000"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(compactNumber(value), text) << value;
  // The limit of 1e12 is inclusive; the next double above it already has no text.
  EXPECT_EQ(compactNumber(std::nextafter(1e12, 2e12)), std::nullopt);
  EXPECT_EQ(compactNumber(NAN), std::nullopt);
}

TEST(StatFormatTest, CompactWatts) {
  // The second argument asks for a plus sign on positive values. Tenths are shown only while the
  // rounded value is below 1 W, so 0.94 gives "0.9" and 0.95 gives "1". A value that rounds to
  // zero has no sign at all.
  EXPECT_EQ(compactWatts(0.04, false), "0");
  EXPECT_EQ(compactWatts(-0.04, true), "0");
  EXPECT_EQ(compactWatts(0.94, false), "0.9");
  EXPECT_EQ(compactWatts(0.95, false), "1");
  EXPECT_EQ(compactWatts(-0.5, false), kMinus + "0.5");
  EXPECT_EQ(compactWatts(3.4, true), "+3");
  EXPECT_EQ(compactWatts(-8.2, true), kMinus + "8");
}

TEST(StatFormatTest, FormattersAndTheirMissingText) {
  EXPECT_EQ(percentText(0.995), (StatText{"100", "%"}));
  EXPECT_EQ(percentText(-0.004), (StatText{"0", "%"}));
  EXPECT_EQ(percent(0.425), "43%");
  // Shares above 1 are not clamped.
  EXPECT_EQ(percent(1.5), "150%");
  EXPECT_EQ(percentText(std::nullopt), StatText::missing());
  // As a percentage this is 1e13, beyond the 1e12 that still counts as usable.
  EXPECT_EQ(percent(1e11), kDash);
  // Memory counts in powers of 1024, so 1,073,741,824 bytes are exactly 1.0 GB. Zero is written
  // without a decimal.
  EXPECT_EQ(memoryText(1'073'741'824), (StatText{"1.0", "GB"}));
  EXPECT_EQ(memory(0), "0 GB");
  EXPECT_EQ(memory(std::nullopt), kDash);
  // What one app holds shows a nonzero figure: megabytes below 1 GB.
  EXPECT_EQ(memoryAmountText(47'185'920), (StatText{"45", "MB"}));
  // A single byte is raised to 1 MB so that a nonzero amount never reads as zero.
  EXPECT_EQ(memoryAmountText(1), (StatText{"1", "MB"}));
  // The unit follows the raw byte count, not the rounded figure: one byte short of 1 GB still
  // reads 1024 MB.
  EXPECT_EQ(memoryAmountText(1'073'741'823), (StatText{"1024", "MB"}));
  EXPECT_EQ(memoryAmountText(1'073'741'824), (StatText{"1.0", "GB"}));
  EXPECT_EQ(memoryAmountText(std::nullopt), StatText::missing());
  // Disk sizes use powers of 1000, unlike memory. Gigabytes are whole numbers, so 999.95 GB rounds
  // to 1000; terabytes keep one decimal.
  EXPECT_EQ(diskText(999'949'999'999), (StatText{"1000", "GB"}));
  EXPECT_EQ(diskText(1'000'000'000'000), (StatText{"1.0", "TB"}));
  EXPECT_EQ(disk(1'500'000'000'000), "1.5 TB");
  EXPECT_EQ(networkRate(999'400), "999 KB/s");
  // 999.6 KB/s would round to 1000, so the rate moves on to the next unit.
  EXPECT_EQ(networkRate(999'600), "1.0 MB/s");
  // A negative rate is treated as no reading, whereas watts below may be negative.
  EXPECT_EQ(networkRateText(-1), StatText::missing());
  EXPECT_EQ(megabytesPerSecondText(-1), StatText::missing());
  EXPECT_EQ(megabytesPerSecondText(500), (StatText{"0", "MB/s"}));
  EXPECT_EQ(tokensPerSecondText(-1), StatText::missing());
  EXPECT_EQ(tokensPerSecondText(41.7), (StatText{"42", "tok/s"}));
  EXPECT_EQ(wattsText(-3), (StatText{kMinus + "3", "W"}));
  EXPECT_EQ(batteryWattsText(12.4), (StatText{"+12", "W"}));
  EXPECT_EQ(watts(INFINITY), kDash);
  EXPECT_EQ(rpmText(1234.5), (StatText{"1,235", "rpm"}));
  EXPECT_EQ(rpm(980), "980 rpm");
  EXPECT_EQ(gigahertzText(4512, 3), (StatText{"4.512", "GHz"}));
  // The number of decimals is held between 0 and 3: asking for 5 gives the same text as 3, and -1
  // rounds 4.512 to a whole 5.
  EXPECT_EQ(gigahertzText(4512, 5), (StatText{"4.512", "GHz"}));
  EXPECT_EQ(gigahertzText(4512, -1), (StatText{"5", "GHz"}));
  EXPECT_EQ(gigahertz(3228, 2), "3.23 GHz");
  // Temperatures come in as Fahrenheit whatever unit they are shown in.
  EXPECT_EQ(temperatureText(212, TemperatureUnit::celsius), (StatText{"100", "\u00B0C"}));
  EXPECT_EQ(temperature(98.6, TemperatureUnit::fahrenheit), "99\u00B0F");
  EXPECT_TRUE(StatText::missing().isMissing());
  // A dash alone does not make a text missing; with a unit beside it, it counts as an ordinary
  // text.
  EXPECT_FALSE((StatText{kDash, "GB"}).isMissing());
}

TEST(StatFormatTest, FiguresIgnoreTheProcessLocale) {
  // Copied into a string because a later setlocale call may overwrite the buffer the pointer
  // refers to.
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) {
    // The setup script provides the locale, so CI always runs this test.
    if (std::getenv("CI")) FAIL() << "no German locale: run scripts/setup";
    // The failed setlocale call changed nothing, so leaving here needs no restore.
    GTEST_SKIP() << "no German locale here (scripts/setup provides it)";
  }
  // German writes a decimal comma and groups thousands with a dot, so formatting through the C
  // locale would give "1,5" here and swap the separators below.
  EXPECT_EQ(memory(1'610'612'736), "1.5 GB");
  EXPECT_EQ(rpm(1234), "1,234 rpm");
  EXPECT_EQ(figure("1.5"), 1.5);
  std::setlocale(LC_ALL, previous.c_str());
}

TEST(StatFormatTest, ClockDecimals) {
  // From 3000 MHz up one decimal is enough; below that there are two. An unknown or NaN clock
  // falls back to one.
  EXPECT_EQ(clockDecimals(std::nullopt), 1);
  EXPECT_EQ(clockDecimals(2999), 2);
  EXPECT_EQ(clockDecimals(3000), 1);
  EXPECT_EQ(clockDecimals(NAN), 1);
}

TEST(StatFormatTest, DurationInWords) {
  // Durations round up to the unit shown: 59.2 s becomes 60 and so "1 min", 121 s becomes "3 min",
  // and 3541 s reaches 60 minutes and reads "1 h". Below two minutes seconds are kept, except for
  // exactly 60. Days start at 172,800 s. Huge input is capped at 1e12 s, which is 11,574,074.07
  // days and rounds up to 11574075.
  const std::pair<double, const char*> cases[] = {
      {-5, "0 s"},        {0, "0 s"},          {45, "45 s"},        {59.2, "1 min"},
      {60, "1 min"},      {90, "90 s"},        {119, "119 s"},      {120, "2 min"},
      {121, "3 min"},     {3540, "59 min"},    {3541, "1 h"},       {3600, "1 h"},
      {3601, "1 h 1 min"}, {86'400, "24 h"},   {172'799, "48 h"},   {172'800, "2 days"},
      {172'801, "3 days"}, {1e300, "11574075 days"},
  };
  for (const auto& [seconds, text] : cases) EXPECT_EQ(durationText(seconds), text) << seconds;
}

TEST(StatFormatTest, TimeLeft) {
  // Time left is counted in minutes, rounded up. A negative time gives no text, unlike
  // durationText, which shows it as "0 s".
  EXPECT_EQ(timeLeftText(10), "1 min of battery");
  EXPECT_EQ(timeLeftText(7500), "2 h 5 min of battery");
  EXPECT_EQ(timeLeftText(-1), std::nullopt);
  EXPECT_EQ(timeLeftText(std::nullopt), std::nullopt);
  EXPECT_EQ(timeLeftText(NAN), std::nullopt);
}

TEST(StatFormatTest, FigureOfAShownText) {
  // Reads back what the formatters write, including the thousands comma, the leading plus and the
  // typographic minus.
  EXPECT_EQ(figure("1,234"), 1234);
  EXPECT_EQ(figure(kMinus + "8"), -8);
  EXPECT_EQ(figure("+12"), 12);
  EXPECT_EQ(figure("1.5"), 1.5);
  // The whole text has to be a number: spaces, units and an embedded NUL are refused. The last
  // string needs its explicit length to keep the NUL, and the split literal keeps the 2 from
  // joining the octal escape.
  for (const std::string& text : {kDash, std::string(" 1.5"), std::string("1.5 "),
                                 std::string("12 GB"), std::string(""), std::string("1\0" "2", 3)}) {
    EXPECT_EQ(figure(text), std::nullopt) << text;
  }
}

TEST(StatFormatTest, SaneKeepsOnlyUsableValues) {
  EXPECT_EQ(sane(1e12), 1e12);
  EXPECT_EQ(sane(-1e12), -1e12);
  EXPECT_EQ(sane(1.5e12), std::nullopt);
  EXPECT_EQ(sane(NAN), std::nullopt);
  EXPECT_EQ(sane(std::nullopt), std::nullopt);
}

TEST(TemperatureUnitTest, SymbolsConversionAndProcessUnit) {
  EXPECT_EQ(symbol(TemperatureUnit::celsius), "\u00B0C");
  EXPECT_EQ(label(TemperatureUnit::fahrenheit), "Fahrenheit");
  EXPECT_EQ(spokenName(TemperatureUnit::celsius), "degrees Celsius");
  EXPECT_DOUBLE_EQ(valueFromFahrenheit(TemperatureUnit::celsius, 212), 100);
  // The raw value is spelled differently from the label; "Celsius" is the spelling of the stored
  // system setting tested below.
  EXPECT_EQ(fromRawValue<TemperatureUnit>("Celsius"), std::nullopt);
  // Holds only while earlier tests in the same process have restored the unit they changed.
  EXPECT_EQ(currentTemperatureUnit(), TemperatureUnit::fahrenheit);
  setCurrentTemperatureUnit(TemperatureUnit::celsius);
  EXPECT_EQ(currentTemperatureUnit(), TemperatureUnit::celsius);
  setCurrentTemperatureUnit(TemperatureUnit::fahrenheit);
}

TEST(TemperatureUnitTest, SystemDefaultPrefersTheStoredSettingThenTheLocale) {
  const auto folder = std::filesystem::path(testing::TempDir()) / "temperature-unit-defaults";
  // Clears what an interrupted run may have left, since a stored setting would override the locale
  // in the first two checks.
  std::filesystem::remove_all(folder);
  DefaultsStore defaults("global", folder);
  EXPECT_EQ(systemDefaultTemperatureUnit(defaults, "en_US"), TemperatureUnit::fahrenheit);
  EXPECT_EQ(systemDefaultTemperatureUnit(defaults, "de_DE"), TemperatureUnit::celsius);
  defaults.set("AppleTemperatureUnit", "celsius");  // wrong case: ignored
  EXPECT_EQ(systemDefaultTemperatureUnit(defaults, "en_US"), TemperatureUnit::fahrenheit);
  defaults.set("AppleTemperatureUnit", "Celsius");
  EXPECT_EQ(systemDefaultTemperatureUnit(defaults, "en_US"), TemperatureUnit::celsius);
  defaults.set("AppleTemperatureUnit", "Fahrenheit");
  EXPECT_EQ(systemDefaultTemperatureUnit(defaults, "de_DE"), TemperatureUnit::fahrenheit);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace vorbel
