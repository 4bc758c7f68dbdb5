#include "Platform/Desktop/Services/DesktopServices.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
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

}  // namespace

void QtDesktopServices::copyText(const std::string& text) {
  QGuiApplication::clipboard()->setText(QString::fromStdString(text), QClipboard::Clipboard);
}

bool QtDesktopServices::openWebLink(const std::string& url) { return openChecked(url, {"https", "http"}); }

bool QtDesktopServices::openMailLink(const std::string& url) { return openChecked(url, {"mailto"}); }

bool QtDesktopServices::openFolder(const std::filesystem::path& folder) {
  std::error_code error;
  if (!folder.is_absolute() || !std::filesystem::is_directory(folder, error)) return false;
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder.string())));
}

}  // namespace vorbel
