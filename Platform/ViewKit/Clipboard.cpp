#include "Platform/ViewKit/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace vorbel {
namespace {

class SystemClipboard final : public Clipboard {
 public:
  std::string text() const override { return read(QClipboard::Clipboard); }
  void setText(const std::string& text) override { write(QClipboard::Clipboard, text); }
  std::string selectionText() const override { return read(QClipboard::Selection); }
  void setSelectionText(const std::string& text) override { write(QClipboard::Selection, text); }

 private:
  // Qt answers an empty text and ignores writes for a mode the desktop lacks.
  static std::string read(QClipboard::Mode mode) {
    const QClipboard* clipboard = current();
    return clipboard ? clipboard->text(mode).toStdString() : std::string();
  }
  static void write(QClipboard::Mode mode, const std::string& text) {
    if (QClipboard* clipboard = current()) clipboard->setText(QString::fromStdString(text), mode);
  }
  // Qt's clipboard exists only inside a GUI application.
  static QClipboard* current() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
  }
};

}  // namespace

Clipboard& Clipboard::system() {
  static SystemClipboard clipboard;
  return clipboard;
}

}  // namespace vorbel
