#pragma once
// Shared plumbing for the ICU-backed text, number, date and calendar helpers. Only their .cpp
// files include this header, so ICU stays out of every other header.
//
// None of these helpers ever uses ICU's default locale or default time zone: both follow the
// process environment, and Qt calls setlocale. Every locale and zone is named explicitly.
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

namespace vorbel::icu_support {

// The locale for `localeId`, or "en_US_POSIX" when the id is empty, malformed or names a
// language ICU has no data for (ICU would otherwise fall back to its default locale, which
// follows the process environment).
icu::Locale locale(std::string_view localeId);

// The zone for an IANA id, or the local time libc keeps for the POSIX rule TZ holds (see
// currentTimeZoneId), or UTC when the id is empty or unknown.
std::unique_ptr<icu::TimeZone> timeZone(std::string_view timeZoneId);

// UTF-8 in and out; ill-formed UTF-8 becomes U+FFFD.
icu::UnicodeString fromUtf8(std::string_view text);
std::string toUtf8(const icu::UnicodeString& text);

// ICU dates are milliseconds since 1970 as a double; sub-millisecond parts are dropped
// (rounded towards the past, so a formatted second never runs ahead of the instant). Dates
// beyond what a system_clock time_point holds are clamped to its limits.
UDate toUDate(std::chrono::system_clock::time_point instant);
std::chrono::system_clock::time_point fromUDate(UDate date);

}  // namespace vorbel::icu_support
