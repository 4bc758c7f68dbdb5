/*
 * Asks the user for a folder through a replaceable dialog function and remembers the answer, which
 * decides where the next dialog opens. A cancelled dialog leaves the remembered folder as it was.
 */
#include "Vorbel/Windows/FolderDialogChooser.h"

#include <QDir>
#include <QFileDialog>

namespace vorbel {

QString FolderDialogChooser::askDesktop(const QString& prompt, const QString& startingFolder) {
  return QFileDialog::getExistingDirectory(nullptr, prompt, startingFolder,
                                           QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
}

QString FolderDialogChooser::startingFolder() const {
  std::error_code error;
  // With the error_code overload, a folder that cannot be examined gives false instead of
  // throwing, so home is used.
  if (lastChosen_ && std::filesystem::is_directory(*lastChosen_, error)) {
    return QString::fromStdString(lastChosen_->string());
  }
  return QDir::homePath();
}

std::optional<std::filesystem::path> FolderDialogChooser::chooseFolder(const std::string& prompt) {
  const QString folder = ask_(QString::fromStdString(prompt), startingFolder());
  if (folder.isEmpty()) return std::nullopt;
  lastChosen_ = std::filesystem::path(folder.toStdString());
  return lastChosen_;
}

}  // namespace vorbel
