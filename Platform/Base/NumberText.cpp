#include "Platform/Base/NumberText.h"

#include "Platform/Base/IcuSupport.h"

#include <unicode/numberformatter.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>

namespace vorbel {

namespace {

// Building a formatter costs a hundred times more than formatting with it, and figures such as
// fan speeds are written every second: each thread keeps the formatters it built, by locale and
// digits (-1 for integers). Few are ever asked for; the table starts over should that change.
const icu::number::LocalizedNumberFormatter& formatter(std::string_view localeId, int fractionDigits) {
  using Key = std::pair<std::string, int>;
  thread_local std::map<Key, icu::number::LocalizedNumberFormatter> kept;
  constexpr std::size_t kMostKept = 32;
  Key key{std::string(localeId), fractionDigits};
  if (auto found = kept.find(key); found != kept.end()) return found->second;
  if (kept.size() >= kMostKept) kept.clear();
  const icu::number::Precision precision = fractionDigits < 0 ? icu::number::Precision::integer()
                                                               : icu::number::Precision::fixedFraction(fractionDigits);
  auto made = icu::number::NumberFormatter::withLocale(icu_support::locale(localeId))
                  .grouping(UNUM_GROUPING_AUTO)
                  .precision(precision);
  return kept.emplace(std::move(key), std::move(made)).first->second;
}

std::string toUtf8(const icu::number::FormattedNumber& number, UErrorCode& status) {
  icu::UnicodeString text = number.toString(status);
  return U_SUCCESS(status) ? icu_support::toUtf8(text) : std::string();
}

}  // namespace

std::string groupedInteger(std::int64_t value, std::string_view localeId) {
  UErrorCode status = U_ZERO_ERROR;
  return toUtf8(formatter(localeId, -1).formatInt(value, status), status);
}

std::string groupedDecimal(double value, int fractionDigits, std::string_view localeId) {
  const int digits = std::clamp(fractionDigits, 0, 15);
  UErrorCode status = U_ZERO_ERROR;
  return toUtf8(formatter(localeId, digits).formatDouble(value, status), status);
}

}  // namespace vorbel
