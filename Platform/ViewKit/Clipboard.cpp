#include "Platform/ViewKit/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace vorbel {
namespace {

class SystemClipboard final : public Clipboard {
 public:
  std::string text() const override {
    const QClipboard* clipboard = current();
    return clipboard ? clipboard->text().toStdString() : std::string();
  }
  void setText(const std::string& text) override {
    if (QClipboard* clipboard = current()) clipboard->setText(QString::fromStdString(text));
  }

 private:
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
