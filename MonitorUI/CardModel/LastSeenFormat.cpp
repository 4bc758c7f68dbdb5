/*
 * Writes a last-seen time, adding the day when it is not today and no date style already shows it.
 */
#include "MonitorUI/CardModel/LastSeenFormat.h"

#include "Platform/Base/CalendarMath.h"
#include "Platform/Base/LocaleInfo.h"

namespace vorbel {

LastSeenFormat LastSeenFormat::currentShortTime() {
  return {DateFormatStyle::none, DateFormatStyle::short_, currentTimeLocaleId(), currentTimeZoneId()};
}

std::string LastSeenFormat::textAt(WallTime date, WallTime now) const {
  // Both instants are split in the format's own time zone, so "same day" means the day the reader
  // sees.
  const CalendarComponents then = calendarComponents(date, timeZone);
  const CalendarComponents today = calendarComponents(now, timeZone);
  const bool sameYear = then.year == today.year;
  if (dateStyle != DateFormatStyle::none || (sameYear && then.month == today.month && then.day == today.day)) return text(date);
  // The day is kept on one line where the text wraps.
  std::string day = formatDateWithSkeleton(date, sameYear ? "MMMd" : "yMMMd", locale, timeZone);
  // "Dec 13" has its space at index 3 replaced; the replacement holds no plain space, so the
  // search moves on and ends.
  for (std::size_t at = day.find(' '); at != std::string::npos; at = day.find(' ', at)) day.replace(at, 1, "\u00A0");
  return day + ", " + text(date);
}

}  // namespace vorbel
