/*
 * Finds the user's locale, time zone and units from the environment, the /etc/localtime link and
 * ICU, with a fixed fallback when these give nothing usable. The locale lookups pass through
 * localeIdFromEnvironment, which picks one value and has localeIdFromPosixName clean it.
 * currentTimeZoneId tries its sources in turn, and TZ and the link's target go through the same
 * path parser. The check for POSIX rules is a small hand-written parser whose readers shorten one
 * shared string_view, so their calls must follow the order of the grammar.
 */
#include "Platform/Base/LocaleInfo.h"

#include "Platform/Base/IcuSupport.h"

#include <unicode/ulocdata.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

namespace vorbel {

namespace {

constexpr std::string_view kPosixLocaleId = "en_US_POSIX";

// An unset variable and an empty one both give an empty view. The view points into the environment
// itself, so it must not be kept across a change to the variable.
std::string_view environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string_view(value) : std::string_view();
}

bool isLocaleIdCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         c == '_' || c == '-';
}

std::optional<std::string> readLink(const char* path) {
  std::array<char, 4096> buffer{};
  // readlink adds no terminating zero, so the string is built from the returned length. A path
  // that is not a symbolic link gives -1 and so no value.
  const ssize_t length = ::readlink(path, buffer.data(), buffer.size() - 1);
  if (length <= 0) return std::nullopt;
  return std::string(buffer.data(), static_cast<std::size_t>(length));
}

bool isKnownZone(const std::string& id) {
  // Asked at every sample with the same zone: ICU's lookup is dear, and a zone id's answer
  // never changes.
  thread_local std::optional<std::pair<std::string, bool>> last;
  // Each thread remembers its own last id, so no lock is needed.
  if (last && last->first == id) return last->second;
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString canonical;
  UBool isSystemId = false;
  icu::TimeZone::getCanonicalID(icu_support::fromUtf8(id), canonical, isSystemId, status);
  // isSystemId is false for custom ids such as "GMT+3", which ICU can read but which name no zone
  // in its data. A failed lookup counts as unknown too.
  last.emplace(id, U_SUCCESS(status) && isSystemId);
  return last->second;
}

// Readers of the parts of a POSIX TZ rule: each takes its part off the front of `rule`.

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// One to three digits, from `least` to `most`.
bool readNumber(std::string_view& rule, int least, int most) {
  // Stopping at three digits keeps the value at 999 or less. A fourth digit stays in the rule and
  // fails a later check: "J3655" leaves a "5" where the caller needs a comma, a slash or the end.
  std::size_t length = 0;
  int value = 0;
  while (length < rule.size() && length < 3 && isDigit(rule[length])) value = value * 10 + (rule[length++] - '0');
  rule.remove_prefix(length);
  return length > 0 && value >= least && value <= most;
}

// `separator`, then a number from `least` to `most`.
bool readNumberAfter(std::string_view& rule, char separator, int least, int most) {
  if (!rule.starts_with(separator)) return false;
  rule.remove_prefix(1);
  return readNumber(rule, least, most);
}

// Three letters or more, or <...> around three or more letters, digits, '+' and '-'.
bool readAbbreviation(std::string_view& rule) {
  if (rule.starts_with('<')) {
    const std::size_t end = rule.find('>');
    // The index of '>' is one more than the number of characters inside: in "<+03>" it is 4, for
    // three characters.
    if (end == std::string_view::npos || end < 4) return false;
    const std::string_view inside = rule.substr(1, end - 1);
    if (!std::all_of(inside.begin(), inside.end(), [](char c) { return isLetter(c) || isDigit(c) || c == '+' || c == '-'; })) {
      return false;
    }
    rule.remove_prefix(end + 1);
    return true;
  }
  std::size_t length = 0;
  while (length < rule.size() && isLetter(rule[length])) ++length;
  rule.remove_prefix(length);
  return length >= 3;
}

// [+|-]hh[:mm[:ss]], the hours up to `mostHours`.
bool readTime(std::string_view& rule, int mostHours) {
  // The sign and the values are read past and not kept, since only the form of the rule matters
  // here.
  if (rule.starts_with('+') || rule.starts_with('-')) rule.remove_prefix(1);
  if (!readNumber(rule, 0, mostHours)) return false;
  for (int part = 0; part < 2 && rule.starts_with(':'); ++part) {
    if (!readNumberAfter(rule, ':', 0, 59)) return false;
  }
  return true;
}

// Jn, n or Mm.w.d, then an optional /time.
bool readChange(std::string_view& rule) {
  bool read = false;
  if (rule.starts_with('J')) {
    rule.remove_prefix(1);
    read = readNumber(rule, 1, 365);
  } else if (rule.starts_with('M')) {
    rule.remove_prefix(1);
    read = readNumber(rule, 1, 12) && readNumberAfter(rule, '.', 1, 5) && readNumberAfter(rule, '.', 0, 6);
  } else {
    read = readNumber(rule, 0, 365);
  }
  if (!read) return false;
  if (!rule.starts_with('/')) return true;
  rule.remove_prefix(1);
  return readTime(rule, 167);
}

