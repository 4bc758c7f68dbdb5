#pragma once
// Checks on texts that local servers and their environment hand us before they reach the user
// interface, notifications or files.
#include <cstddef>
#include <string>
#include <string_view>

namespace vorbel {

bool isValidUTF8(std::string_view text);

// Valid UTF-8 without control (Cc) or format (Cf) characters.
bool isPrintableText(std::string_view text);

// Printable, not empty and at most `maxCharacters` characters long.
bool isShortPrintableText(std::string_view text, std::size_t maxCharacters);

// The text without its control (Cc) and format (Cf) characters, cut after `maxCharacters`
// characters; invalid UTF-8 sequences are dropped too.
std::string printablePart(std::string_view text, std::size_t maxCharacters);

// Not empty, at most `maxLength` bytes, each an ASCII letter, digit or one of `punctuation`.
bool isPlainASCIIToken(std::string_view text, std::size_t maxLength, std::string_view punctuation);

}  // namespace vorbel
