/*
 * Checks how environment settings turn into locale ids, time zone ids and a measurement system,
 * and how calendar calculations treat POSIX zone rules. Some tests pass the settings as arguments;
 * others change the real environment through ScopedEnvironment, which puts it back at the end of
 * the scope. The zone rule test goes further and uses libc as its reference, so ScopedTz also
 * makes libc reread TZ. The environment and libc's zone belong to the whole process, so these
 * tests must not share it with threads that read them.
 */
#include "Platform/Base/LocaleInfo.h"

#include "Platform/Base/CalendarMath.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>

namespace vorbel {
namespace {

// Sets (or, with nullptr, unsets) an environment variable and puts the old value back.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    // The old value is copied into a string before the change, because setenv and unsetenv may
    // invalidate the pointer that getenv returned.
    if (const char* old = std::getenv(name)) previous_ = old;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  ~ScopedEnvironment() {
    // A variable that was unset is unset again, not left as an empty string; the optional keeps
    // those two states apart.
    previous_ ? ::setenv(name_, previous_->c_str(), 1) : ::unsetenv(name_);
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  // Just the pointer is kept, so the name must outlive the guard. String literals do.
  const char* name_;
  std::optional<std::string> previous_;
};

TEST(LocaleInfo, PosixNamesBecomeIcuIds) {
  struct Case {
    const char* posix;
    const char* expected;
  };
  // The codeset after the dot and the modifier after the @ are cut off, even a script such as
  // latin. C, POSIX, an empty name and text that is no locale name end up as en_US_POSIX.
  const Case cases[] = {
      {"de_DE.UTF-8", "de_DE"},   {"en_US.utf8", "en_US"},    {"de_DE@euro", "de_DE"},
      {"sr_RS.UTF-8@latin", "sr_RS"}, {"fr", "fr"},           {"C", "en_US_POSIX"},
      {"POSIX", "en_US_POSIX"},   {"C.UTF-8", "en_US_POSIX"}, {"", "en_US_POSIX"},
      {"../../etc", "en_US_POSIX"}, {"en US", "en_US_POSIX"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(localeIdFromPosixName(c.posix), c.expected) << c.posix;
  }
}

TEST(LocaleInfo, LcAllThenLcMessagesThenLang) {
  // The arguments stand in order of precedence and the first that is not empty wins. C counts as a
  // setting, so it beats the French and German values after it.
  EXPECT_EQ(localeIdFromEnvironment("", "", "de_DE.UTF-8"), "de_DE");
  EXPECT_EQ(localeIdFromEnvironment("", "fr_FR.UTF-8", "de_DE.UTF-8"), "fr_FR");
  EXPECT_EQ(localeIdFromEnvironment("C", "fr_FR.UTF-8", "de_DE.UTF-8"), "en_US_POSIX");
  EXPECT_EQ(localeIdFromEnvironment("", "", ""), "en_US_POSIX");
}

TEST(LocaleInfo, UnitsFollowTheMeasurementSettingWhereMessagesFollowTheirOwn) {
  struct Case {
    const char* lcAll;
    const char* lcMeasurement;
    const char* lcMessages;
    const char* lang;
    const char* measurement;
  };
  // The first row sets LC_MESSAGES to English and still expects German, so units must skip that
  // variable and fall through to LANG. An empty LC_MEASUREMENT counts as unset.
  const Case cases[] = {
      // German measures, English messages.
      {nullptr, nullptr, "en_US.UTF-8", "de_DE.UTF-8", "de_DE"},
      {nullptr, "de_DE.UTF-8", nullptr, "en_US.UTF-8", "de_DE"},
      {"fr_FR.UTF-8", "de_DE.UTF-8", "en_US.UTF-8", "en_US.UTF-8", "fr_FR"},
      {nullptr, "", nullptr, "en_GB.UTF-8", "en_GB"},
  };
  for (const Case& c : cases) {
    // The variables are pinned or unset for each row, so the settings of the machine running the
    // test cannot leak in.
    ScopedEnvironment lcAll("LC_ALL", c.lcAll);
    ScopedEnvironment lcMeasurement("LC_MEASUREMENT", c.lcMeasurement);
    ScopedEnvironment lcMessages("LC_MESSAGES", c.lcMessages);
    ScopedEnvironment lang("LANG", c.lang);
    EXPECT_EQ(currentMeasurementLocaleId(), c.measurement) << c.lang;
  }
}

// What a desktop's "Formats" setting writes: English messages, German dates and numbers.
TEST(LocaleInfo, DatesAndNumbersFollowTheirOwnSettings) {
  struct Case {
    const char* lcAll;
    const char* lcTime;
    const char* lcNumeric;
    const char* lang;
    const char* time;
    const char* numbers;
  };
  const Case cases[] = {
      {nullptr, "de_DE.UTF-8", "de_DE.UTF-8", "en_US.UTF-8", "de_DE", "de_DE"},
      {nullptr, "en_GB.UTF-8", nullptr, "en_US.UTF-8", "en_GB", "en_US"},
      {nullptr, nullptr, "fr_FR.UTF-8", "en_US.UTF-8", "en_US", "fr_FR"},
      {nullptr, "", "", "de_DE.UTF-8", "de_DE", "de_DE"},
      {"fr_FR.UTF-8", "de_DE.UTF-8", "de_DE.UTF-8", "en_US.UTF-8", "fr_FR", "fr_FR"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    ScopedEnvironment lcAll("LC_ALL", c.lcAll);
    ScopedEnvironment lcTime("LC_TIME", c.lcTime);
    ScopedEnvironment lcNumeric("LC_NUMERIC", c.lcNumeric);
    ScopedEnvironment lcMessages("LC_MESSAGES", nullptr);
    ScopedEnvironment lang("LANG", c.lang);
    EXPECT_EQ(currentTimeLocaleId(), c.time) << "case " << i;
    EXPECT_EQ(currentNumberLocaleId(), c.numbers) << "case " << i;
  }
}

TEST(LocaleInfo, TimeZoneSettingsNameIanaZones) {
  struct Case {
    const char* setting;
    std::optional<std::string> expected;
  };
  // A leading colon is dropped, and a path is cut down to what follows zoneinfo, with a posix
  // directory removed too. A rule or an unknown zone gives no id.
  const Case cases[] = {
      {":Europe/Berlin", "Europe/Berlin"},
      {"America/New_York", "America/New_York"},
      {"/usr/share/zoneinfo/America/New_York", "America/New_York"},
      {"../usr/share/zoneinfo/Europe/Berlin", "Europe/Berlin"},
      {"/usr/share/zoneinfo/posix/Asia/Tokyo", "Asia/Tokyo"},
      {"UTC", "UTC"},
      {"Europe/Kyiv", "Europe/Kyiv"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", std::nullopt},
      {"Mars/Olympus", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(timeZoneIdFromSetting(c.setting), c.expected) << c.setting;
  }
}

TEST(LocaleInfo, CurrentTimeZonePrefersTz) {
  {
    ScopedEnvironment tz("TZ", ":America/Chicago");
    EXPECT_EQ(currentTimeZoneId(), "America/Chicago");
  }
  {
    ScopedEnvironment tz("TZ", "CET-1CEST");
    EXPECT_EQ(currentTimeZoneId(), "CET-1CEST") << "a rule is read as libc reads it";
  }
  // A name no zone has is passed over for the system's zone, which is always a usable id.
  ScopedEnvironment tz("TZ", "Mars/Olympus");
  const std::string fallback = currentTimeZoneId();
  // The system's zone differs between machines, so the test asks just that the id is one the
  // lookup accepts.
  EXPECT_TRUE(timeZoneIdFromSetting(fallback).has_value()) << fallback;
}

TEST(LocaleInfo, PosixRulesAreToldFromZoneNames) {
  // Names need three letters or angle brackets, and an offset must follow the first one. Change
  // dates may be written as month.week.day, as J and a day, or as a bare day, with times that can
  // be negative or run up to 167 hours.
  for (const char* rule : {"JST-9", "UTC0", "CET-1CEST", "CET-1CEST,M3.5.0,M10.5.0/3", "<+0330>-3:30",
                           "EST5EDT,M3.2.0,M11.1.0/2:00", "NZST-12NZDT,J60/-1,300/167", "<-03>3<-02>,M3.5.0/-2,M10.5.0/-1"}) {
    EXPECT_TRUE(isPosixTimeZoneRule(rule)) << rule;
  }
  // Among the refusals are a two-letter name, an offset of 25 hours, a missing offset, one change
  // date without the other, month 13, week 6, minute 60 and trailing text.
  for (const char* setting : {"", "CET", "Europe/Berlin", ":/etc/passwd", "Mars/Olympus", "CE-1", "CET-25", "<+03>",
                              "CET-1CEST,M3.5.0", "CET-1CEST,M13.5.0,M10.5.0", "CET-1CEST,M3.5.0,M10.5.0/3x",
                              "CET-1CEST,M3.6.0,M10.5.0", "JST-9:60"}) {
    EXPECT_FALSE(isPosixTimeZoneRule(setting)) << setting;
  }
}

// TZ set to a value libc reads at once, and put back (with libc's reading of it) afterwards.
class ScopedTz {
 public:
  explicit ScopedTz(const char* value) {
    tz_.emplace("TZ", value);
    // localtime_r is not required to look at TZ again by itself, so libc has to be told after the
    // variable changes.
    tzset();
  }
  ~ScopedTz() {
    // The variable must be restored before tzset runs. Left to the member's own destructor, that
    // would happen after this body, and libc would keep the test's zone.
    tz_.reset();
    tzset();
  }

 private:
  std::optional<ScopedEnvironment> tz_;
};

CalendarComponents libcLocalTime(std::chrono::system_clock::time_point instant) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(instant);
  std::tm local{};
  localtime_r(&seconds, &local);
  // libc counts years from 1900 and months and weekdays from 0. Monday 1 July 2024 arrives as 124,
  // 6 and 1 and is returned as 2024, 7 and 2, so Sunday is 1.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_wday + 1};
}

std::chrono::system_clock::time_point libcStartOfDay(std::chrono::system_clock::time_point instant) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(instant);
  std::tm midnight{};
  localtime_r(&seconds, &midnight);
  midnight.tm_hour = midnight.tm_min = midnight.tm_sec = 0;
  // Midnight may lie on the other side of a clock change from the instant, so mktime must work out
  // daylight time afresh instead of reusing the flag localtime_r filled in.
  midnight.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&midnight));
}

TEST(LocaleInfo, APosixRuleInTzReadsAsLibcsLocalTime) {
  using namespace std::chrono;
  // 2024: Europe changes on 31 March and 27 October at 01:00 UTC, the US on 10 March and 3
  // November, New Zealand on 7 April and 29 September.
  const sys_seconds instants[] = {
      sys_days(2024y / 1 / 15) + 23h + 30min,  sys_days(2024y / 3 / 10) + 6h + 59min,
      sys_days(2024y / 3 / 10) + 7h,           sys_days(2024y / 3 / 31) + 59min,
      sys_days(2024y / 3 / 31) + 1h,           sys_days(2024y / 3 / 31) + 1h + 30min,
      sys_days(2024y / 7 / 1) + 12h,           sys_days(2024y / 10 / 27) + 30min,
      sys_days(2024y / 10 / 27) + 1h,          sys_days(2024y / 10 / 27) + 1h + 30min,
      sys_days(2024y / 11 / 3) + 5h + 30min,   sys_days(2024y / 11 / 3) + 6h + 30min,
      // On New Zealand's change days, whose local midnight lies 12 or 13 hours from UTC.
      sys_days(2024y / 4 / 6) + 20h,           sys_days(2024y / 9 / 28) + 21h,
      // The US Pacific changes at 10:00 and 09:00 UTC.
      sys_days(2024y / 3 / 10) + 10h + 30min,  sys_days(2024y / 11 / 3) + 9h + 30min,
  };
  // POSIX offsets count westwards, so CET-1 is one hour ahead of UTC. The New Zealand rule starts
  // summer time in September and ends it in April, which makes it span the turn of the year.
  for (const char* rule : {"CET-1CEST,M3.5.0,M10.5.0/3", "CET-1CEST", "<+0330>-3:30", "NZST-12NZDT,M9.5.0,M4.1.0/3",
                           "PST8PDT,M3.2.0,M11.1.0"}) {
    ScopedTz tz(rule);
    const std::string zone = currentTimeZoneId();
    for (const sys_seconds instant : instants) {
      EXPECT_EQ(calendarComponents(instant, zone), libcLocalTime(instant)) << rule << " at " << instant.time_since_epoch().count();
      // The offset at midnight counts, not the one at the instant. Under the New Zealand rule, 6
      // April 20:00 UTC is 08:00 on the 7th at UTC+12, but midnight was still at UTC+13, so the
      // day began at 11:00 UTC, nine hours earlier.
      EXPECT_EQ(startOfDay(instant, zone), libcStartOfDay(instant)) << rule << " at " << instant.time_since_epoch().count();
    }
  }
}

TEST(LocaleInfo, MeasurementSystemFollowsTheRegion) {
  struct Case {
    const char* locale;
    MeasurementSystem expected;
  };
  // The region decides, not the language: es_US is us and en_CA is metric. Plain en counts as us,
  // while empty, malformed or unknown ids fall back to metric.
  const Case cases[] = {
      {"en_US", MeasurementSystem::us},     {"en", MeasurementSystem::us},
      {"en_US_POSIX", MeasurementSystem::us}, {"es_US", MeasurementSystem::us},
      {"en_LR", MeasurementSystem::us},     {"en_GB", MeasurementSystem::uk},
      {"de_DE", MeasurementSystem::metric}, {"en_CA", MeasurementSystem::metric},
      {"", MeasurementSystem::metric},      {"!!!", MeasurementSystem::metric},
      {"xx_YY", MeasurementSystem::metric},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(measurementSystem(c.locale), c.expected) << c.locale;
  }
}

}  // namespace
}  // namespace vorbel
