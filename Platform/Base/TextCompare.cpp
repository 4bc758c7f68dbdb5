/*
 * Compares and searches UTF-8 text through reduced copies of it. Canonical comparison goes through
 * NFC, skipping ICU for plain ASCII. Loose matching folds both texts, cutting them into runs that
 * normalisation cannot join across, and keeps beside each folded character the byte range of its
 * run. A hit among the folded characters can so be turned back into offsets in the caller's text.
 */
#include "Platform/Base/TextCompare.h"

#include "Platform/Base/IcuSupport.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <vector>

namespace vorbel {

namespace {

const icu::Normalizer2& nfc() {
  UErrorCode status = U_ZERO_ERROR;
  return *icu::Normalizer2::getNFCInstance(status);
}

const icu::Normalizer2& nfd() {
  UErrorCode status = U_ZERO_ERROR;
  return *icu::Normalizer2::getNFDInstance(status);
}

// Text reduced for matching, with the byte range in the original text each folded code point
// came from.
struct FoldedText {
  std::u32string chars;
  // Parallel to `chars`: entry i is the source of character i, so both must grow together. One run
  // may fill several entries with the same range, or none.
  std::vector<TextRange> sources;
};

// Both tests are needed: a freestanding circumflex (U+005E) has the diacritic property but is no
// combining mark, so it stays.
bool isDiacriticMark(UChar32 c) {
  return u_charType(c) == U_NON_SPACING_MARK && u_hasBinaryProperty(c, UCHAR_DIACRITIC);
}

// Folds one run of code points that normalisation treats as a unit (a base character with its
// combining marks): decompose, fold case, decompose what folding produced, drop diacritics,
// recompose (so a Hangul syllable stays one character and never matches part of another).
icu::UnicodeString foldRun(std::string_view run) {
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString text = nfd().normalize(icu_support::fromUtf8(run), status);
  text.foldCase(U_FOLD_CASE_DEFAULT);
  text = nfd().normalize(text, status);
  icu::UnicodeString kept;
  for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
    UChar32 c = text.char32At(i);
    if (!isDiacriticMark(c)) kept.append(c);
  }
  return nfc().normalize(kept, status);
}

void appendRun(FoldedText& folded, std::string_view text, TextRange run) {
  std::string_view bytes = text.substr(run.begin, run.size());
  // A lone ASCII byte has no marks to drop, so it is lowered here without ICU. An ASCII letter
  // with a combining mark makes a longer run and takes the path below.
  if (bytes.size() == 1 && static_cast<unsigned char>(bytes[0]) < 0x80) {
    char c = bytes[0];
    folded.chars.push_back(static_cast<char32_t>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
    folded.sources.push_back(run);
    return;
  }
  icu::UnicodeString result = foldRun(bytes);
  for (int32_t i = 0; i < result.length(); i = result.moveIndex32(i, 1)) {
    folded.chars.push_back(static_cast<char32_t>(result.char32At(i)));
    folded.sources.push_back(run);
  }
}

FoldedText fold(std::string_view text) {
  FoldedText folded;
  folded.chars.reserve(text.size());
  folded.sources.reserve(text.size());
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  std::size_t runBegin = 0;
  for (int32_t offset = 0; offset < length;) {
    const int32_t start = offset;
    UChar32 c = 0;
    U8_NEXT(bytes, offset, length, c);
    if (c < 0) c = 0xFFFD;
    if (start > 0 && nfc().hasBoundaryBefore(c)) {
      appendRun(folded, text, {runBegin, static_cast<std::size_t>(start)});
      runBegin = static_cast<std::size_t>(start);
    }
  }
  // The loop closes a run only when the next one starts, so the last is still open here; empty
  // text has none.
  if (runBegin < text.size()) appendRun(folded, text, {runBegin, text.size()});
  return folded;
}

// Plain ASCII is its own normal form, so the commonest texts skip ICU.
bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

std::string nfcNormalized(std::string_view text) {
  if (isAscii(text)) return std::string(text);
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString normalized = nfc().normalize(icu_support::fromUtf8(text), status);
  return U_SUCCESS(status) ? icu_support::toUtf8(normalized) : std::string(text);
}

bool nfcEqual(std::string_view a, std::string_view b) {
  if (a == b) return true;
  // Both must be ASCII for this answer: the Kelvin sign (U+212A) normalises to the ASCII letter K.
  if (isAscii(a) && isAscii(b)) return false;
  return nfcNormalized(a) == nfcNormalized(b);
}

std::optional<TextRange> rangeOfIgnoringCaseAndDiacritics(std::string_view text,
                                                          std::string_view query) {
  const FoldedText needle = fold(query);
  if (needle.chars.empty()) return std::nullopt;
  const FoldedText haystack = fold(text);
  const std::size_t at = haystack.chars.find(needle.chars);
  if (at == std::u32string::npos) return std::nullopt;
  // For "s" in "aß" the haystack is "ass" with ranges 0-1, 1-3 and 1-3; the match at index 1
  // answers bytes 1 to 3, the whole "ß".
  return TextRange{haystack.sources[at].begin,
                   haystack.sources[at + needle.chars.size() - 1].end};
}

bool containsIgnoringCaseAndDiacritics(std::string_view text, std::string_view query) {
  return rangeOfIgnoringCaseAndDiacritics(text, query).has_value();
}

bool equalIgnoringCaseAndDiacritics(std::string_view a, std::string_view b) {
  return fold(a).chars == fold(b).chars;
}

}  // namespace vorbel
