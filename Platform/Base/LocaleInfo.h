#pragma once
// The user's locale and time zone as a desktop program finds them on Linux, and what a locale
// implies for units. Ids are ICU/IANA ids, ready for the number, date and calendar helpers.
#include <optional>
#include <string>
#include <string_view>

namespace vorbel {

// The locale dates and times are written in, chosen the same way from LC_ALL, LC_TIME and
// LANG: a desktop's "Formats" setting may give German dates to someone who reads English.
std::string currentTimeLocaleId();

// The locale numbers are written in when they follow the user, from LC_ALL, LC_NUMERIC and LANG.
std::string currentNumberLocaleId();

// The locale whose measurement system decides units, chosen the same way from LC_ALL,
// LC_MEASUREMENT and LANG: someone may read messages in one language and measure as another.
std::string currentMeasurementLocaleId();

// The choice for one category from given values (empty = unset): LC_ALL, then the category's
// own variable (such as LC_MESSAGES), then LANG.
std::string localeIdFromEnvironment(std::string_view lcAll, std::string_view lcCategory,
                                    std::string_view lang);

// A POSIX locale name as an ICU locale id: the codeset and the modifier are dropped
// ("de_DE.UTF-8" -> "de_DE", "sr_RS@latin" -> "sr_RS"). "C", "POSIX", "C.UTF-8", an empty or
// malformed name give "en_US_POSIX".
std::string localeIdFromPosixName(std::string_view name);

// The user's time zone: TZ when it names an IANA zone ICU knows (":Europe/Berlin",
// "Europe/Berlin" or a path into a zoneinfo folder), or TZ itself when it holds a POSIX rule
// ("CET-1CEST": the zone helpers read it as the local time libc keeps for it), else where
// /etc/localtime links to, else the zone ICU detects from the host, else "UTC".
std::string currentTimeZoneId();

// Whether a TZ value is a POSIX rule rather than a zone's name: a standard time's abbreviation
// and offset, optionally a daylight time's with its own offset and the two change dates
// ("JST-9", "CET-1CEST", "<+0330>-3:30", "EST5EDT,M3.2.0,M11.1.0/2:00").
bool isPosixTimeZoneRule(std::string_view setting);

// The IANA zone id a TZ value or a zoneinfo path names, if ICU knows that zone
// ("/usr/share/zoneinfo/posix/Europe/Berlin" -> "Europe/Berlin"). The id is returned as
// written, not canonicalised ("Europe/Kyiv" stays).
std::optional<std::string> timeZoneIdFromSetting(std::string_view setting);

// The units a locale measures in, by its region (a language alone implies its likely region:
// "en" -> us). "en_US_POSIX", what the C locale maps to, is us. Empty, malformed or unknown
// ids count as metric.
enum class MeasurementSystem { metric, us, uk };

MeasurementSystem measurementSystem(std::string_view localeId);

}  // namespace vorbel
