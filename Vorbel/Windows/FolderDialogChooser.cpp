#include "Vorbel/Windows/FolderDialogChooser.h"

#include <QFileDialog>

namespace vorbel {

std::optional<std::filesystem::path> FolderDialogChooser::chooseFolder(const std::string& prompt) {
  const QString folder = QFileDialog::getExistingDirectory(
      nullptr, QString::fromStdString(prompt), QString(),
      QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
  if (folder.isEmpty()) return std::nullopt;
  return std::filesystem::path(folder.toStdString());
}

}  // namespace vorbel
