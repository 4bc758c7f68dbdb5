#pragma once
// Comparing and searching UTF-8 text the way people read it: canonical equivalence (NFC),
// and matching that ignores case and diacritics (a search field, a filter).
//
// Ignoring case means full Unicode case folding in the root locale: "ß" folds to "ss", so
// "STRASSE" contains "straße"; Turkish dotless "ı" stays a letter of its own (it does not match
// "i" or "I"), while "İ" folds to "i" plus a combining dot, which diacritic folding drops.
// Ignoring diacritics drops the non-spacing marks Unicode calls diacritics (acute, grave,
// diaeresis, cedilla, tilde, ring, caron, breve, Arabic and Hebrew vowel points, ...) after
// canonical decomposition, so "é", "e\u0301" and "e" match. Letters that do not decompose
// ("ø", "ł", "đ") keep their identity. Ill-formed UTF-8 is read as U+FFFD.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vorbel {

// A half-open range of byte offsets into a UTF-8 string.
struct TextRange {
  std::size_t begin = 0;
  std::size_t end = 0;

  std::size_t size() const { return end - begin; }
  bool operator==(const TextRange&) const = default;
};

// The text in Normalization Form C.
std::string nfcNormalized(std::string_view text);

// Whether two texts are canonically equivalent ("é" and "e\u0301" are).
bool nfcEqual(std::string_view a, std::string_view b);

// The first place `query` occurs in `text`, ignoring case and diacritics, as byte offsets into
// `text` itself (so a caller can highlight it). The range always covers whole characters with
// their combining marks: finding "e" in "cafe\u0301" gives the last 3 bytes. An empty query
// (or one of diacritics only) is found nowhere.
std::optional<TextRange> rangeOfIgnoringCaseAndDiacritics(std::string_view text, std::string_view query);

bool containsIgnoringCaseAndDiacritics(std::string_view text, std::string_view query);

bool equalIgnoringCaseAndDiacritics(std::string_view a, std::string_view b);

}  // namespace vorbel
