/*
 * Checks calendar arithmetic in named time zones: stepping by days, finding the start of a day,
 * hour or minute, and splitting an instant into date and time fields. Instants go in and come out
 * as UTC, so a daylight saving change shows up as a shifted UTC hour.
 */
#include "Platform/Base/CalendarMath.h"

#include <gtest/gtest.h>

#include <limits>

namespace vorbel {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;
using Instant = system_clock::time_point;

// Applies no zone: the tables hold local times already converted to UTC. The parameter counts
// whole minutes, so seconds cannot be passed in and are added to the result instead.
Instant utc(year_month_day day, minutes timeOfDay) { return sys_days{day} + timeOfDay; }

// Berlin: clocks go 02:00 -> 03:00 on 31 Mar 2024 and 03:00 -> 02:00 on 27 Oct 2024.
// New York: 02:00 -> 03:00 on 10 Mar 2024 and 02:00 -> 01:00 on 3 Nov 2024.
struct DayStepCase {
  const char* zone;
  Instant from;
  int days;
  Instant expected;
};

// The local time of day must survive the step, so the elapsed time need not be a multiple of 24
// hours. Noon in New York on 2 November is 16:00 UTC; seven days later it is 17:00 UTC, 169 hours
// on.
TEST(CalendarMath, DayStepsKeepTheWallClockAcrossDaylightSavingChanges) {
  const DayStepCase cases[] = {
      // Noon to noon back over the spring change: 23 hours.
      {"Europe/Berlin", utc(2024y / March / 31, 10h), -1, utc(2024y / March / 30, 11h)},
      {"Europe/Berlin", utc(2024y / March / 30, 11h), 1, utc(2024y / March / 31, 10h)},
      // Back over the autumn change: 25 hours.
      {"Europe/Berlin", utc(2024y / October / 27, 11h), -1, utc(2024y / October / 26, 10h)},
      {"America/New_York", utc(2024y / March / 10, 16h), -1, utc(2024y / March / 9, 17h)},
      {"America/New_York", utc(2024y / November / 3, 17h), -1, utc(2024y / November / 2, 16h)},
      {"America/New_York", utc(2024y / November / 2, 16h), 7, utc(2024y / November / 9, 17h)},
      {"UTC", utc(2024y / March / 31, 10h), -1, utc(2024y / March / 30, 10h)},
      // 02:30 does not exist on 31 March in Berlin: it becomes 03:30 CEST.
      {"Europe/Berlin", utc(2024y / March / 30, 1h + 30min), 1, utc(2024y / March / 31, 1h + 30min)},
      {"Europe/Berlin", utc(2024y / March / 31, 10h), 0, utc(2024y / March / 31, 10h)},
  };
  for (const DayStepCase& c : cases) {
    EXPECT_EQ(addingDays(c.from, c.days, c.zone), c.expected)
        << c.zone << " " << c.from.time_since_epoch().count() << " + " << c.days;
  }
}

TEST(CalendarMath, HugeDayStepsStayInRange) {
  const Instant from = utc(2024y / March / 31, 10h);
  // With a system_clock that counts nanoseconds in 64 bits, as in libstdc++, time ends about 292
  // years after 1970, but a million days is over 2,700 years. The exact result cannot fit, so only
  // the direction is checked.
  for (int days : {1'000'000, std::numeric_limits<int>::max()}) {
    EXPECT_GE(addingDays(from, days, "Europe/Berlin"), from) << days;
  }
  // The smallest int has no positive counterpart, so negating the day count would overflow.
  for (int days : {-1'000'000, std::numeric_limits<int>::min()}) {
    EXPECT_LE(addingDays(from, days, "Europe/Berlin"), from) << days;
  }
}

struct StartCase {
  const char* zone;
  Instant instant;
  Instant expected;
};

// What counts is the offset in force at local midnight, not at the given instant. In Berlin 10:00
// UTC on 31 March is summer time, but that day began in winter time, at 23:00 UTC the evening
// before; the later offset would give 22:00.
TEST(CalendarMath, StartOfDayIsTheFirstMomentOfTheLocalDay) {
  const StartCase cases[] = {
      {"Europe/Berlin", utc(2024y / March / 31, 10h), utc(2024y / March / 30, 23h)},
      {"Europe/Berlin", utc(2024y / October / 27, 11h), utc(2024y / October / 26, 22h)},
      {"Europe/Berlin", utc(2024y / March / 30, 22h + 59min), utc(2024y / March / 29, 23h)},
      {"Europe/Berlin", utc(2024y / March / 30, 23h), utc(2024y / March / 30, 23h)},
      {"America/New_York", utc(2024y / March / 10, 16h), utc(2024y / March / 10, 5h)},
      {"America/New_York", utc(2024y / November / 3, 17h), utc(2024y / November / 3, 4h)},
      // São Paulo skipped midnight on 4 Nov 2018: the day began at 01:00 (-02).
      {"America/Sao_Paulo", utc(2018y / November / 4, 15h), utc(2018y / November / 4, 3h)},
      {"Not/AZone", utc(2024y / March / 31, 10h), utc(2024y / March / 31, 0h)},
  };
  for (const StartCase& c : cases) {
    EXPECT_EQ(startOfDay(c.instant, c.zone), c.expected)
        << c.zone << " " << c.instant.time_since_epoch().count();
  }
}

TEST(CalendarMath, DaysAroundDaylightSavingChangesAreShortOrLong) {
  // Any moment of the day will do, since it is first moved back to the day's start. Calling
  // startOfDay again after the step finds the next day's true beginning even where midnight is
  // skipped.
  const auto dayLength = [](Instant inDay, const char* zone) {
    const Instant start = startOfDay(inDay, zone);
    return duration_cast<hours>(startOfDay(addingDays(start, 1, zone), zone) - start);
  };
  EXPECT_EQ(dayLength(utc(2024y / March / 31, 10h), "Europe/Berlin"), 23h);
  EXPECT_EQ(dayLength(utc(2024y / October / 27, 10h), "Europe/Berlin"), 25h);
  EXPECT_EQ(dayLength(utc(2024y / March / 10, 16h), "America/New_York"), 23h);
  EXPECT_EQ(dayLength(utc(2024y / November / 3, 16h), "America/New_York"), 25h);
  EXPECT_EQ(dayLength(utc(2024y / November / 4, 16h), "America/New_York"), 24h);
}

TEST(CalendarMath, HourAndMinuteStartsUseTheOffsetInEffect) {
  const StartCase hourCases[] = {
      {"UTC", utc(2024y / March / 5, 20h + 7min) + 9s, utc(2024y / March / 5, 20h)},
      // 02:30 happens twice in Berlin on 27 Oct; each belongs to its own 02:00.
      {"Europe/Berlin", utc(2024y / October / 27, 30min), utc(2024y / October / 27, 0h)},
      {"Europe/Berlin", utc(2024y / October / 27, 1h + 30min), utc(2024y / October / 27, 1h)},
      // Kolkata is UTC+05:30: 01:37 local starts at 01:00 local, 19:30 UTC.
      {"Asia/Kolkata", utc(2024y / March / 5, 20h + 7min), utc(2024y / March / 5, 19h + 30min)},
  };
  for (const StartCase& c : hourCases) {
    EXPECT_EQ(startOfHour(c.instant, c.zone), c.expected) << c.zone;
  }
  // The second check lies 29.5 seconds before the epoch: division that rounds towards zero would
  // give midnight on 1 January 1970 instead of 23:59.
  EXPECT_EQ(startOfMinute(utc(2024y / March / 5, 20h + 7min) + 9s + 500ms, "Europe/Berlin"),
            utc(2024y / March / 5, 20h + 7min));
  // Before 1970 the arithmetic must still round towards the past.
  EXPECT_EQ(startOfMinute(utc(1969y / December / 31, 23h + 59min) + 30s + 500ms, "UTC"),
            utc(1969y / December / 31, 23h + 59min));
}

TEST(CalendarMath, ComponentsAreReadInTheZone) {
  // One instant gives two dates: 00:30 on Sunday in Berlin and 19:30 on Saturday in New York.
  // Weekdays count from Sunday as 1 to Saturday as 7.
  const Instant instant = utc(2024y / March / 30, 23h + 30min);
  EXPECT_EQ(calendarComponents(instant, "Europe/Berlin"),
            (CalendarComponents{.year = 2024, .month = 3, .day = 31, .hour = 0, .minute = 30,
                                .weekday = 1}));
  EXPECT_EQ(calendarComponents(instant, "America/New_York"),
            (CalendarComponents{.year = 2024, .month = 3, .day = 30, .hour = 19, .minute = 30,
                                .weekday = 7}));
  EXPECT_EQ(calendarComponents(instant, "Not/AZone"),
            (CalendarComponents{.year = 2024, .month = 3, .day = 30, .hour = 23, .minute = 30,
                                .weekday = 7}));
}

}  // namespace
}  // namespace vorbel
