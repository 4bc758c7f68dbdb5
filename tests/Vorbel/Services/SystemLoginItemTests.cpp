/*
 * Turns opening at login on for a program in a home folder's .local/bin and reads the autostart
 * entry back from disk, then checks that a program in a build folder does not count as installed.
 * Each test works in a temporary home.
 */
#include <gtest/gtest.h>

#include "Platform/Base/TempFolder.h"
#include "Vorbel/Services/SystemLoginItem.h"

namespace vorbel {
namespace {

using testing::TempFolder;

TEST(SystemLoginItemTest, TurningItOnWritesTheAutostartEntryOfTheInstalledProgram) {
  TempFolder home;
  const std::filesystem::path program = home.path() / ".local" / "bin" / "vorbel";
  // Needed first, as a file stream does not create missing folders.
  std::filesystem::create_directories(program.parent_path());
  std::ofstream(program) << "";
  FakeDesktopServices desktop;
  auto item = makeLoginItem(program, home.path(), home.path() / ".config" / "autostart", desktop);
  EXPECT_TRUE(item->isInstalledCopy());
  EXPECT_EQ(item->status(), LoginItemStatus::off);
  item->setOn(true);
  EXPECT_EQ(item->status(), LoginItemStatus::on);
  // A missing file reads as an empty string, so the search below fails plainly.
  const std::string entry = [&] {
    std::ifstream file(home.path() / ".config" / "autostart" / "com.kelmora.vorbel.desktop");
    return std::string(std::istreambuf_iterator<char>(file), {});
  }();
  EXPECT_NE(entry.find(program.string()), std::string::npos);
  item->openLoginItems();
  EXPECT_EQ(desktop.opened, (std::vector<std::string>{(home.path() / ".config" / "autostart").string()}));
}

TEST(SystemLoginItemTest, AProgramInABuildFolderIsNotTheInstalledCopy) {
  TempFolder home;
  FakeDesktopServices desktop;
  EXPECT_FALSE(makeLoginItem(home.path() / "src" / "build" / "vorbel", home.path(), home.path() / "autostart", desktop)
                   ->isInstalledCopy());
  EXPECT_FALSE(runningProgram().empty());
}

}  // namespace
}  // namespace vorbel
