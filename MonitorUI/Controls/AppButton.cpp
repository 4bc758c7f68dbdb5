/*
 * Builds the button and, separately, checks titles. The body takes its measures and colours from
 * two static functions, lines up the symbols and the title, applies size and background, and wraps
 * the result in a plain button. The title check splits a title into words and judges the case of
 * each word's first character by its place in the title. The body does not call that check, so a
 * title that breaks the rule is still drawn.
 */
#include "MonitorUI/Controls/AppButton.h"

#include "MonitorUI/Theme/SymbolSource.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/Base/IcuSupport.h"
#include "Platform/Base/TextTransform.h"
#include "Platform/ViewKit/Controls.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace vorbel {
namespace {

constexpr std::string_view kEllipsis = "\u2026";
// Entries must be lower case, since words are lowercased before the lookup.
constexpr std::array<std::string_view, 15> kMinorWords{"a",  "an", "and", "as", "at",   "but", "by",  "for",
                                                       "in", "of", "on",  "or", "the", "to",  "with"};

// Splits at spaces; repeated, leading and trailing spaces give no empty words. A title ending in a
// space takes one more turn with start equal to the size, which adds nothing and ends the loop.
std::vector<std::string> wordsOf(std::string_view title) {
  std::vector<std::string> words;
  std::size_t start = 0;
  while (start <= title.size()) {
    std::size_t end = title.find(' ', start);
    if (end == std::string_view::npos) end = title.size();
    if (end > start) words.emplace_back(title.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

// The ellipsis takes several bytes in UTF-8, so it is matched and erased as a whole. A word made
// only of ellipses comes back empty.
std::string stripEllipses(std::string word) {
  while (word.starts_with(kEllipsis)) word.erase(0, kEllipsis.size());
  while (word.ends_with(kEllipsis)) word.erase(word.size() - kEllipsis.size());
  return word;
}

// The first user-perceived character of a non-empty word.
icu::UnicodeString firstCharacter(const icu::UnicodeString& word) {
  UErrorCode status = U_ZERO_ERROR;
  // Character breaks keep a letter and its combining accent together, so both are judged as one.
  std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  // Without an iterator the first code point has to do; moveIndex32 steps over a surrogate pair
  // instead of cutting it in half.
  if (U_FAILURE(status)) return icu::UnicodeString(word, 0, word.moveIndex32(0, 1));
  it->setText(word);
  it->first();
  int32_t end = it->next();
  return icu::UnicodeString(word, 0, end == icu::BreakIterator::DONE ? word.length() : end);
}

// Only the first code point decides. Digits and punctuation are not alphabetic, so a word such as
// "3D" is never judged for case.
bool isLetter(const icu::UnicodeString& character) { return u_hasBinaryProperty(character.char32At(0), UCHAR_ALPHABETIC); }

// Upper case as the Unicode properties have it: a single Uppercase scalar, or a character that
// upper-casing leaves alone and that is either a single Cased scalar or changed by lower-casing.
bool isUppercase(const icu::UnicodeString& character) {
  bool single = character.countChar32() == 1;
  UChar32 first = character.char32At(0);
  if (single && u_hasBinaryProperty(first, UCHAR_UPPERCASE)) return true;
  icu::UnicodeString upper = character, lower = character;
  upper.toUpper(icu::Locale::getRoot());
  lower.toLower(icu::Locale::getRoot());
  // An E followed by a combining accent is two scalars, so the single-scalar tests fail. It still
  // counts as upper case, because upper-casing leaves it alone and lower-casing changes it.
  return upper == character && ((single && u_hasBinaryProperty(first, UCHAR_CASED)) || lower != character);
}

bool isMinor(const std::string& word) {
  std::string lower = lowercasedText(word);
  return std::find(kMinorWords.begin(), kMinorWords.end(), lower) != kMinorWords.end();
}

}  // namespace

AppButton::AppButton(std::string title, Size size, Role role, std::optional<std::string> symbol,
                     std::optional<std::string> trailingSymbol, bool trailingSymbolFlipped, bool isOn, bool fillsWidth,
                     std::function<void()> action)
    : title(std::move(title)),
      size(size),
      role(role),
      symbol(std::move(symbol)),
      trailingSymbol(std::move(trailingSymbol)),
      trailingSymbolFlipped(trailingSymbolFlipped),
      isOn(isOn),
      fillsWidth(fillsWidth),
      action(std::move(action)) {}

std::optional<std::string> AppButton::titleProblem(std::string_view title) {
  // Checked on the whole title first, so three dots are reported ahead of any case problem.
  if (title.find("...") != std::string_view::npos) return "Use \u2026 (one character), not three dots";
  std::vector<std::string> words = wordsOf(title);
  for (std::size_t i = 0; i < words.size(); ++i) {
    std::string word = stripEllipses(words[i]);
    if (word.empty()) continue;
    icu::UnicodeString first = firstCharacter(icu_support::fromUtf8(word));
    if (!isLetter(first)) continue;
    // The first and last words are capitalized even when they are minor: "Turn On" passes, and
    // "Turn on" is reported for its last word.
    bool inside = i != 0 && i + 1 != words.size();
    if (inside && isMinor(word)) {
      // "Save To Disk" is reported for "To", while "Save to Disk" passes.
      if (isUppercase(first)) return "Title case: keep \u201C" + word + "\u201D lower case";
      continue;
    }
    if (!isUppercase(first)) return "Title case: capitalize \u201C" + word + "\u201D";
  }
  return std::nullopt;
}

AppButton::Measures AppButton::measures(Size size) {
  // The values follow the field order of Measures: spacing, font size, weight, horizontal inset,
  // height, corner radius. Reordering the fields would silently mix up the numbers of the same
  // type.
  if (size == Size::compact) return {4, 13, FontWeight::medium, 10, 24, 6};
  return {8, 16, FontWeight::semibold, 16, regularHeight, 12};
}

AppButton::Paint AppButton::paint(Role role, Size size, bool isEnabled, ColorScheme scheme) {
  const Theme::Colors& c = Theme::colors(scheme);
  switch (role) {
    case Role::plain: {
      Color enabled = size == Size::regular ? c.text1 : Theme::neutral(scheme, 0.9);
      return {c.button, isEnabled ? enabled : c.text2};
    }
    case Role::prominent:
      // Enabled, it swaps the usual roles: the text colour fills the background and the chart
      // well's colour draws the label. Disabled, it has the same colours as a disabled plain
      // button.
      return {isEnabled ? c.text1 : c.button, isEnabled ? c.chartWell : c.text2};
    case Role::quiet:
      // Looks the same enabled or disabled.
      return {std::nullopt, c.text2};
  }
  // Reached only by a value outside the enum.
  return {c.button, c.text1};
}

View AppButton::body(BodyContext& cx) const {
  const EnvironmentValues& env = cx.environment();
  Measures m = measures(size);
  Paint p = paint(role, size, env.isEnabled, env.colorScheme);
  ViewList items;
  // The order of these additions is the order in the row: checkmark, symbol, title, trailing
  // symbol.
  if (isOn) items.push_back(Image::systemName("checkmark").font(Font::system(12, FontWeight::semibold)));
  if (symbol) items.push_back(SymbolSource::image(*symbol).accessibilityHidden());
  items.push_back(Text(title).lineLimit(1));
  if (trailingSymbol)
    items.push_back(SymbolSource::image(*trailingSymbol)
                        .font(Font::system(11, FontWeight::semibold))
                        .rotationEffect(Angle::degrees(trailingSymbolFlipped ? 180 : 0))
                        .accessibilityHidden());
  View label = HStack(VerticalAlignment::center, m.spacing, std::move(items))
                   .font(Font::system(m.fontSize, m.fontWeight))
                   .foregroundStyle(p.foreground)
                   .padding(Edge::horizontal, m.insetX);
  // Widened before the background is added, so the background spans the full width as well.
  if (fillsWidth) label = label.frame(FlexibleFrame{.maxWidth = kInfinity});
  // Compact keeps an exact height; regular may grow beyond its height when the label needs more.
  label = size == Size::compact ? label.frame(FixedFrame{.height = m.height}) : label.frame(FlexibleFrame{.minHeight = m.height});
  // Comes after padding and frames so that it covers them; a quiet button gets none.
  if (p.background) label = label.background(ShapeStyle(*p.background), RoundedRectangle(m.cornerRadius));
  // A plain button: no chrome of its own, its whole rectangle takes clicks, the label is read
  // as the button.
  return Button(std::move(label), action).buttonStyle(ButtonStyle::plain).accessibilityLabel(title);
}

}  // namespace vorbel
