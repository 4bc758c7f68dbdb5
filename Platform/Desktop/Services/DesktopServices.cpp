#include "Platform/Desktop/Services/DesktopServices.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QUrl>

namespace vorbel {
namespace {

bool openChecked(const std::string& text, std::initializer_list<const char*> schemes) {
  const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
  if (!url.isValid()) return false;
  for (const char* scheme : schemes) {
    if (url.scheme() == QLatin1String(scheme)) return QDesktopServices::openUrl(url);
  }
  return false;
}

// Whether the desktop names an application for mail links. When that cannot be asked, the open
// itself decides.
bool hasMailApp() {
  QProcess query;
  query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/mailto")});
  if (!query.waitForStarted(2000) || !query.waitForFinished(2000) || query.exitStatus() != QProcess::NormalExit) {
    return true;
  }
  return !query.readAllStandardOutput().trimmed().isEmpty();
}

}  // namespace

void QtDesktopServices::copyText(const std::string& text) {
  QGuiApplication::clipboard()->setText(QString::fromStdString(text), QClipboard::Clipboard);
}

bool QtDesktopServices::openWebLink(const std::string& url) { return openChecked(url, {"https", "http"}); }

bool QtDesktopServices::openMailLink(const std::string& url) { return hasMailApp() && openChecked(url, {"mailto"}); }

void QtDesktopServices::showCopyableText(const std::string& title, const std::string& message, const std::string& text) {
  auto* box = new QMessageBox(QMessageBox::Information, QString::fromStdString(title), QString::fromStdString(message),
                              QMessageBox::Close);
  box->setAttribute(Qt::WA_DeleteOnClose);
  // A message box blocks every other window until closed, the tray item's too; this one only
  // informs, so the app stays usable beside it.
  box->setWindowModality(Qt::NonModal);
  box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  // The text is what the message points at ("It is:", "below"): a line shows under the message,
  // a longer text in the box's details, opened from the start.
  const QString shown = QString::fromStdString(text);
  const bool oneLine = !shown.contains(QLatin1Char('\n'));
  if (oneLine) {
    box->setInformativeText(shown);
  } else {
    box->setDetailedText(shown);
  }
  QPushButton* copy = box->addButton(QStringLiteral("Copy"), QMessageBox::ActionRole);
  // The copy button would close the box like any other; it copies and stays.
  copy->disconnect();
  QObject::connect(copy, &QPushButton::clicked, box, [text] { QGuiApplication::clipboard()->setText(QString::fromStdString(text)); });
  if (!oneLine) {
    // The box's own "Show Details..." button is its only other action button.
    for (QAbstractButton* button : box->buttons()) {
      if (button != copy && box->buttonRole(button) == QMessageBox::ActionRole) button->click();
    }
  }
  box->show();
}

bool QtDesktopServices::openFolder(const std::filesystem::path& folder) {
  std::error_code error;
  if (!folder.is_absolute() || !std::filesystem::is_directory(folder, error)) return false;
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder.string())));
}

}  // namespace vorbel
