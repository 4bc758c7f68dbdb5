#pragma once
// Wall-clock instants as text for a locale and an IANA time zone, formatted by ICU (the
// locale's own calendar and digits, as DateFormatter does).
//
// Texts worth knowing: "en_US" times put U+202F NARROW NO-BREAK SPACE before AM/PM
// ("3:07\u202FPM"), and some locales use U+00A0 or U+202F elsewhere, so compare with the exact
// characters. An empty, malformed or unknown locale id formats as "en_US_POSIX"; an empty or
// unknown zone id formats in UTC. Instants are cut to whole milliseconds, towards the past.
#include <chrono>
#include <string>
#include <string_view>

namespace vorbel {

// The length of the date part or the time part; `none` leaves that part out.
enum class DateFormatStyle { none, short_, medium, long_, full };

// Like DateFormatter with dateStyle/timeStyle: formatDate(t, none, short_, "en_US",
// "America/New_York") == "3:07\u202FPM". Both styles `none` gives an empty text.
std::string formatDate(std::chrono::system_clock::time_point instant, DateFormatStyle dateStyle,
                       DateFormatStyle timeStyle, std::string_view localeId,
                       std::string_view timeZoneId);

// With the locale's best pattern for an ICU skeleton (field letters, any order):
// "jmm" -> "3:07\u202FPM" in "en_US", "15:07" in "de_DE"; "MMMd" -> "Mar 5".
// An invalid skeleton gives an empty text.
std::string formatDateWithSkeleton(std::chrono::system_clock::time_point instant,
                                   std::string_view skeleton, std::string_view localeId,
                                   std::string_view timeZoneId);

// With a fixed ICU pattern, used as written: "HH:mm", or with "en_US_POSIX" and "UTC"
// "yyyy-MM-dd'T'HH:mm:ss'Z'" for a machine-readable stamp. A pattern using an ASCII letter ICU
// does not define ("tt") gives an empty text; other characters and an unterminated quote are
// literal text.
std::string formatDateWithPattern(std::chrono::system_clock::time_point instant,
                                  std::string_view pattern, std::string_view localeId,
                                  std::string_view timeZoneId);

// The locale id with the calendar as its keyword ("en_US@calendar=buddhist"), so every field
// follows that calendar; a locale that already names keywords is kept as it is.
std::string localeWithCalendar(std::string_view localeId, std::string_view calendar);

}  // namespace vorbel
