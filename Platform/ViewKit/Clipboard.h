#pragma once
// The text on the desktop's clipboard as views reach it: text fields copy, cut and paste
// through the environment's clipboard, and tests put a fake one there. Beside it, the primary
// selection of X11 desktops: the text last selected anywhere, which the middle button pastes.
//
//   FakeClipboard fake;
//   EnvironmentValues env;
//   env.set<ClipboardKey>(&fake);
#include <string>

namespace vorbel {

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual std::string text() const = 0;
  virtual void setText(const std::string& text) = 0;
  // The primary selection; empty, and deaf to writes, on a desktop without one.
  virtual std::string selectionText() const = 0;
  virtual void setSelectionText(const std::string& text) = 0;

  // The desktop's clipboard; empty, and deaf to writes, where no GUI application runs.
  static Clipboard& system();
};

struct ClipboardKey {
  using Value = Clipboard*;
  static Value defaultValue() { return &Clipboard::system(); }
};

}  // namespace vorbel
