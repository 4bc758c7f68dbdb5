/*
 * Rewrites and cuts up UTF-8 text. Trimming, lower-casing and splitting into characters convert to
 * UTF-16 for ICU and back, while replacing controls walks the UTF-8 directly and the ASCII helpers
 * look at single bytes. Splitting into characters keeps one ICU break iterator per thread and has
 * a quicker path for printable ASCII.
 */
#include "Platform/Base/TextTransform.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include "Platform/Base/IcuSupport.h"
#include "Platform/Base/TextCompare.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>

namespace vorbel {

std::string trimmedWhitespace(std::string_view text) {
  const icu::UnicodeString unicode = icu_support::fromUtf8(text);
  int32_t begin = 0;
  int32_t end = unicode.length();
  while (begin < end && u_isUWhiteSpace(unicode.char32At(begin))) {
    begin = unicode.moveIndex32(begin, 1);
  }
  while (end > begin) {
    // Steps back a whole code point, so a surrogate pair is not cut. If all was white space,
    // `begin` already met `end` and the loop does not run.
    const int32_t last = unicode.moveIndex32(end, -1);
    if (!u_isUWhiteSpace(unicode.char32At(last))) break;
    end = last;
  }
  if (begin == 0 && end == unicode.length()) return std::string(text);
  return icu_support::toUtf8(unicode.tempSubStringBetween(begin, end));
}

std::string controlsAsSpaces(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(std::min<std::size_t>(text.size(), INT32_MAX));
  std::string kept;
  kept.reserve(text.size());
  bool inControls = false;
  for (std::int32_t offset = 0; offset < length;) {
    const std::int32_t start = offset;
    UChar32 c = 0;
    U8_NEXT(bytes, offset, length, c);
    // U8_NEXT gives a negative value for an ill-formed sequence; it counts as no control, so its
    // bytes are copied through. "a\r\n\tb" becomes "a b", the space written at the first control
    // only.
    const bool control = c >= 0 && u_charType(c) == U_CONTROL_CHAR;
    if (control && !inControls) kept.push_back(' ');
    if (!control) kept.append(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(offset - start)));
    inControls = control;
  }
  kept.append(text.substr(static_cast<std::size_t>(length)));
  return kept;
}

std::string wellFormedText(std::string_view text) {
  return icu_support::toUtf8(icu_support::fromUtf8(text));
}

std::string lowercasedText(std::string_view text) {
  icu::UnicodeString unicode = icu_support::fromUtf8(nfcNormalized(text));
  unicode.toLower(icu::Locale::getRoot());
  // Lower-casing can leave a pair that now composes: J with a caron (U+030C) has no single code
  // point, but its lower-case form is U+01F0.
  return nfcNormalized(icu_support::toUtf8(unicode));
}

char asciiLowercased(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string asciiLowercased(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) c = asciiLowercased(c);
  return lowered;
}

std::vector<std::string_view> splitText(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  while (true) {
    const std::size_t end = text.find(separator);
    pieces.push_back(text.substr(0, end));
    // The last piece has no separator after it, so n separators give n + 1 pieces: "a/" gives "a"
    // and an empty one.
    if (end == std::string_view::npos) return pieces;
    text.remove_prefix(end + 1);
  }
}

namespace {

// Controls are left out because a carriage return and line feed together form one character, which
// the byte-by-byte path would part.
bool printableAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
}

// Made once per thread: making one loads the break rules, dearer than the breaking itself.
icu::BreakIterator* characterBreaks() {
  // A failed load is kept as null, so the thread does not try again.
  thread_local std::unique_ptr<icu::BreakIterator> breaks = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> made(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    return U_FAILURE(status) ? nullptr : std::move(made);
  }();
  return breaks.get();
}

}  // namespace

std::vector<std::string> characters(std::string_view text) {
  std::vector<std::string> out;
  if (printableAscii(text)) {  // figures and units: every byte is a character of its own
    for (char c : text) out.emplace_back(1, c);
    return out;
  }
  const icu::UnicodeString unicode = icu_support::fromUtf8(text);
  icu::BreakIterator* breaks = characterBreaks();
  if (!breaks) {  // without break data, code points stand for characters
    for (int32_t i = 0; i < unicode.length(); i = unicode.moveIndex32(i, 1)) {
      out.push_back(icu_support::toUtf8(unicode.tempSubStringBetween(i, unicode.moveIndex32(i, 1))));
    }
    return out;
  }
  breaks->setText(unicode);
  for (int32_t begin = breaks->first(), end = breaks->next(); end != icu::BreakIterator::DONE;
       begin = end, end = breaks->next()) {
    out.push_back(icu_support::toUtf8(unicode.tempSubStringBetween(begin, end)));
  }
  return out;
}

}  // namespace vorbel
