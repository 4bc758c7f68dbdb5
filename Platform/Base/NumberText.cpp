#include "Platform/Base/NumberText.h"

#include "Platform/Base/IcuSupport.h"

#include <unicode/numberformatter.h>

#include <algorithm>

namespace vorbel {

namespace {

icu::number::LocalizedNumberFormatter formatter(std::string_view localeId,
                                                icu::number::Precision precision) {
  return icu::number::NumberFormatter::withLocale(icu_support::locale(localeId))
      .grouping(UNUM_GROUPING_AUTO)
      .precision(precision);
}

std::string toUtf8(const icu::number::FormattedNumber& number, UErrorCode& status) {
  icu::UnicodeString text = number.toString(status);
  return U_SUCCESS(status) ? icu_support::toUtf8(text) : std::string();
}

}  // namespace

std::string groupedInteger(std::int64_t value, std::string_view localeId) {
  UErrorCode status = U_ZERO_ERROR;
  return toUtf8(formatter(localeId, icu::number::Precision::integer()).formatInt(value, status),
                status);
}

std::string groupedDecimal(double value, int fractionDigits, std::string_view localeId) {
  const int digits = std::clamp(fractionDigits, 0, 15);
  UErrorCode status = U_ZERO_ERROR;
  return toUtf8(formatter(localeId, icu::number::Precision::fixedFraction(digits))
                    .formatDouble(value, status),
                status);
}

}  // namespace vorbel
