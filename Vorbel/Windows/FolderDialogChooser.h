#pragma once
// The review's folder chooser as the desktop's folder dialog: directories only, and a chosen
// link is taken as the link, so the review's own checks refuse it instead of the dialog
// following it. The dialog opens where the user last chose a folder, while that folder is still
// there, else in the user's home; never in the program's working folder.
#include <QString>

#include <filesystem>
#include <functional>
#include <optional>

#include "MonitorModel/Review/RunReview.h"

namespace vorbel {

class FolderDialogChooser final : public ReviewFolderChooser {
 public:
  // Shows the dialog with a title, opened in a folder; the chosen folder, empty when cancelled.
  using AskFolder = std::function<QString(const QString& prompt, const QString& startingFolder)>;

  // The desktop's own folder dialog.
  static QString askDesktop(const QString& prompt, const QString& startingFolder);

  explicit FolderDialogChooser(AskFolder ask = askDesktop) : ask_(std::move(ask)) {}

  std::optional<std::filesystem::path> chooseFolder(const std::string& prompt) override;

 private:
  QString startingFolder() const;

  AskFolder ask_;
  std::optional<std::filesystem::path> lastChosen_;
};

}  // namespace vorbel
