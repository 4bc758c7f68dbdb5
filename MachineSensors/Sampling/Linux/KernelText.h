#pragma once
// Small parsers for the kernel's text files: numbers, lines, "key value" tables, CPU lists.
// The word, line and number helpers are inline: the sampler's parsers call them for every field
// of every kernel file it reads each second.
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace vorbel::KernelText {

inline bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Leading and trailing white space (spaces, tabs, new lines) removed.
inline std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

// A whole decimal number in a word without white space, an optional "+" first; none otherwise,
// and none past the type's range. Unsigned numbers, nearly all the kernel writes, digit by digit:
// the general conversion costs several times as much per digit.
template <class T>
std::optional<T> numberInWord(std::string_view word) {
  if (!word.empty() && word.front() == '+') word.remove_prefix(1);
  if (word.empty()) return std::nullopt;
  T value{};
  if constexpr (std::is_unsigned_v<T>) {
    for (const char c : word) {
      const auto digit = static_cast<T>(static_cast<unsigned char>(c) - static_cast<unsigned char>('0'));
      if (digit > 9 || __builtin_mul_overflow(value, T{10}, &value) || __builtin_add_overflow(value, digit, &value)) {
        return std::nullopt;
      }
    }
    return value;
  }
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error != std::errc() || end != word.data() + word.size()) return std::nullopt;
  return value;
}

// A whole unsigned / signed decimal number (surrounding white space allowed); none otherwise.
inline std::optional<std::uint64_t> unsignedNumber(std::string_view text) {
  return numberInWord<std::uint64_t>(trimmed(text));
}
inline std::optional<std::int64_t> signedNumber(std::string_view text) {
  return numberInWord<std::int64_t>(trimmed(text));
}

// Splits off the next white-space separated word of `rest`; empty when none is left.
inline std::string_view nextWord(std::string_view& rest) {
  std::size_t start = 0;
  while (start < rest.size() && isSpace(rest[start])) ++start;
  std::size_t end = start;
  while (end < rest.size() && !isSpace(rest[end])) ++end;
  const std::string_view word = rest.substr(start, end - start);
  rest.remove_prefix(end);
  return word;
}

// Splits off the next line of `rest` (without its new line).
inline std::string_view nextLine(std::string_view& rest) {
  const std::size_t end = rest.find('\n');
  const std::string_view line = rest.substr(0, end);
  rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  return line;
}

// One "key : value" line, such as those of /proc/cpuinfo, with both sides trimmed.
struct ColonField {
  std::string_view key;
  std::string_view value;
};
// The "key : value" lines of `text` in order; lines without a colon are left out.
std::vector<ColonField> colonFields(std::string_view text);

// The value of the first line "<key><separator>..." as the number that follows, such as
// "MemTotal:" in /proc/meminfo or "pswpout " in /proc/vmstat; none when absent.
std::optional<std::uint64_t> keyedNumber(std::string_view text, std::string_view keyWithSeparator);

// A CPU list such as "0-3,8,10-11"; none when malformed.
std::optional<std::vector<std::int64_t>> cpuList(std::string_view text);

}  // namespace vorbel::KernelText
