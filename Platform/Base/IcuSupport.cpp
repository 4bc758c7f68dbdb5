/*
 * Converts locale ids, zone ids, text and instants between standard library types and ICU's. ICU
 * reports an unknown id through a warning status or a placeholder object, not a failure, so both
 * lookups inspect what came back before trusting it. The functions share no mutable state and need
 * no call order.
 */
#include "Platform/Base/IcuSupport.h"

#include "Platform/Base/LibcRuleZone.h"

#include <unicode/ures.h>

#include <algorithm>

namespace vorbel::icu_support {

namespace {

constexpr const char* kFallbackLocale = "en_US_POSIX";

// ICU answers U_USING_DEFAULT_WARNING when it found no data for the language itself and used
// its default locale instead.
bool icuHasDataFor(const icu::Locale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  UResourceBundle* bundle = ures_open(nullptr, locale.getName(), &status);
  ures_close(bundle);
  // A fallback to a parent locale gives a different warning and still counts as data.
  return U_SUCCESS(status) && status != U_USING_DEFAULT_WARNING;
}

}  // namespace

icu::Locale locale(std::string_view localeId) {
  if (localeId.empty()) return icu::Locale(kFallbackLocale);
  // The copy supplies the terminating NUL that a string_view need not have.
  icu::Locale result(std::string(localeId).c_str());
  if (result.isBogus() || !icuHasDataFor(result)) return icu::Locale(kFallbackLocale);
  return result;
}

std::unique_ptr<icu::TimeZone> timeZone(std::string_view timeZoneId) {
  std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(fromUtf8(timeZoneId)));
  // createTimeZone answers an unrecognised id with the unknown zone, which behaves like GMT, so
  // only this comparison reveals the miss.
  if (!zone || *zone == icu::TimeZone::getUnknown()) {
    zone = libcRuleZone(timeZoneId);
    // getGMT returns a zone ICU owns; the unique_ptr must hold its own clone.
    if (!zone) zone.reset(icu::TimeZone::getGMT()->clone());
  }
  return zone;
}

icu::UnicodeString fromUtf8(std::string_view text) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string toUtf8(const icu::UnicodeString& text) {
  std::string result;
  text.toUTF8String(result);
  return result;
}

UDate toUDate(std::chrono::system_clock::time_point instant) {
  // floor takes -0.5 ms to -1, where duration_cast would give 0.
  auto millis = std::chrono::floor<std::chrono::milliseconds>(instant.time_since_epoch());
  return static_cast<UDate>(millis.count());
}

std::chrono::system_clock::time_point fromUDate(UDate date) {
  using Clock = std::chrono::system_clock;
  // Rounding both limits inwards keeps the conversion back to clock ticks from overflowing: with
  // nanosecond ticks the range is ±9223372036854 ms.
  constexpr auto earliest = std::chrono::ceil<std::chrono::milliseconds>(Clock::time_point::min());
  constexpr auto latest = std::chrono::floor<std::chrono::milliseconds>(Clock::time_point::max());
  const double millis = std::clamp(date, static_cast<double>(earliest.time_since_epoch().count()),
                                   static_cast<double>(latest.time_since_epoch().count()));
  return Clock::time_point(std::chrono::duration_cast<Clock::duration>(
      std::chrono::milliseconds(static_cast<std::int64_t>(millis))));
}

}  // namespace vorbel::icu_support
