/*
 * Checks text comparison at two strengths: canonical equality, which keeps case and accents apart,
 * and a looser match that ignores both. The looser search folds the text, yet must report its
 * match as byte offsets into the original, so the table mixes one-byte and multi-byte characters
 * with foldings that change the length.
 */
#include "Platform/Base/TextCompare.h"

#include <gtest/gtest.h>

namespace vorbel {
namespace {

TEST(TextCompare, NfcComposesAndReordersCombiningMarks) {
  EXPECT_EQ(nfcNormalized("cafe\u0301"), "caf\u00e9");
  // A byte that is not valid UTF-8 becomes the replacement character instead of failing the call.
  EXPECT_EQ(nfcNormalized("\xff"), "\uFFFD");
  EXPECT_TRUE(nfcEqual("cafe\u0301", "caf\u00e9"));
  // Dot below and acute in either order are the same character sequence.
  EXPECT_TRUE(nfcEqual("a\u0323\u0301", "a\u0301\u0323"));
  EXPECT_FALSE(nfcEqual("caf\u00e9", "cafe"));
  EXPECT_FALSE(nfcEqual("\u00c5", "A"));
  // ASCII against a text it spells with a combining mark.
  EXPECT_FALSE(nfcEqual("e", "e\u0301"));
  // Canonical equality does not fold case.
  EXPECT_FALSE(nfcEqual("Compact", "compact"));
  EXPECT_EQ(nfcNormalized("Compact"), "Compact");
}

// One search: the expected range is in UTF-8 bytes with the end excluded, and nullopt means no
// match.
struct RangeCase {
  const char* name;
  std::string text;
  std::string query;
  std::optional<TextRange> expected;
};

// GoogleTest finds this through the argument's type, so it has to stay in the namespace of
// RangeCase. It prints the short case name in place of the whole struct.
void PrintTo(const RangeCase& c, std::ostream* out) { *out << c.name; }

class TextCompareRange : public testing::TestWithParam<RangeCase> {};

TEST_P(TextCompareRange, MapsTheMatchBackToBytesOfTheOriginalText) {
  const RangeCase& c = GetParam();
  EXPECT_EQ(rangeOfIgnoringCaseAndDiacritics(c.text, c.query), c.expected);
  // The yes-or-no search must agree with the range search in every case, so no separate table is
  // needed.
  EXPECT_EQ(containsIgnoringCaseAndDiacritics(c.text, c.query), c.expected.has_value());
}

// Offsets count bytes, not characters. In "naïve résumé" the ï takes two bytes, so the second word
// starts at 2 + 2 + 2 + 1 = 7, and its two accented letters make it 8 bytes long, ending at 15. In
// "Straße" the ß fills bytes 4 to 6; a query matching only its second "s" still starts at 4,
// because half a letter has no offset of its own. Queries that are empty or hold only combining
// marks match nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextCompareRange,
    testing::Values(
        RangeCase{"plainAscii", "Hello World", "WORLD", TextRange{6, 11}},
        RangeCase{"firstOfSeveral", "ete \u00e9t\u00e9", "ETE", TextRange{0, 3}},
        RangeCase{"precomposedTextPlainQuery", "Caf\u00e9 Bar", "cafe", TextRange{0, 5}},
        RangeCase{"decomposedTextPrecomposedQuery", "cafe\u0301 au lait", "CAF\u00c9",
                  TextRange{0, 6}},
        // The match takes the combining mark along, so a highlight never splits a character.
        RangeCase{"matchEndsOnCombiningMark", "cafe\u0301", "e", TextRange{3, 6}},
        RangeCase{"severalMarks", "a\u0308\u0301x", "AX", TextRange{0, 6}},
        RangeCase{"offsetsAfterMultiByteText", "na\u00efve r\u00e9sum\u00e9", "RESUME",
                  TextRange{7, 15}},
        RangeCase{"queryWithDiacriticsPlainText", "resume", "r\u00e9sum\u00e9", TextRange{0, 6}},
        // Full case folding: "ß" is "ss" either way round.
        RangeCase{"sharpSInQuery", "STRASSE", "stra\u00dfe", TextRange{0, 7}},
        RangeCase{"sharpSInText", "Stra\u00dfe", "STRASSE", TextRange{0, 7}},
        RangeCase{"halfOfAnExpansionCoversTheWholeLetter", "Stra\u00dfe", "se", TextRange{4, 7}},
        RangeCase{"greekFinalSigma", "\u039f\u0394\u039f\u03a3", "\u03bf\u03b4\u03bf\u03c2",
                  TextRange{0, 8}},
        // Root-locale folding: dotted capital I is "i", dotless i stays apart.
        RangeCase{"dottedCapitalI", "\u0130stanbul", "istanbul", TextRange{0, 9}},
        RangeCase{"dotlessIIsNotI", "\u0131l\u0131k", "ilik", std::nullopt},
        RangeCase{"capitalIIsNotDotlessI", "ILIK", "\u0131l\u0131k", std::nullopt},
        RangeCase{"undecomposableLetterKeepsIdentity", "\u00f8l", "ol", std::nullopt},
        RangeCase{"hangulSyllableIsNotPartOfAnother", "\ud55c\uad6d", "\ud558", std::nullopt},
        RangeCase{"hangulWholeSyllable", "\ud55c\uad6d", "\uad6d", TextRange{3, 6}},
        RangeCase{"illFormedBytesKeepOffsets", "ab\xff" "cd", "CD", TextRange{3, 5}},
        RangeCase{"emptyQuery", "abc", "", std::nullopt},
        RangeCase{"queryOfMarksOnly", "e\u0301", "\u0301", std::nullopt},
        RangeCase{"emptyText", "", "a", std::nullopt},
        RangeCase{"longerThanText", "ab", "abc", std::nullopt}),
    [](const testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });

// Unlike the search, equality needs both texts to match in full, and two empty texts are equal.
// Spaces count, and letters such as ø and ı that have no decomposition stay distinct from o and i.
TEST(TextCompare, EqualityIgnoresCaseAndDiacriticsOnly) {
  struct Case {
    std::string a, b;
    bool equal;
  };
  const Case cases[] = {
      {"Stra\u00dfe", "STRASSE", true},
      {"\u00c9t\u00e9", "ete", true},
      {"e\u0301", "\u00e9", true},
      {"", "", true},
      {"\u0131", "i", false},
      {"\u00f8", "o", false},
      {"abc", "abcd", false},
      {"a b", "ab", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(equalIgnoringCaseAndDiacritics(c.a, c.b), c.equal) << c.a << " vs " << c.b;
  }
}

}  // namespace
}  // namespace vorbel
