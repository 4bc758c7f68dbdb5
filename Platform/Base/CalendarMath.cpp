/*
 * Answers calendar questions about an instant in a time zone, by two routes. Day work and the
 * reading of components go through an ICU calendar, which resolves local fields against the zone's
 * changes. Hours and minutes use plain arithmetic on the offset in effect, so a repeated local
 * time never has to be resolved again. WallTime results pass through toWallTime.
 */
#include "Platform/Base/CalendarMath.h"

#include "Platform/Base/IcuSupport.h"

#include <unicode/gregocal.h>

#include <memory>

namespace vorbel {

namespace {

using Instant = std::chrono::system_clock::time_point;

WallTime toWallTime(Instant instant) {
  // floor rounds towards the past on both sides of 1970: -0.5 ms becomes -1 ms, where a cast would
  // give 0.
  return std::chrono::floor<std::chrono::milliseconds>(instant);
}

std::unique_ptr<icu::Calendar> calendarAt(Instant instant, std::string_view timeZoneId) {
  UErrorCode status = U_ZERO_ERROR;
  // GregorianCalendar adopts the zone pointer and deletes it, hence release().
  auto calendar = std::make_unique<icu::GregorianCalendar>(
      icu_support::timeZone(timeZoneId).release(), icu::Locale::getRoot(), status);
  calendar->setTime(icu_support::toUDate(instant), status);
  return calendar;
}

// Fields set on the calendar are resolved to an instant here, by getTime; if that fails, the
// fallback is returned.
WallTime instantOf(const icu::Calendar& calendar, Instant fallback) {
  UErrorCode status = U_ZERO_ERROR;
  const UDate date = calendar.getTime(status);
  return toWallTime(U_SUCCESS(status) ? icu_support::fromUDate(date) : fallback);
}

// Cuts the local clock reading down to a whole `Unit`, keeping the instant's UTC offset.
template <class Unit>
WallTime startOf(Instant instant, std::string_view timeZoneId) {
  const UDate date = icu_support::toUDate(instant);
  int32_t rawOffset = 0;
  int32_t dstOffset = 0;
  UErrorCode status = U_ZERO_ERROR;
  icu_support::timeZone(timeZoneId)->getOffset(date, false, rawOffset, dstOffset, status);
  // At UTC+5:30, 10:10 UTC reads 15:40 locally, which is 40 minutes into the hour, so startOfHour
  // gives 09:30 UTC, or 15:00 local.
  const std::chrono::milliseconds local(static_cast<std::int64_t>(date) + rawOffset + dstOffset);
  const auto intoUnit = local - std::chrono::floor<Unit>(local);
  return toWallTime(icu_support::fromUDate(date - static_cast<UDate>(intoUnit.count())));
}

}  // namespace

CalendarComponents calendarComponents(Instant instant, std::string_view timeZoneId) {
  const auto calendar = calendarAt(instant, timeZoneId);
  UErrorCode status = U_ZERO_ERROR;
  // ICU counts months from 0, so January's 0 becomes 1; its weekdays already run from 1 for
  // Sunday.
  return {.year = calendar->get(UCAL_YEAR, status),
          .month = calendar->get(UCAL_MONTH, status) + 1,
          .day = calendar->get(UCAL_DATE, status),
          .hour = calendar->get(UCAL_HOUR_OF_DAY, status),
          .minute = calendar->get(UCAL_MINUTE, status),
          .weekday = calendar->get(UCAL_DAY_OF_WEEK, status)};
}

WallTime startOfDay(Instant instant, std::string_view timeZoneId) {
  const auto calendar = calendarAt(instant, timeZoneId);
  // A repeated midnight counts from its first occurrence; a skipped one resolves with the
  // offset before the change, which lands on the first moment that exists.
  calendar->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
  calendar->setSkippedWallTimeOption(UCAL_WALLTIME_LAST);
  // All four fields are cleared, since one left out would keep the instant's value and miss the
  // day's start.
  calendar->set(UCAL_HOUR_OF_DAY, 0);
  calendar->set(UCAL_MINUTE, 0);
  calendar->set(UCAL_SECOND, 0);
  calendar->set(UCAL_MILLISECOND, 0);
  return instantOf(*calendar, instant);
}

WallTime addingDays(Instant instant, int days, std::string_view timeZoneId) {
  const auto calendar = calendarAt(instant, timeZoneId);
  UErrorCode status = U_ZERO_ERROR;
  calendar->add(UCAL_DATE, days, status);
  return U_SUCCESS(status) ? instantOf(*calendar, instant) : toWallTime(instant);
}

WallTime startOfHour(Instant instant, std::string_view timeZoneId) {
  return startOf<std::chrono::hours>(instant, timeZoneId);
}

WallTime startOfMinute(Instant instant, std::string_view timeZoneId) {
  return startOf<std::chrono::minutes>(instant, timeZoneId);
}

}  // namespace vorbel
