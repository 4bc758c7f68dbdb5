#include "Platform/Base/LocaleInfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace vorbel {
namespace {

// Sets (or, with nullptr, unsets) an environment variable and puts the old value back.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) previous_ = old;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  ~ScopedEnvironment() {
    previous_ ? ::setenv(name_, previous_->c_str(), 1) : ::unsetenv(name_);
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* name_;
  std::optional<std::string> previous_;
};

TEST(LocaleInfo, PosixNamesBecomeIcuIds) {
  struct Case {
    const char* posix;
    const char* expected;
  };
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
  EXPECT_EQ(localeIdFromEnvironment("", "", "de_DE.UTF-8"), "de_DE");
  EXPECT_EQ(localeIdFromEnvironment("", "fr_FR.UTF-8", "de_DE.UTF-8"), "fr_FR");
  EXPECT_EQ(localeIdFromEnvironment("C", "fr_FR.UTF-8", "de_DE.UTF-8"), "en_US_POSIX");
  EXPECT_EQ(localeIdFromEnvironment("", "", ""), "en_US_POSIX");
}

TEST(LocaleInfo, CurrentLocaleReadsTheEnvironment) {
  ScopedEnvironment lcAll("LC_ALL", nullptr);
  ScopedEnvironment lcMessages("LC_MESSAGES", "");
  ScopedEnvironment lang("LANG", "pt_BR.UTF-8");
  EXPECT_EQ(currentLocaleId(), "pt_BR");
}

TEST(LocaleInfo, TimeZoneSettingsNameIanaZones) {
  struct Case {
    const char* setting;
    std::optional<std::string> expected;
  };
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
  // A rule string is passed over for the system's zone, which is always a usable id.
  ScopedEnvironment tz("TZ", "CET-1CEST");
  const std::string fallback = currentTimeZoneId();
  EXPECT_TRUE(timeZoneIdFromSetting(fallback).has_value()) << fallback;
}

TEST(LocaleInfo, MeasurementSystemFollowsTheRegion) {
  struct Case {
    const char* locale;
    MeasurementSystem expected;
  };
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
