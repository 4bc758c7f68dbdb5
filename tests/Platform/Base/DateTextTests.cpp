#include "Platform/Base/DateText.h"

#include <gtest/gtest.h>

namespace vorbel {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

// Tuesday 5 March 2024, 20:07:09 UTC: 15:07 in New York (EST), 21:07 in Berlin (CET).
const system_clock::time_point kInstant = sys_days{2024y / March / 5} + 20h + 7min + 9s;

struct StyleCase {
  DateFormatStyle date;
  DateFormatStyle time;
  const char* locale;
  const char* zone;
  const char* expected;
};

// ICU 72 (Debian 12) puts U+202F NARROW NO-BREAK SPACE before AM/PM in English times;
// texts compared against formatted times must use it too.
TEST(DateText, StylesFollowLocaleAndZone) {
  using enum DateFormatStyle;
  const StyleCase cases[] = {
      {none, short_, "en_US", "America/New_York", "3:07\u202fPM"},
      {none, medium, "en_US", "America/New_York", "3:07:09\u202fPM"},
      {none, long_, "en_US", "America/New_York", "3:07:09\u202fPM EST"},
      {short_, none, "en_US", "America/New_York", "3/5/24"},
      {medium, none, "en_US", "America/New_York", "Mar 5, 2024"},
      {long_, none, "en_US", "America/New_York", "March 5, 2024"},
      {full, none, "en_US", "America/New_York", "Tuesday, March 5, 2024"},
      {short_, short_, "en_US", "America/New_York", "3/5/24, 3:07\u202fPM"},
      {none, short_, "de_DE", "Europe/Berlin", "21:07"},
      {short_, none, "de_DE", "Europe/Berlin", "05.03.24"},
      {none, short_, "en_GB", "Europe/London", "20:07"},
      {none, none, "en_US", "America/New_York", ""},
      // Unknown zones are UTC; unknown locales are en_US_POSIX.
      {none, short_, "en_US", "Mars/Olympus", "8:07\u202fPM"},
      {none, short_, "en_US", "", "8:07\u202fPM"},
      {none, short_, "xx_YY", "America/New_York", "3:07\u202fPM"},
  };
  for (const StyleCase& c : cases) {
    EXPECT_EQ(formatDate(kInstant, c.date, c.time, c.locale, c.zone), c.expected)
        << c.locale << " " << c.zone << " " << static_cast<int>(c.date) << "/"
        << static_cast<int>(c.time);
  }
}

TEST(DateText, SkeletonsGiveTheLocalesBestPattern) {
  EXPECT_EQ(formatDateWithSkeleton(kInstant, "jmm", "en_US", "America/New_York"),
            "3:07\u202fPM");
  EXPECT_EQ(formatDateWithSkeleton(kInstant, "jmm", "de_DE", "Europe/Berlin"), "21:07");
  EXPECT_EQ(formatDateWithSkeleton(kInstant, "MMMd", "en_US", "UTC"), "Mar 5");
  EXPECT_EQ(formatDateWithSkeleton(kInstant, "yMMMd", "de_DE", "UTC"), "5. M\u00e4rz 2024");
  EXPECT_EQ(formatDateWithSkeleton(kInstant, "EEEE", "en_US", "UTC"), "Tuesday");
}

TEST(DateText, PatternsAreUsedAsWritten) {
  EXPECT_EQ(formatDateWithPattern(kInstant, "HH:mm", "de_DE", "Europe/Berlin"), "21:07");
  EXPECT_EQ(formatDateWithPattern(kInstant, "yyyy-MM-dd'T'HH:mm:ss'Z'", "en_US_POSIX", "UTC"),
            "2024-03-05T20:07:09Z");
  // A locale's own calendar applies: Thai years are Buddhist-era, so stamps meant for
  // machines must name "en_US_POSIX".
  EXPECT_EQ(formatDateWithPattern(kInstant, "yyyy", "th_TH", "UTC"), "2567");
}

TEST(DateText, FractionsOfASecondAreCutNotRounded) {
  EXPECT_EQ(formatDateWithPattern(kInstant + 999'999us, "ss.SSS", "en_US_POSIX", "UTC"),
            "09.999");
  EXPECT_EQ(formatDateWithPattern(sys_days{1969y / December / 31} + 23h + 59min + 59s + 500us,
                                  "HH:mm:ss.SSS", "en_US_POSIX", "UTC"),
            "23:59:59.000");
}

TEST(DateText, InvalidPatternsAndSkeletonsGiveEmptyText) {
  EXPECT_EQ(formatDateWithPattern(kInstant, "HH:mm tt", "en_US", "UTC"), "");
  EXPECT_EQ(formatDateWithSkeleton(kInstant, "!!", "en_US", "UTC"), "");
  EXPECT_EQ(formatDateWithSkeleton(kInstant, "", "en_US", "UTC"), "");
  // ICU reads an unterminated quote as running to the end, and other letters as literals.
  EXPECT_EQ(formatDateWithPattern(kInstant, "HH:mm 'h", "en_US", "UTC"), "20:07 h");
  EXPECT_EQ(formatDateWithPattern(kInstant, "HH \u00e4", "en_US", "UTC"), "20 \u00e4");
}

}  // namespace
}  // namespace vorbel
