#include "Platform/Base/NumberText.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>

#include <cstdlib>
#include <limits>

namespace vorbel {
namespace {

TEST(NumberText, GroupsIntegersTheUsWay) {
  EXPECT_EQ(groupedInteger(0), "0");
  EXPECT_EQ(groupedInteger(999), "999");
  EXPECT_EQ(groupedInteger(1234), "1,234");
  EXPECT_EQ(groupedInteger(1234567), "1,234,567");
  EXPECT_EQ(groupedInteger(-1234567), "-1,234,567");
  EXPECT_EQ(groupedInteger(std::numeric_limits<std::int64_t>::min()),
            "-9,223,372,036,854,775,808");
}

TEST(NumberText, DecimalsHaveExactlyTheAskedFractionDigits) {
  struct Case {
    double value;
    int digits;
    const char* expected;
  };
  const Case cases[] = {
      {12345.6, 1, "12,345.6"},
      {2, 2, "2.00"},
      {0.999, 2, "1.00"},
      // Half-even, like NumberFormatter: ties go to the even neighbour.
      {1234.5, 0, "1,234"},
      {1235.5, 0, "1,236"},
      {12.25, 1, "12.2"},
      {-1234.56, 1, "-1,234.6"},
      {1.5, -3, "2"},
      {1, 99, "1.000000000000000"},
      {std::numeric_limits<double>::quiet_NaN(), 1, "NaN"},
      {std::numeric_limits<double>::infinity(), 1, "\u221e"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(groupedDecimal(c.value, c.digits), c.expected) << c.value << " / " << c.digits;
  }
}

TEST(NumberText, FollowsTheNamedLocale) {
  EXPECT_EQ(groupedDecimal(1234567.5, 1, "de_DE"), "1.234.567,5");
  EXPECT_EQ(groupedDecimal(1234567.5, 1, "fr_FR"), "1\u202f234\u202f567,5");
  EXPECT_EQ(groupedDecimal(1234567.5, 1, "de_CH"), "1\u2019234\u2019567.5");
  EXPECT_EQ(groupedInteger(1234567, "hi_IN"), "12,34,567");
  // Spanish groups only from five digits on.
  EXPECT_EQ(groupedInteger(1234, "es_ES"), "1234");
  EXPECT_EQ(groupedInteger(12345, "es_ES"), "12.345");
  EXPECT_EQ(groupedInteger(1234567, "de-DE"), "1.234.567");
}

TEST(NumberText, UnusableLocaleIdsFormatAsPosix) {
  for (const char* id : {"", "!!!", "xx_YY", "with spaces"}) {
    EXPECT_EQ(groupedInteger(1234567, id), "1234567") << id;
    EXPECT_EQ(groupedDecimal(1234.5, 1, id), "1234.5") << id;
  }
}

// ICU's default locale follows the environment, and Qt sets the C library's locale; neither
// may leak into a text formatted for a named locale, nor into the fallback for unknown ones.
TEST(NumberText, IgnoresTheProcessLocale) {
  const icu::Locale previous = icu::Locale::getDefault();
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale::setDefault(icu::Locale("de_DE"), status);
  ::setenv("LC_ALL", "de_DE.UTF-8", 1);

  EXPECT_EQ(groupedInteger(1234567), "1,234,567");
  EXPECT_EQ(groupedDecimal(12345.6, 1), "12,345.6");
  EXPECT_EQ(groupedInteger(1234567, "xx_YY"), "1234567");

  ::unsetenv("LC_ALL");
  icu::Locale::setDefault(previous, status);
}

}  // namespace
}  // namespace vorbel
