/*
 * Compares two names from left to right, digit runs by value and other characters one by one.
 * Numbers are compared as text, so their length has no limit and nothing can overflow.
 */
#include "MachineSensors/Sampling/NaturalOrder.h"

#include "Platform/Base/TextTransform.h"

namespace vorbel {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Moves `at` past the whole run but returns it without leading zeros, keeping one digit: "007"
// gives "7" and "000" gives "0".
std::string_view digitRun(std::string_view text, std::size_t& at) {
  const std::size_t start = at;
  while (at < text.size() && isDigit(text[at])) ++at;
  std::string_view run = text.substr(start, at - start);
  while (run.size() > 1 && run.front() == '0') run.remove_prefix(1);
  return run;
}

}  // namespace

int naturalCompare(std::string_view a, std::string_view b, bool ignoringCase) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (isDigit(a[i]) && isDigit(b[j])) {
      const std::string_view x = digitRun(a, i), y = digitRun(b, j);
      // Without leading zeros the longer run is the larger number: "10" beats "9".
      if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
      if (const int order = x.compare(y); order != 0) return order < 0 ? -1 : 1;
      continue;
    }
    // Unsigned, so bytes above 127 sort after ASCII on every platform.
    const auto x = static_cast<unsigned char>(ignoringCase ? asciiLowercased(a[i]) : a[i]);
    const auto y = static_cast<unsigned char>(ignoringCase ? asciiLowercased(b[j]) : b[j]);
    if (x != y) return x < y ? -1 : 1;
    ++i;
    ++j;
  }
  const std::size_t restA = a.size() - i, restB = b.size() - j;
  // The name with text left over comes last; "a07" and "a7" end level and give 0.
  return restA == restB ? 0 : (restA < restB ? -1 : 1);
}

}  // namespace vorbel