// The locale the environment chooses for the category whose variable is `category`.
std::string currentLocaleIdFor(const char* category) {
  return localeIdFromEnvironment(environmentValue("LC_ALL"), environmentValue(category), environmentValue("LANG"));
}

}  // namespace

// In "EST5EDT,M3.2.0,M11.1.0/2:00" the readers take EST, 5 and EDT; the comma shows that daylight
// time has no offset of its own, and the two changes then use up the rest. "CET-1CEST" ends after
// its second abbreviation and is accepted there. "Europe/Berlin" fails early, as a slash follows
// the letters where an offset must stand.
bool isPosixTimeZoneRule(std::string_view setting) {
  std::string_view rule = setting;
  if (!readAbbreviation(rule) || !readTime(rule, 24)) return false;
  if (rule.empty()) return true;
  if (!readAbbreviation(rule)) return false;
  if (!rule.empty() && !rule.starts_with(',') && !readTime(rule, 24)) return false;
  if (rule.empty()) return true;
  // The two changes, into daylight time and out of it.
  for (int change = 0; change < 2; ++change) {
    if (!rule.starts_with(',')) return false;
    rule.remove_prefix(1);
    if (!readChange(rule)) return false;
  }
  return rule.empty();
}

std::string localeIdFromPosixName(std::string_view name) {
  // Without a '.' or '@' the search gives npos, and substr then keeps the whole name.
  name = name.substr(0, name.find_first_of(".@"));
  if (name.empty() || name == "C" || name == "POSIX" ||
      !std::all_of(name.begin(), name.end(), isLocaleIdCharacter)) {
    return std::string(kPosixLocaleId);
  }
  return std::string(name);
}

std::string localeIdFromEnvironment(std::string_view lcAll, std::string_view lcCategory,
                                    std::string_view lang) {
  // The first value that is not empty decides, even if it is malformed: LC_ALL set to "C" gives
  // en_US_POSIX and LANG is not looked at.
  for (std::string_view value : {lcAll, lcCategory, lang}) {
    if (!value.empty()) return localeIdFromPosixName(value);
  }
  return std::string(kPosixLocaleId);
}

std::string currentTimeLocaleId() { return currentLocaleIdFor("LC_TIME"); }

std::string currentNumberLocaleId() { return currentLocaleIdFor("LC_NUMERIC"); }

std::string currentMeasurementLocaleId() { return currentLocaleIdFor("LC_MEASUREMENT"); }

std::optional<std::string> timeZoneIdFromSetting(std::string_view setting) {
  if (setting.starts_with(':')) setting.remove_prefix(1);
  // Searching for the folder anywhere in the text lets relative link targets work as well:
  // "../usr/share/zoneinfo/Europe/Berlin" leaves "Europe/Berlin".
  if (const auto folder = setting.rfind("zoneinfo/"); folder != std::string_view::npos) {
    setting.remove_prefix(folder + std::string_view("zoneinfo/").size());
    for (std::string_view variant : {"posix/", "right/"}) {
      if (setting.starts_with(variant)) setting.remove_prefix(variant.size());
    }
  }
  std::string id(setting);
  if (id.empty() || !isKnownZone(id)) return std::nullopt;
  return id;
}

std::string currentTimeZoneId() {
  const std::string_view tz = environmentValue("TZ");
  // Zone names are tried before rules because some texts are both: "EST5EDT" is an IANA id and
  // also a valid rule, and is taken as the id.
  if (auto id = timeZoneIdFromSetting(tz)) return *id;
  // libc's local time follows the rule; so do the zone helpers, through libc.
  if (isPosixTimeZoneRule(tz)) return std::string(tz);
  if (auto target = readLink("/etc/localtime")) {
    if (auto id = timeZoneIdFromSetting(*target)) return *id;
  }
  // detectHostTimeZone hands its zone over to the caller, and it may be ICU's unknown zone, which
  // is of no use as an answer.
  std::unique_ptr<icu::TimeZone> host(icu::TimeZone::detectHostTimeZone());
  if (host && *host != icu::TimeZone::getUnknown()) {
    icu::UnicodeString id;
    host->getID(id);
    return icu_support::toUtf8(id);
  }
  return "UTC";
}

MeasurementSystem measurementSystem(std::string_view localeId) {
  // ICU would read an empty id as its default locale, which follows the environment.
  if (localeId.empty()) return MeasurementSystem::metric;
  UErrorCode status = U_ZERO_ERROR;
  // ICU's C function needs a terminated string, which a string_view does not promise, hence the
  // copy.
  const UMeasurementSystem system =
      ulocdata_getMeasurementSystem(std::string(localeId).c_str(), &status);
  if (U_FAILURE(status)) return MeasurementSystem::metric;
  switch (system) {
    case UMS_US: return MeasurementSystem::us;
    case UMS_UK: return MeasurementSystem::uk;
    default: return MeasurementSystem::metric;
  }
}

}  // namespace vorbel
