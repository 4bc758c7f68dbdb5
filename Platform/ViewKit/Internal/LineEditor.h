#pragma once
// Inside the view kit: one line of text being edited, with a caret and a selection, and what the
// editing keys of a Linux text field do to it. Positions are UTF-16 offsets that never split a
// character as the user sees it (a grapheme cluster).
#include "Platform/ViewKit/Interaction.h"

#include <QString>

#include <algorithm>
#include <vector>

namespace vorbel {

class Clipboard;

class LineEditor {
 public:
  // The longest text the field holds, in UTF-16 units: what a paste or typing beyond it would
  // add is cut off.
  static constexpr int kMaximumLength = 32767;

  LineEditor() = default;
  // The text with the caret at its end and nothing selected.
  explicit LineEditor(QString text);

  const QString& text() const { return text_; }
  int caret() const { return caret_; }
  int anchor() const { return anchor_; }  // the fixed end of the selection
  bool hasSelection() const { return anchor_ != caret_; }
  int selectionStart() const { return std::min(anchor_, caret_); }
  int selectionEnd() const { return std::max(anchor_, caret_); }

  // Puts the caret at `position` (moved onto the nearest character boundary at or before it);
  // `extend` keeps the anchor where it is, so the selection grows or shrinks.
  void moveCaret(int position, bool extend);
  void selectAll();
  // Selects the word, run of spaces or run of punctuation at `position`.
  void selectWordAt(int position);
  // Replaces the selection with `typed`, its line breaks turned into spaces (none at its ends).
  void insert(const QString& typed);
  // What an input method commits: the stretch `replacementLength` long from `replacementStart`
  // (relative to the caret, clamped to the text) is replaced by `committed`; without a stretch,
  // `committed` replaces the selection as typing does (and nothing committed changes nothing).
  void commitComposition(const QString& committed, int replacementStart, int replacementLength);

  // What a key does; ignored keys (Return, Escape, Tab, Up, Down, other shortcuts) pass on.
  KeyPressResult apply(const KeyPress& key, Clipboard& clipboard);

  // The caret positions of the text in order, its start and end included.
  const std::vector<int>& boundaries() const { return stops_; }

 private:
  void setText(QString text, int caret);
  KeyPressResult shortcut(char letter, Clipboard& clipboard);
  void copy(Clipboard& clipboard) const;
  void remove(int from, int to);
  void removeSelection() { remove(selectionStart(), selectionEnd()); }
  int previousCharacter(int position) const;
  int nextCharacter(int position) const;
  int previousWordStart(int position) const;
  int nextWordEnd(int position) const;

  QString text_;
  std::vector<int> stops_{0};
  int anchor_ = 0;
  int caret_ = 0;
};

}  // namespace vorbel
