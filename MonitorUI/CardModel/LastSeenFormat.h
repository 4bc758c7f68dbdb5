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

  bool operator==(const LastSeenFormat&) const = default;
};

}  // namespace vorbel
