#pragma once
// Gregorian calendar arithmetic on wall-clock instants, in an IANA time zone (ICU's zone data,
// so daylight-saving changes count), or in the POSIX rule TZ holds (libc's offsets). An empty or
// unknown zone id means UTC. Instants are taken
// at any precision (WallTime or system_clock::now()) and cut to whole milliseconds, towards the
// past; results are WallTime.
#include "Platform/Base/WallTime.h"

#include <chrono>
#include <string_view>

namespace vorbel {

// An instant as read on a calendar and clock in one zone.
struct CalendarComponents {
  int year = 0;
  int month = 0;    // 1 = January ... 12
  int day = 0;      // 1 ... 31
  int hour = 0;     // 0 ... 23
  int minute = 0;   // 0 ... 59
  int weekday = 0;  // 1 = Sunday ... 7 = Saturday

  bool operator==(const CalendarComponents&) const = default;
};

CalendarComponents calendarComponents(std::chrono::system_clock::time_point instant,
                                      std::string_view timeZoneId);

// The first instant of the instant's day: midnight, or the first moment after it where a
// daylight-saving change skips midnight.
WallTime startOfDay(std::chrono::system_clock::time_point instant, std::string_view timeZoneId);

// The same wall-clock time `days` calendar days later (earlier when negative). Across a
// daylight-saving change that is 23 or 25 hours, not 24. A time the clocks skip on the target
// day moves forward by the size of the skip (02:30 -> 03:30). A result past the years a
// system_clock time_point holds (about 1678...2262) is clamped to them; where ICU's own calendar
// gives up (millions of years) the instant comes back unchanged.
WallTime addingDays(std::chrono::system_clock::time_point instant, int days,
                    std::string_view timeZoneId);

// The start of the instant's hour and minute, as read in the UTC offset in effect at the
// instant (so in a repeated hour the result stays in the same occurrence, and zones with
// half-hour offsets get their own hours).
WallTime startOfHour(std::chrono::system_clock::time_point instant, std::string_view timeZoneId);
WallTime startOfMinute(std::chrono::system_clock::time_point instant, std::string_view timeZoneId);

}  // namespace vorbel
