/*
 * Decides whether text may be shown or stored, working on decoded code points through ICU rather
 * than on bytes. The yes-or-no checks share one counting function that reports failure as -1,
 * while the trimming function walks the text itself and drops what the others would reject. The
 * token check is separate and looks at plain bytes.
 */
#include "MachineSensors/LocalServers/PrintableText.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

namespace vorbel {

namespace {

// The number of characters of (printable) UTF-8, or -1.
std::int64_t characterCount(std::string_view text, bool printableOnly) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  // ICU's offsets are 32-bit, so longer text counts as a failure instead of having its length cut.
  if (text.size() > INT32_MAX) return -1;
  const auto length = static_cast<std::int32_t>(text.size());
  std::int32_t offset = 0;
  std::int64_t characters = 0;
  while (offset < length) {
    UChar32 c = 0;
    U8_NEXT(bytes, offset, length, c);
    if (c < 0) return -1;
    const auto category = u_charType(c);
    if (printableOnly && (category == U_CONTROL_CHAR || category == U_FORMAT_CHAR)) return -1;
    ++characters;
  }
  return characters;
}

}  // namespace

bool isValidUTF8(std::string_view text) { return characterCount(text, false) >= 0; }

bool isPrintableText(std::string_view text) { return characterCount(text, true) >= 0; }

bool isShortPrintableText(std::string_view text, std::size_t maxCharacters) {
  const std::int64_t length = characterCount(text, true);
  // The test above zero turns away both empty text and the -1 failure before the conversion to an
  // unsigned type.
  return length > 0 && static_cast<std::size_t>(length) <= maxCharacters;
}

std::string printablePart(std::string_view text, std::size_t maxCharacters) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(std::min<std::size_t>(text.size(), INT32_MAX));
  std::string kept;
  std::size_t characters = 0;
  std::int32_t offset = 0;
  while (offset < length && characters < maxCharacters) {
    const std::int32_t start = offset;
    UChar32 c = 0;
    U8_NEXT(bytes, offset, length, c);
    // An invalid sequence is treated as a control character. U8_NEXT has already moved `offset`
    // past it, so `continue` still makes progress.
    const int category = c < 0 ? int{U_CONTROL_CHAR} : int{u_charType(c)};
    if (category == U_CONTROL_CHAR || category == U_FORMAT_CHAR) continue;
    kept.append(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(offset - start)));
    // Only kept characters count toward the limit: "a", tab, "b" with a limit of 2 gives "ab".
    ++characters;
  }
  return kept;
}

bool isPlainASCIIToken(std::string_view text, std::size_t maxLength, std::string_view punctuation) {
  if (text.empty() || text.size() > maxLength) return false;
  for (const char c : text) {
    const bool alphanumeric = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alphanumeric && punctuation.find(c) == std::string_view::npos) return false;
  }
  return true;
}

}  // namespace vorbel
