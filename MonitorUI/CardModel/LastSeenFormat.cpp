#include "MonitorUI/CardModel/LastSeenFormat.h"

#include "Platform/Base/CalendarMath.h"
#include "Platform/Base/LocaleInfo.h"

namespace vorbel {

LastSeenFormat LastSeenFormat::currentShortTime() {
  return {DateFormatStyle::none, DateFormatStyle::short_, currentLocaleId(), currentTimeZoneId()};
}

std::string LastSeenFormat::textAt(WallTime date, WallTime now) const {
  const CalendarComponents day = calendarComponents(date, timeZone);
  const CalendarComponents today = calendarComponents(now, timeZone);
  const bool sameYear = day.year == today.year;
  if (dateStyle != DateFormatStyle::none || (sameYear && day.month == today.month && day.day == today.day)) return text(date);
  return formatDateWithSkeleton(date, sameYear ? "MMMdjmm" : "yMMMdjmm", locale, timeZone);
}

}  // namespace vorbel
