#include "Vorbel/Windows/FolderDialogChooser.h"

#include <gtest/gtest.h>

#include <QDir>

#include "Support/FixtureTree.h"

namespace vorbel {
namespace {

using testing::FixtureTree;

// The review's dialog opens at home first, then where a folder was last chosen while it is there.
TEST(FolderDialogChooserTests, OpensAtHomeThenInTheFolderChosenLast) {
  FixtureTree files;
  files.folder("recordings");
  const QString recordings = QString::fromStdString((files.root() / "recordings").string());
  std::vector<std::string> startedIn;  // plain text, so a failure prints it
  QString answer;
  FolderDialogChooser chooser([&](const QString& prompt, const QString& start) {
    EXPECT_EQ(prompt, "Review folder");
    startedIn.push_back(start.toStdString());
    return answer;
  });

  answer = recordings;
  EXPECT_EQ(chooser.chooseFolder("Review folder"), std::filesystem::path(recordings.toStdString()));
  answer.clear();  // cancelled: the folder chosen before is kept
  EXPECT_EQ(chooser.chooseFolder("Review folder"), std::nullopt);
  EXPECT_EQ(chooser.chooseFolder("Review folder"), std::nullopt);
  std::filesystem::remove(files.root() / "recordings");
  EXPECT_EQ(chooser.chooseFolder("Review folder"), std::nullopt);

  const std::string home = QDir::homePath().toStdString();
  const std::vector<std::string> expected{home, recordings.toStdString(), recordings.toStdString(), home};
  EXPECT_EQ(startedIn, expected);
}

}  // namespace
}  // namespace vorbel
