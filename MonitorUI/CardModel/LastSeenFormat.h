#pragma once
// How a card writes the time a machine was last seen: date and time styles in a locale and a
// time zone.
#include "Platform/Base/DateText.h"
#include "Platform/Base/WallTime.h"

#include <string>

namespace vorbel {

struct LastSeenFormat {
  DateFormatStyle dateStyle = DateFormatStyle::none;
  DateFormatStyle timeStyle = DateFormatStyle::short_;
  std::string locale = "en_US";
  std::string timeZone = "UTC";

  // Time only, short style, in the user's locale and time zone as they are now.
  static LastSeenFormat currentShortTime();

  std::string text(WallTime date) const { return formatDate(date, dateStyle, timeStyle, locale, timeZone); }
  // As `text` when `date` falls on the same day as `now`; on another day the day and time
  // ("Dec 13, 4:49 AM", with the year when that differs too; the day's spaces do not break),
  // so that a reading from days ago does not pass for one from a moment ago.
  std::string textAt(WallTime date, WallTime now) const;

  bool operator==(const LastSeenFormat&) const = default;
};

}  // namespace vorbel
