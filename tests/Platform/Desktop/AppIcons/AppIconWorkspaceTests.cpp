// App icons from desktop entries in a fixture tree: by app id, and by a process's unit.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include "Platform/Desktop/AppIcons/AppIconWorkspace.h"
#include "Support/FixtureTree.h"

namespace vorbel {
namespace {

using testing::FixtureTree;

// Two entry folders, where Editor stands in both with different content, and a small proc tree
// with one process in an app's unit and one in a plain session.
class AppIconsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Half the size asked of icons_, so a width of 32 shows that the icon was scaled; a single
    // colour keeps its middle pixel the same after scaling.
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(QColor(200, 30, 40));
    const std::filesystem::path png = tree_.root() / "icons" / "editor.png";
    tree_.folder("icons");
    ASSERT_TRUE(picture.save(QString::fromStdString(png.string())));
    tree_.write({
        {"user/org.example.Editor.desktop",
         "[Desktop Entry]\nName=Editor\nExec=editor %F\nIcon=" + png.string() + "\n"},
        {"system/org.example.Editor.desktop", "[Desktop Entry]\nName=Older Editor\nIcon=none-such\n"},
        {"system/org.example.Plain.desktop", "[Desktop Entry]\nName=Plain\nExec=plain\n"},
        {"system/org.example.Gone.desktop", "[Desktop Entry]\nName=Gone\nHidden=true\n"},
        {"proc/100/cgroup", "0::/user.slice/user-1000.slice/user@1000.service/app.slice/"
                            "app-gnome-org.example.Editor-4242.scope\n"},
        {"proc/200/cgroup", "0::/user.slice/user-1000.slice/session-2.scope\n"},
    });
  }

  // Must stay above icons_, whose initialiser uses the tree's root: members are built in the order
  // they are declared.
  FixtureTree tree_;
  // Built before SetUp writes the files, so the lookups have to find entries that appeared later.
  // The folders go from the most specific to the most general.
  DesktopAppIcons icons_{{tree_.root() / "user", tree_.root() / "system"}, tree_.root(), 32};
};

TEST_F(AppIconsTest, AnInstalledAppIsFoundByItsEntryAndTheMostSpecificFolderWins) {
  const auto editor = icons_.installedApp("org.example.Editor");
  ASSERT_TRUE(editor.has_value());
  EXPECT_EQ(*editor, tree_.root() / "user" / "org.example.Editor.desktop");
  const QImage icon = icons_.iconForApp(*editor);
  ASSERT_FALSE(icon.isNull());
  EXPECT_EQ(icon.width(), 32);
  EXPECT_EQ(icon.pixelColor(16, 16), QColor(200, 30, 40));
}

TEST_F(AppIconsTest, MissingHiddenOrIconlessAppsGiveNothing) {
  EXPECT_EQ(icons_.installedApp("org.example.Missing"), std::nullopt);
  EXPECT_EQ(icons_.installedApp("org.example.Gone"), std::nullopt);
  // Put behind the system folder, this id would lead to the user's Editor entry, which does exist,
  // so only a check of the id itself can turn it down.
  EXPECT_EQ(icons_.installedApp("../user/org.example.Editor"), std::nullopt) << "ids are never paths";
  // Being installed and having an icon are separate answers: this entry is found, but it has no
  // Icon line.
  const auto plain = icons_.installedApp("org.example.Plain");
  ASSERT_TRUE(plain.has_value());
  EXPECT_TRUE(icons_.iconForApp(*plain).isNull());
}

TEST_F(AppIconsTest, ARunningProcessIsKnownByTheAppItsUnitNames) {
  // The unit app-gnome-org.example.Editor-4242.scope carries the app id between the launcher's
  // prefix and the trailing number.
  EXPECT_EQ(icons_.iconForProcess(100).pixelColor(16, 16), QColor(200, 30, 40));
  EXPECT_TRUE(icons_.iconForProcess(200).isNull()) << "a session process belongs to no app";
  EXPECT_TRUE(icons_.iconForProcess(300).isNull()) << "an ended process";
  EXPECT_TRUE(icons_.iconForProcess(-1).isNull());
}

}  // namespace
}  // namespace vorbel
