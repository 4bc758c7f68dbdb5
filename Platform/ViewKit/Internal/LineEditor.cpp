/*
 * Edits one line of text held as a string, a sorted list of grapheme boundaries and an anchor and
 * caret pair. A key press goes through `apply`, which moves the caret, inserts, removes, or hands
 * a letter to `shortcut` for clipboard work. Every text change ends in `setText`, which rebuilds
 * the boundaries and collapses the selection, so callers set the selection they want replaced
 * before they insert. Caret and word steps look up those boundaries, so they are valid only for
 * the current text.
 */
#include "Platform/ViewKit/Internal/LineEditor.h"

#include "Platform/Base/TextTransform.h"
#include "Platform/ViewKit/Clipboard.h"

#include <QStringList>
#include <QTextBoundaryFinder>


namespace vorbel {
namespace {

// What a double click selects and a word step skips: a run of one of these.
enum class Run { space, word, other };

// Classifies by the code point at `at` alone, so callers pass a character's start. A surrogate
// pair is joined first, since half of one would count as `other` even in a letter.
Run runAt(const QString& text, int at) {
  char32_t c = text.at(at).unicode();
  if (text.at(at).isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate())
    c = QChar::surrogateToUcs4(text.at(at), text.at(at + 1));
  if (QChar::isSpace(c)) return Run::space;
  if (QChar::isLetterOrNumber(c) || QChar::isMark(c) || c == U'_') return Run::word;
  return Run::other;
}

// Sorted, starting with 0 and ending with the text's size; an empty text gives just {0}. The
// searches below rely on the leading 0 to step back one entry without leaving the list.
std::vector<int> characterBoundaries(const QString& text) {
  std::vector<int> stops{0};
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  for (int p = finder.toNextBoundary(); p > 0; p = finder.toNextBoundary()) stops.push_back(p);
  if (stops.back() != int(text.size())) stops.push_back(int(text.size()));
  return stops;
}

// Typed or pasted text for one line: line breaks at its ends dropped, each run of them inside
// turned into one space.
QString oneLine(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  for (QChar lineBreak : {QChar(u'\r'), QChar(0x2028), QChar(0x2029), QChar(0x0B), QChar(0x0C), QChar(0x85)})
    text.replace(lineBreak, QChar(u'\n'));
  // Skipping empty parts drops breaks at the ends and merges runs: "\na\n\nb\n" becomes "a b", and
  // a text of breaks alone becomes empty.
  return text.split(QChar(u'\n'), Qt::SkipEmptyParts).join(QChar(u' '));
}

// The longest start of `text` within `room` UTF-16 units that ends on a character boundary.
QString fitted(const QString& text, int room) {
  if (text.size() <= room) return text;
  const std::vector<int> stops = characterBoundaries(text);
  // The last boundary not above `room`: with boundaries 0, 2, 4 and room for 3 units, 2 are kept.
  // A negative room counts as 0 and gives an empty text.
  const auto last = std::upper_bound(stops.begin(), stops.end(), std::max(room, 0)) - 1;
  return text.left(*last);
}

bool has(const KeyPress& key, KeyModifiers m) { return contains(key.modifiers, m); }

}  // namespace

LineEditor::LineEditor(QString text) {
  // Measured before the call, because the text is moved away in the same argument list.
  const int end = int(text.size());
  setText(std::move(text), end);
}

void LineEditor::setText(QString text, int caret) {
  text_ = std::move(text);
  stops_ = characterBoundaries(text_);
  anchor_ = caret_ = std::clamp(caret, 0, int(text_.size()));
}

void LineEditor::moveCaret(int position, bool extend) {
  // Rounds down to a boundary; a negative position gives 0 and one past the end gives the text's
  // end.
  caret_ = *(std::upper_bound(stops_.begin(), stops_.end(), std::max(position, 0)) - 1);
  if (!extend) anchor_ = caret_;
}

void LineEditor::selectAll() {
  anchor_ = 0;
  caret_ = int(text_.size());
}

void LineEditor::selectWordAt(int position) {
  if (text_.isEmpty()) return;
  moveCaret(position, false);
  // At the text's end there is no character to read, so the last one decides: in "foo bar",
  // position 7 looks at 6 and selects 4 to 7.
  int at = caret_ == int(text_.size()) ? previousCharacter(caret_) : caret_;
  const Run run = runAt(text_, at);
  int start = at;
  while (start > 0 && runAt(text_, previousCharacter(start)) == run) start = previousCharacter(start);
  int end = nextCharacter(at);
  while (end < int(text_.size()) && runAt(text_, end) == run) end = nextCharacter(end);
  anchor_ = start;
  caret_ = end;
}

void LineEditor::insert(const QString& typed) {
  const int start = selectionStart();
  QString rest = text_;
  rest.remove(start, selectionEnd() - start);
  // The room is counted after the selection is taken out, so replacing text in a full field still
  // works.
  const QString line = fitted(oneLine(typed), kMaximumLength - int(rest.size()));
  rest.insert(start, line);
  setText(std::move(rest), start + int(line.size()));
}

void LineEditor::commitComposition(const QString& committed, int replacementStart, int replacementLength) {
  // A stretch with nothing committed still goes to `insert`, which then just deletes it.
  const bool replaces = replacementStart != 0 || replacementLength > 0;
  if (replaces) {
    const int length = int(text_.size());
    // With the caret at 5, a start of -2 and a length of 2 select 3 to 5, which `insert` replaces.
    // The caret is read here before the next line overwrites it.
    anchor_ = std::clamp(caret_ + replacementStart, 0, length);
    caret_ = std::clamp(anchor_ + std::max(replacementLength, 0), anchor_, length);
  }
  if (replaces || !committed.isEmpty()) insert(committed);
}

// Expects `from` not above `to`; equal ends leave the text as it is but still drop any selection.
void LineEditor::remove(int from, int to) {
  QString rest = text_;
  rest.remove(from, to - from);
  setText(std::move(rest), from);
}

void LineEditor::copy(Clipboard& clipboard) const {
  if (hasSelection()) clipboard.setText(text_.mid(selectionStart(), selectionEnd() - selectionStart()).toStdString());
}

KeyPressResult LineEditor::shortcut(char letter, Clipboard& clipboard) {
  switch (letter) {
    case 'a': selectAll(); break;
    case 'c': copy(clipboard); break;
    // Without a selection neither call changes clipboard or text, yet the key counts as handled.
    case 'x':
      copy(clipboard);
      removeSelection();
      break;
    case 'v': insert(QString::fromStdString(clipboard.text())); break;
    default: return KeyPressResult::ignored;
  }
  return KeyPressResult::handled;
}

KeyPressResult LineEditor::apply(const KeyPress& key, Clipboard& clipboard) {
  // Ctrl (the platform's command key) or the Super key make a key a shortcut.
  const bool ctrl = has(key, KeyModifiers::command) || has(key, KeyModifiers::control);
  const bool shift = has(key, KeyModifiers::shift);
  switch (key.key) {
    case Key::character:
      if (!ctrl) {
        insert(QString::fromStdString(key.characters));
        break;
      }
      // Shortcuts are matched on a single byte, so a letter outside ASCII is passed on.
      if (key.characters.size() != 1) return KeyPressResult::ignored;
      return shortcut(asciiLowercased(key.characters[0]), clipboard);
    case Key::space:
      if (ctrl) return KeyPressResult::ignored;
      insert(QStringLiteral(" "));
      break;
    case Key::leftArrow:
      if (ctrl)
        moveCaret(previousWordStart(caret_), shift);
      else
        moveCaret(hasSelection() && !shift ? selectionStart() : previousCharacter(caret_), shift);
      break;
    case Key::rightArrow:
      if (ctrl)
        moveCaret(nextWordEnd(caret_), shift);
      else
        moveCaret(hasSelection() && !shift ? selectionEnd() : nextCharacter(caret_), shift);
      break;
    case Key::home: moveCaret(0, shift); break;
    case Key::end: moveCaret(int(text_.size()), shift); break;
    case Key::deleteBackward:
      if (hasSelection())
        removeSelection();
      else
        remove(ctrl ? previousWordStart(caret_) : previousCharacter(caret_), caret_);
      break;
    case Key::deleteForward:
      if (shift && !ctrl && hasSelection()) return shortcut('x', clipboard);  // Shift+Delete cuts
      if (hasSelection())
        removeSelection();
      else
        remove(caret_, ctrl ? nextWordEnd(caret_) : nextCharacter(caret_));
      break;
    case Key::insert:  // Shift+Insert pastes, Ctrl+Insert copies
      if (shift) return shortcut('v', clipboard);
      if (ctrl) return shortcut('c', clipboard);
      return KeyPressResult::ignored;
    default: return KeyPressResult::ignored;
  }
  return KeyPressResult::handled;
}

// The boundary strictly before `position`, or 0 at the start, so deleting backward there removes
// nothing.
int LineEditor::previousCharacter(int position) const {
  const auto at = std::lower_bound(stops_.begin(), stops_.end(), position);
  return at == stops_.begin() ? 0 : *(at - 1);
}

int LineEditor::nextCharacter(int position) const {
  const auto at = std::upper_bound(stops_.begin(), stops_.end(), position);
  return at == stops_.end() ? int(text_.size()) : *at;
}

// Skips spaces backward, then one run: in "ab, cd", 4 leads to 2, the comma's start.
int LineEditor::previousWordStart(int position) const {
  int p = position;
  while (p > 0 && runAt(text_, previousCharacter(p)) == Run::space) p = previousCharacter(p);
  if (p == 0) return 0;
  const Run run = runAt(text_, previousCharacter(p));
  while (p > 0 && runAt(text_, previousCharacter(p)) == run) p = previousCharacter(p);
  return p;
}

int LineEditor::nextWordEnd(int position) const {
  const int n = int(text_.size());
  int p = position;
  while (p < n && runAt(text_, p) == Run::space) p = nextCharacter(p);
  // Only spaces were left, and `runAt` must not read at the text's end.
  if (p == n) return n;
  const Run run = runAt(text_, p);
  while (p < n && runAt(text_, p) == run) p = nextCharacter(p);
  return p;
}

}  // namespace vorbel
