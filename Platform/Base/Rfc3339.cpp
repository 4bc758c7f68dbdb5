/*
 * Checks the fixed places of the separators first, then reads each number from its own columns and
 * the zone from what is left. A field that is not all digits comes back as -1 and fails the range
 * checks. The fields then become a calendar date, a time of day and at last a UTC time in
 * milliseconds.
 */
#include "Platform/Base/Rfc3339.h"

#include <chrono>

namespace vorbel::Rfc3339 {

namespace {

// Exactly `count` ASCII digits at `position` as a number, or -1.
int digits(std::string_view text, std::size_t position, std::size_t count) {
  int value = 0;
  for (std::size_t i = position; i < position + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

bool isOneOf(char c, char upper, char lower) { return c == upper || c == lower; }

// "Z", or a sign and "hh:mm", as minutes east of UTC.
std::optional<int> offsetMinutes(std::string_view zone) {
  if (zone.size() == 1 && isOneOf(zone[0], 'Z', 'z')) return 0;
  if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') || zone[3] != ':') return std::nullopt;
  const int hours = digits(zone, 1, 2);
  const int minutes = digits(zone, 4, 2);
  if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59) return std::nullopt;
  const int total = hours * 60 + minutes;
  return zone[0] == '-' ? -total : total;
}

}  // namespace

std::optional<WallTime> parseWholeSeconds(std::string_view text) {
  // yyyy-mm-ddThh:mm:ss is 19 characters; the zone follows.
  constexpr std::size_t zoneStart = 19;
  // The length is tested first because every fixed index below relies on it; digits does no bounds
  // check of its own.
  if (text.size() < zoneStart + 1 || text[4] != '-' || text[7] != '-' || !isOneOf(text[10], 'T', 't') ||
      text[13] != ':' || text[16] != ':') {
    return std::nullopt;
  }
  const int year = digits(text, 0, 4);
  const int month = digits(text, 5, 2);
  const int day = digits(text, 8, 2);
  const int hour = digits(text, 11, 2);
  const int minute = digits(text, 14, 2);
  const int second = digits(text, 17, 2);
  const std::optional<int> offset = offsetMinutes(text.substr(zoneStart));
  if (year < 0 || month < 0 || day < 0 || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 ||
      second > 59 || !offset) {
    return std::nullopt;
  }
  const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                         std::chrono::day(static_cast<unsigned>(day))};
  // Month and day were tested only for -1, so their upper limits are settled here: 2023-02-29
  // fails, 2024-02-29 passes.
  if (!date.ok()) return std::nullopt;
  using namespace std::chrono;
  const auto local = sys_days(date) + hours(hour) + minutes(minute) + seconds(second);
  // Offsets count east of UTC, so they are subtracted: 12:30 at +02:00 gives 10:30 UTC.
  return time_point_cast<milliseconds>(local - minutes(*offset));
}

}  // namespace vorbel::Rfc3339
