/*
 * Words a readout's moment as a clock time, a weekday with a time, or a range, according to its
 * kind. Every branch formats with one locale identifier that carries the calendar, and in the
 * given time zone.
 */
#include "MonitorUI/Charts/ChartHoverReadout.h"

#include "Platform/Base/DateText.h"

namespace vorbel {

std::string ChartHoverReadout::timeText(std::string_view calendar, std::string_view locale,
                                        std::string_view timeZone) const {
  const std::string id = localeWithCalendar(locale, calendar);
  const auto shortTime = [&](std::chrono::system_clock::time_point t) {
    return formatDate(t, DateFormatStyle::none, DateFormatStyle::short_, id, timeZone);
  };
  const std::chrono::system_clock::time_point date = moment.date;
  switch (moment.kind) {
    case Moment::Kind::second:
      return formatDate(date, DateFormatStyle::none, DateFormatStyle::medium, id, timeZone);
    case Moment::Kind::minute:
      return shortTime(date);
    case Moment::Kind::minuteOfDay:
      return formatDateWithSkeleton(date, "EEEjm", id, timeZone);
    case Moment::Kind::hour:
      // The date is that of the hour's start, even when the hour ends at midnight.
      return formatDateWithSkeleton(date, "EEEMMMd", id, timeZone) + ", " + shortTime(date) + " to " +
             shortTime(date + std::chrono::hours(1));
    case Moment::Kind::span:
      // Fractional seconds are kept down to the clock's tick, but the short style shows none: 90
      // seconds from 10:00 reads "10:00 to 10:01" on a 24-hour clock.
      return shortTime(date) + " to " +
             shortTime(date + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                  std::chrono::duration<double>(moment.seconds)));
  }
  return {};
}

}  // namespace vorbel
