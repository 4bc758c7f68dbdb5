#pragma once
// Small parsers for the kernel's text files: numbers, lines, "key value" tables, CPU lists.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorbel::KernelText {

// Leading and trailing white space (spaces, tabs, new lines) removed.
std::string_view trimmed(std::string_view text);

// A whole unsigned / signed decimal number (surrounding white space allowed); none otherwise.
std::optional<std::uint64_t> unsignedNumber(std::string_view text);
std::optional<std::int64_t> signedNumber(std::string_view text);

// Splits off the next white-space separated word of `rest`; empty when none is left.
std::string_view nextWord(std::string_view& rest);
// Splits off the next line of `rest` (without its new line).
std::string_view nextLine(std::string_view& rest);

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
