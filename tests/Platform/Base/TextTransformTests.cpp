#include "Platform/Base/TextTransform.h"

#include "Support/ScopedProcessLocale.h"

#include <gtest/gtest.h>

namespace vorbel {
namespace {

TEST(TextTransform, TrimsUnicodeWhitespaceAtBothEndsOnly) {
  struct Case {
    const char* text;
    const char* trimmed;
  } cases[] = {
      {"  Layout\t\n", "Layout"},
      {"\u00A0\u2003Mitte\u3000", "Mitte"},  // no-break, em and ideographic spaces
      {"two  words", "two  words"},
      {" \u2028 ", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(trimmedWhitespace(c.text), c.trimmed) << c.text;
}

TEST(TextTransform, ControlCharacterRunsBecomeOneSpace) {
  struct Case {
    std::string text;
    std::string cleaned;
  } cases[] = {
      {"Line1\nLine2\tTab", "Line1 Line2 Tab"},
      {"a\r\n\x7f" "b", "a b"},  // a run of C0 codes and DEL
      {"x\u0085y\u009Bz", "x y z"},  // C1 codes: next line, control sequence introducer
      {std::string("n\0m", 3), "n m"},
      {"\tLead", " Lead"},
      // Format characters stay: joiners build emoji, marks steer right-to-left text.
      {"\U0001F469\u200D\U0001F4BB \u05D0\u200F", "\U0001F469\u200D\U0001F4BB \u05D0\u200F"},
      {"two  words", "two  words"},
      {"bad \xC3 byte", "bad \xC3 byte"},  // ill-formed UTF-8 is no control character
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(controlsAsSpaces(c.text), c.cleaned) << c.text;
}

TEST(TextTransform, IllFormedSequencesBecomeReplacementCharacters) {
  struct Case {
    std::string text;
    std::string wellFormed;
  } cases[] = {
      {"\xFF", "\uFFFD"},
      {"caf\xC3", "caf\uFFFD"},  // cut in the middle of a character
      {"\xED\xA0\x80x", "\uFFFD\uFFFD\uFFFDx"},  // an encoded surrogate
      {"\U0001F600 \u00E9\tok", "\U0001F600 \u00E9\tok"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(wellFormedText(c.text), c.wellFormed) << c.text;
}

TEST(TextTransform, LowercasesBeyondAsciiAndNormalises) {
  EXPECT_EQ(lowercasedText("ÄRGER"), "ärger");
  EXPECT_EQ(lowercasedText("E\u0301T\u00C9"), "\u00E9t\u00E9");  // composed after lower-casing
  EXPECT_EQ(lowercasedText("ΣΟΦΙΑ"), "σοφια");
}

TEST(TextTransform, AsciiLowercasingLeavesEveryOtherByteAlone) {
  EXPECT_EQ(asciiLowercased("LM Studio"), "lm studio");
  EXPECT_EQ(asciiLowercased("MHz"), "mhz");
  // UTF-8 bytes are never touched, whatever the process locale says about single bytes.
  EXPECT_EQ(asciiLowercased("\u00C4RGER \u212A"), "\u00C4rger \u212A");
}

// Every byte: A-Z become a-z, every other byte stays, in a Turkish process locale too (where
// the C library's tolower leaves "I" as it is).
TEST(TextTransform, AsciiLowercasingIsTheSameInATurkishLocale) {
  const testing::ScopedProcessLocale turkish("tr_TR.UTF-8");
  VORBEL_REQUIRE_PROCESS_LOCALE(turkish);
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    const char expected = byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte + ('a' - 'A')) : c;
    EXPECT_EQ(asciiLowercased(c), expected) << byte;
  }
  EXPECT_EQ(asciiLowercased("FILE Info"), "file info");
}

TEST(TextTransform, SplitsAtEverySeparatorKeepingEmptyPieces) {
  using Pieces = std::vector<std::string_view>;
  EXPECT_EQ(splitText("a//b", '/'), (Pieces{"a", "", "b"}));
  EXPECT_EQ(splitText("/a/", '/'), (Pieces{"", "a", ""}));
  EXPECT_EQ(splitText("", '/'), (Pieces{""}));
  EXPECT_EQ(splitText(std::string_view("x\0y", 3), '\0'), (Pieces{"x", "y"}));
}

TEST(TextTransform, CharactersAreWholeGraphemes) {
  using Chars = std::vector<std::string>;
  EXPECT_EQ(characters(""), Chars{});
  EXPECT_EQ(characters("12.5"), (Chars{"1", "2", ".", "5"}));
  // A minus sign and an en dash are one character each, a letter with its accent too.
  EXPECT_EQ(characters("\u22128\u2013"), (Chars{"\u2212", "8", "\u2013"}));
  EXPECT_EQ(characters("e\u0301x"), (Chars{"e\u0301", "x"}));
  EXPECT_EQ(characters("e\u0301x"), (Chars{"e\u0301", "x"}));  // the thread's breaker, used again
  // A line break of two bytes is one character; a combining mark joins the ASCII letter before it.
  EXPECT_EQ(characters("1\r\n2"), (Chars{"1", "\r\n", "2"}));
  EXPECT_EQ(characters("a\u0308b"), (Chars{"a\u0308", "b"}));
}

}  // namespace
}  // namespace vorbel
