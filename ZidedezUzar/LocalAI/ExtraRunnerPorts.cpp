/*
 * Turns typed text into a short list of ports and back. parse cuts the text with words, tests each
 * word with allowedPort and sorts it into accepted or rejected. sanitized sends a stored list
 * through text and parse, so stored and typed ports meet the same rules.
 */
#include "ZidedezUzar/LocalAI/ExtraRunnerPorts.h"

#include <fmt/format.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <optional>

namespace vorbel::ExtraRunnerPorts {

namespace {

// Invalid bytes arrive as negative values and must not reach the ICU lookup.
bool isSeparator(UChar32 c) { return c == ',' || c == ';' || (c >= 0 && u_isUWhiteSpace(c)); }

std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> found;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int64_t>(text.size());
  // -1 means the scan is between words; otherwise this is the byte offset where the current word
  // began.
  std::int64_t wordStart = -1;
  for (std::int64_t i = 0; i < length;) {
    const std::int64_t characterStart = i;
    UChar32 c;
    U8_NEXT(bytes, i, length, c);  // invalid bytes give c < 0 and belong to a word
    if (isSeparator(c)) {
      if (wordStart >= 0) found.push_back(text.substr(wordStart, characterStart - wordStart));
      wordStart = -1;
    } else if (wordStart < 0) {
      wordStart = characterStart;
    }
  }
  if (wordStart >= 0) found.push_back(text.substr(wordStart));
  return found;
}

}  // namespace

// Negative values and values beyond 65535 are never ports, so the 64-bit range check needs no
// separate step.
std::optional<std::int64_t> allowedPort(std::string_view word) {
  bool negative = false;
  if (!word.empty() && (word.front() == '+' || word.front() == '-')) {
    negative = word.front() == '-';
    word.remove_prefix(1);
  }
  if (word.empty() || !std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  std::int64_t value = 0;
  for (char digit : word) {
    value = value * 10 + (digit - '0');
    // Stopping at the first value past the range also keeps a long run of digits from overflowing.
    // Leading zeros pass: "0080" is 80.
    if (value > 65535) return std::nullopt;
  }
  if (negative || value < 1 || value == refusedPort) return std::nullopt;
  return value;
}

Parsed parse(std::string_view text) {
  Parsed parsed;
  for (std::string_view word : words(text)) {
    const std::optional<std::int64_t> port = allowedPort(word);
    // Tested before the count, so a repeat is not reported as rejected when the list is full.
    if (port && std::find(parsed.ports.begin(), parsed.ports.end(), *port) != parsed.ports.end()) continue;
    if (port && parsed.ports.size() < maxCount) {
      parsed.ports.push_back(*port);
    } else {
      // Takes both words that are not allowed ports and good new ports beyond maxCount.
      parsed.rejected.emplace_back(word);
    }
  }
  return parsed;
}

std::string text(const std::vector<std::int64_t>& ports) { return fmt::format("{}", fmt::join(ports, ", ")); }

// For example, 8080, 8080, 0 is written as text and read back as 8080 alone.
std::vector<std::int64_t> sanitized(const std::vector<std::int64_t>& ports) { return parse(text(ports)).ports; }

}  // namespace vorbel::ExtraRunnerPorts
