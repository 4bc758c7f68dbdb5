#pragma once
// Numbers with digit grouping, formatted by ICU for a named locale, never by the process
// locale (Qt calls setlocale; the C library's formatting would follow it).
//
// Grouping follows the locale's own rules ("de_DE" -> "1.234.567", "hi_IN" -> "12,34,567";
// some locales, e.g. "es_ES", leave four-digit numbers ungrouped). Rounding is half-even, as
// NumberFormatter does by default (12.25 with 1 digit -> "12.2"; note 0.15 is stored as
// 0.1499..., so it gives "0.1"). NaN formats as "NaN" and infinities as "∞" / "-∞".
// An empty, malformed or unknown locale id formats as "en_US_POSIX" ("1234567", no grouping).
#include <cstdint>
#include <string>
#include <string_view>

namespace vorbel {

// "1,234,567" in "en_US" (the default), whatever the process locale.
std::string groupedInteger(std::int64_t value, std::string_view localeId = "en_US");

// Exactly `fractionDigits` digits after the decimal separator (clamped to 0...15):
// groupedDecimal(12345.6, 1) == "12,345.6", groupedDecimal(2, 2) == "2.00".
std::string groupedDecimal(double value, int fractionDigits, std::string_view localeId = "en_US");

}  // namespace vorbel
