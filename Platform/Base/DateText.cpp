/*
 * Turns instants into text through ICU, building a formatter in one of three ways: from date and
 * time styles, from a skeleton resolved to the locale's pattern, or from a pattern as given. All
 * three end in one helper that sets the zone and converts the result to UTF-8. Failures come back
 * as an empty text. The only state shared between calls is a table of resolved patterns behind a
 * mutex.
 */
#include "Platform/Base/DateText.h"

#include "Platform/Base/IcuSupport.h"

#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>

#include <map>
#include <memory>
#include <mutex>

namespace vorbel {

namespace {

icu::DateFormat::EStyle icuStyle(DateFormatStyle style) {
  switch (style) {
    case DateFormatStyle::none: return icu::DateFormat::kNone;
    case DateFormatStyle::short_: return icu::DateFormat::kShort;
    case DateFormatStyle::medium: return icu::DateFormat::kMedium;
    case DateFormatStyle::long_: return icu::DateFormat::kLong;
    case DateFormatStyle::full: return icu::DateFormat::kFull;
  }
  return icu::DateFormat::kNone;
}

// Owns the formatter, so setting its zone affects no other call; a null one, left by a failed
// construction, gives an empty text.
std::string format(std::unique_ptr<icu::DateFormat> formatter,
                   std::chrono::system_clock::time_point instant, std::string_view timeZoneId) {
  if (!formatter) return {};
  // The formatter takes ownership of the zone, hence release(): a unique_ptr still holding it
  // would free it a second time.
  formatter->adoptTimeZone(icu_support::timeZone(timeZoneId).release());
  icu::UnicodeString text;
  UErrorCode status = U_ZERO_ERROR;
  formatter->format(icu_support::toUDate(instant), text, nullptr, status);
  return U_SUCCESS(status) ? icu_support::toUtf8(text) : std::string();
}

std::unique_ptr<icu::DateFormat> patternFormatter(const icu::UnicodeString& pattern,
                                                  const icu::Locale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  auto formatter = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
  if (U_FAILURE(status)) return nullptr;
  return formatter;
}

// The locale's best pattern for a skeleton. Building a pattern generator costs about a quarter
// of a millisecond, so answers are kept; callers use a handful of skeletons and locales.
icu::UnicodeString bestPattern(const icu::Locale& locale, std::string_view skeleton) {
  // Stays locked while a generator is built, so threads asking for the same new skeleton wait for
  // one result instead of each building it.
  static std::mutex mutex;
  static std::map<std::string, icu::UnicodeString> patterns;
  // The newline keeps the two parts apart: without it "de" with "jmm" and "dej" with "mm" would
  // share a key.
  const std::string key = std::string(locale.getName()) + '\n' + std::string(skeleton);
  std::lock_guard lock(mutex);
  if (auto found = patterns.find(key); found != patterns.end()) return found->second;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::DateTimePatternGenerator> generator(
      icu::DateTimePatternGenerator::createInstance(locale, status));
  // Failures are not kept, so the next call with the same key tries again.
  if (U_FAILURE(status)) return {};
  icu::UnicodeString pattern = generator->getBestPattern(icu_support::fromUtf8(skeleton), status);
  if (U_FAILURE(status)) return {};
  // A full table is emptied whole: the 257th distinct key clears the 256 before it and becomes the
  // only entry.
  if (patterns.size() >= 256) patterns.clear();
  patterns.emplace(key, pattern);
  return pattern;
}

}  // namespace

std::string formatDate(std::chrono::system_clock::time_point instant, DateFormatStyle dateStyle,
                       DateFormatStyle timeStyle, std::string_view localeId,
                       std::string_view timeZoneId) {
  if (dateStyle == DateFormatStyle::none && timeStyle == DateFormatStyle::none) return {};
  std::unique_ptr<icu::DateFormat> formatter(icu::DateFormat::createDateTimeInstance(
      icuStyle(dateStyle), icuStyle(timeStyle), icu_support::locale(localeId)));
  return format(std::move(formatter), instant, timeZoneId);
}

std::string formatDateWithSkeleton(std::chrono::system_clock::time_point instant,
                                   std::string_view skeleton, std::string_view localeId,
                                   std::string_view timeZoneId) {
  const icu::Locale locale = icu_support::locale(localeId);
  const icu::UnicodeString pattern = bestPattern(locale, skeleton);
  // Empty is how bestPattern reports a failure, so no formatter is built from it.
  if (pattern.isEmpty()) return {};
  return format(patternFormatter(pattern, locale), instant, timeZoneId);
}

std::string formatDateWithPattern(std::chrono::system_clock::time_point instant,
                                  std::string_view pattern, std::string_view localeId,
                                  std::string_view timeZoneId) {
  return format(patternFormatter(icu_support::fromUtf8(pattern), icu_support::locale(localeId)),
                instant, timeZoneId);
}

std::string localeWithCalendar(std::string_view localeId, std::string_view calendar) {
  std::string id(localeId);
  if (!calendar.empty() && id.find('@') == std::string::npos) id += "@calendar=" + std::string(calendar);
  return id;
}

}  // namespace vorbel
