/*
 * Words a past moment by its calendar day relative to now, in the given zone. lastSeen takes the
 * finished phrase of lastChecked and swaps its opening words, so both follow the same day rules,
 * and a new wording of "Last checked" has to be changed in both.
 */
#include "MonitorModel/Settings/SettingsWords.h"

#include "Platform/Base/CalendarMath.h"
#include "Platform/Base/DateText.h"

namespace vorbel::SettingsWords {

namespace {

bool sameDay(std::chrono::system_clock::time_point a, std::chrono::system_clock::time_point b,
             std::string_view zone) {
  return startOfDay(a, zone) == startOfDay(b, zone);
}

std::string replacingAll(std::string text, std::string_view from, std::string_view to) {
  // Goes on after the inserted text, so a replacement that contains `from` is not replaced again.
  // `from` must not be empty, as an empty text is found everywhere.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

}  // namespace

std::string lastChecked(std::optional<std::chrono::system_clock::time_point> date,
                        std::chrono::system_clock::time_point now, std::string_view timeZoneId,
                        std::string_view localeId) {
  if (!date) return "Not checked yet";
  const std::string time = formatDate(*date, DateFormatStyle::none, DateFormatStyle::short_, localeId, timeZoneId);
  if (sameDay(*date, now, timeZoneId)) return "Last checked today at " + time;
  // Counts calendar days, not 24 hours: a check at 23:50 seen at 00:10 is already "yesterday".
  if (sameDay(*date, addingDays(now, -1, timeZoneId), timeZoneId)) return "Last checked yesterday at " + time;
  // Every other day gets its date, a day after today included.
  return "Last checked " + formatDate(*date, DateFormatStyle::medium, DateFormatStyle::none, localeId, timeZoneId) +
         " at " + time;
}

std::string lastSeen(const OllamaLastSeen& seen, std::chrono::system_clock::time_point now,
                     std::string_view timeZoneId, std::string_view localeId) {
  std::string text = replacingAll(lastChecked(seen.at, now, timeZoneId, localeId), "Last checked", "Last seen");
  text += ", with ";
  if (seen.modelCount == 0) {
    text += "no models";
  } else if (seen.modelCount == 1) {
    text += "1 model";
  } else {
    text += std::to_string(seen.modelCount) + " models";
  }
  return text + " loaded.";
}

}  // namespace vorbel::SettingsWords
