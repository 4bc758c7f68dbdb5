#pragma once
// The review's folder chooser as the desktop's folder dialog: directories only, and a chosen
// link is taken as the link, so the review's own checks refuse it instead of the dialog
// following it.
#include "MonitorModel/Review/RunReview.h"

namespace vorbel {

class FolderDialogChooser final : public ReviewFolderChooser {
 public:
  std::optional<std::filesystem::path> chooseFolder(const std::string& prompt) override;
};

}  // namespace vorbel
