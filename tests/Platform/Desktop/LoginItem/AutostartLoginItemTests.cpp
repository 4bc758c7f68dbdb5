// The autostart entry: its Exec line, its status, and turning it on and off.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "Platform/Desktop/LoginItem/AutostartLoginItem.h"
#include "Platform/Desktop/Services/DesktopServices.h"
#include "Support/FixtureTree.h"
#include "Support/ScopedEnvironment.h"
#include "Support/WithoutPassingPermissions.h"

namespace vorbel {
namespace {

using testing::FixtureTree;

// An argument passes through two layers of escaping. Inside quotes a backslash goes before each
// quote, dollar, backtick and backslash; then the entry file's own string escaping doubles every
// backslash.
TEST(DesktopExecLineTest, ArgumentsAreQuotedAndEscapedAsDesktopEntriesRequire) {
  struct Case {
    std::vector<std::string> command;
    std::string expected;
  };
  // Traced through both layers, a"b becomes a\"b and then a\\"b in the file, and one backslash
  // becomes two and then four. A newline needs only the file's layer, so it stays a single \n. A
  // percent sign is doubled because it starts a field code, and an empty argument needs quotes or
  // it would vanish from the line.
  const Case cases[] = {
      {{"/usr/bin/vorbel"}, "/usr/bin/vorbel"},
      {{"/opt/My Apps/vorbel", "-mock"}, "\"/opt/My Apps/vorbel\" -mock"},
      {{"/opt/100%/vorbel"}, "/opt/100%%/vorbel"},
      {{"/opt/a\"b$c`d/vorbel"}, "\"/opt/a\\\\\"b\\\\$c\\\\`d/vorbel\""},
      {{"/opt/back\\slash/vorbel"}, "\"/opt/back\\\\\\\\slash/vorbel\""},
      {{"/usr/bin/vorbel", ""}, "/usr/bin/vorbel \"\""},
      {{"/usr/bin/vorbel", "two\nlines"}, "/usr/bin/vorbel \"two\\nlines\""},
      {{"/usr/bin/vorbel", "a;rm -rf ~"}, "/usr/bin/vorbel \"a;rm -rf ~\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(desktopExecLine(c.command), c.expected) << c.command.front();
    // Reading back undoes the same layers in reverse, so a change to the escaping on one side
    // alone fails here. Only the first argument is compared, as the reader returns just the
    // program.
    EXPECT_EQ(autostartEntryProgram("[Desktop Entry]\nExec=" + c.expected + "\n"), c.command.front())
        << "read back: " << c.expected;
  }
}

TEST(AutostartEntryTest, TheProgramIsTheFirstArgumentOfTheEntrysExecLine) {
  struct Case {
    const char* text;
    std::optional<std::string> program;
  };
  // The \s escape turns into a space before the line is split into arguments: inside quotes that
  // space belongs to the path, outside them it ends the program. An Exec key counts only within
  // the [Desktop Entry] group, and an empty one gives no program.
  const Case cases[] = {
      {"[Desktop Entry]\nExec=vorbel -mock\n", "vorbel"},
      {"[Desktop Entry]\nExec = \"/opt/My\\sApps/vorbel\" -mock\n", "/opt/My Apps/vorbel"},
      {"[Desktop Entry]\nExec=/opt/My\\sApps/vorbel\n", "/opt/My"},  // unquoted, a space splits
      {"[Desktop Entry]\nName=Vorbel\n", std::nullopt},
      {"[Desktop Entry]\nExec=\n", std::nullopt},
      {"[Other]\nExec=/usr/bin/other\n[Desktop Entry]\nName=Vorbel\n", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(autostartEntryProgram(c.text), c.program) << c.text;
}

TEST(AutostartEntryTest, AnEntryIsOnUnlessHiddenOrSwitchedOff) {
  struct Case {
    const char* text;
    bool enabled;
  };
  // The switches count only in the [Desktop Entry] group, so the same key under [Other] changes
  // nothing. Text without that group is not an entry at all and reads as off.
  const Case cases[] = {
      {"[Desktop Entry]\nType=Application\nExec=vorbel\n", true},
      {"[Desktop Entry]\nExec=vorbel\nHidden=true\n", false},
      {"[Desktop Entry]\nExec=vorbel\nX-GNOME-Autostart-enabled=false\n", false},
      {"[Desktop Entry]\nExec=vorbel\n[Other]\nX-GNOME-Autostart-enabled=false\n", true},
      {"Exec=vorbel\n", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(autostartEntryEnabled(c.text), c.enabled) << c.text;
}

class AutostartLoginItemTest : public ::testing::Test {
 protected:
  // Gives an empty string when the entry cannot be opened, so the searches in it fail instead of
  // crashing.
  std::string entry() const {
    std::ifstream file(item_.entryPath());
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

  // Must stay above item_, whose initializer takes its folder from this tree. The autostart folder
  // itself is not created, so tests start without it.
  FixtureTree config_;
  // The space in the path forces quotes in Exec, which shows how it differs from TryExec.
  AutostartLoginItem item_{config_.root() / "autostart", {"/opt/Vorbel Apps/vorbel", "-mock"}};
};

TEST_F(AutostartLoginItemTest, RegisteringWritesTheEntryAndUnregisteringRemovesIt) {
  EXPECT_EQ(item_.status(), LoginItemStatus::off) << "no folder yet";
  ASSERT_TRUE(item_.registerItem().has_value());
  EXPECT_EQ(item_.status(), LoginItemStatus::on);
  EXPECT_EQ(item_.entryPath().filename(), "com.kelmora.vorbel.desktop");
  EXPECT_NE(entry().find("\nExec=\"/opt/Vorbel Apps/vorbel\" -mock\n"), std::string::npos) << entry();
  // TryExec holds a plain path, not a command line, so the space stays unquoted here.
  EXPECT_NE(entry().find("\nTryExec=/opt/Vorbel Apps/vorbel\n"), std::string::npos)
      << "desktops skip the entry once the program is gone\n" << entry();
  struct stat info {};
  ASSERT_EQ(::stat(item_.entryPath().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);

  ASSERT_TRUE(item_.registerItem().has_value()) << "registering twice is fine";
  ASSERT_TRUE(item_.unregisterItem().has_value());
  EXPECT_EQ(item_.status(), LoginItemStatus::off);
  EXPECT_TRUE(item_.unregisterItem().has_value()) << "nothing left to remove is fine";
}

TEST_F(AutostartLoginItemTest, AnEntryTheUserSwitchedOffReadsOff) {
  config_.write("autostart/com.kelmora.vorbel.desktop", "[Desktop Entry]\nExec=vorbel\nHidden=true\n");
  EXPECT_EQ(item_.status(), LoginItemStatus::off);
  // Registering has to replace the existing text: if it kept the file because one was there,
  // Hidden=true would survive and the status would stay off.
  ASSERT_TRUE(item_.registerItem().has_value());
  EXPECT_EQ(item_.status(), LoginItemStatus::on);
}

TEST_F(AutostartLoginItemTest, AFolderThatCannotBeWrittenIsUnavailable) {
  config_.folder("autostart");
  ::chmod((config_.root() / "autostart").c_str(), 0555);
  // Mode 0555 lets the folder be listed and entered but nothing be created in it. Root is not
  // bound by these bits, so the checks mean something only for a process that is.
  testing::withoutPassingPermissions([&] {
    EXPECT_EQ(item_.status(), LoginItemStatus::unavailable);
    const auto result = item_.registerItem();
    // A failed assertion returns from the lambda only, so the folder still gets its write
    // permission back below.
    ASSERT_FALSE(result.has_value());
    EXPECT_NE(result.error().find("Could not write"), std::string::npos) << result.error();
  });
  ::chmod((config_.root() / "autostart").c_str(), 0755);
}

TEST_F(AutostartLoginItemTest, AFileWhereTheFolderShouldBeIsUnavailable) {
  config_.write("autostart", "not a folder");
  EXPECT_EQ(item_.status(), LoginItemStatus::unavailable);
  EXPECT_FALSE(item_.registerItem().has_value());
}

TEST_F(AutostartLoginItemTest, TheLoginItemsSettingsAreTheAutostartFolder) {
  FakeDesktopServices services;
  const std::filesystem::path folder = config_.root() / "autostart";
  AutostartLoginItem item(folder, {"/usr/bin/vorbel"}, &services);
  item.openLoginItems();
  EXPECT_EQ(services.opened, std::vector<std::string>{folder.string()});
  EXPECT_TRUE(services.shownTexts.empty());
  EXPECT_NO_FATAL_FAILURE(item_.openLoginItems()) << "without services nothing opens";

  // Where nothing can open it, the folder is shown to copy.
  services.opens = false;
  item.openLoginItems();
  config_.folder("autostart");
  item.openLoginItems();
  // The count covers both failed openings, as the list keeps growing in the same services object;
  // the first opening succeeded and added none. The folder was created between the two, hence the
  // different messages.
  ASSERT_EQ(services.shownTexts.size(), 2u);
  EXPECT_NE(services.shownTexts[0].message.find("does not exist yet"), std::string::npos);
  EXPECT_NE(services.shownTexts[1].message.find("No file manager could open"), std::string::npos);
  for (const auto& shown : services.shownTexts) EXPECT_EQ(shown.text, folder.string());
}

TEST_F(AutostartLoginItemTest, WithoutAFolderItIsUnavailable) {
  FakeDesktopServices services;
  services.opens = false;
  AutostartLoginItem item({}, {"/usr/bin/vorbel"}, &services);
  EXPECT_EQ(item.status(), LoginItemStatus::unavailable);
  item.openLoginItems();
  ASSERT_EQ(services.shownTexts.size(), 1u);
  // Even with no folder to name, the user gets some text to copy.
  EXPECT_FALSE(services.shownTexts[0].text.empty());
}

// An entry counts as on only when it starts this program: one left by another copy starts
// that copy, or nothing once the copy is gone.
class AutostartEntryOwnerTest : public ::testing::Test {
 protected:
  AutostartEntryOwnerTest() {
    // Both programs share a file name and contents, so neither can tell the copies apart; only the
    // location does.
    for (const char* name : {"bin/vorbel", "old-build/vorbel"}) {
      tree_.write(name, "#!/bin/sh\n");
      std::filesystem::permissions(tree_.root() / name, std::filesystem::perms::owner_exec,
                                   std::filesystem::perm_options::add);
    }
    std::filesystem::create_symlink(program_, tree_.root() / "bin" / "linked");
  }

  // The command is written as given, so callers pass it through desktopExecLine when it needs
  // escaping.
  LoginItemStatus statusWithEntry(const std::string& exec) {
    tree_.write("autostart/com.kelmora.vorbel.desktop", "[Desktop Entry]\nType=Application\nExec=" + exec + "\n");
    return item_.status();
  }

  // The members below build on each other in this order: the program's path needs the tree, and
  // the item needs the program's path.
  FixtureTree tree_;
  std::filesystem::path program_ = tree_.root() / "bin" / "vorbel";
  AutostartLoginItem item_{tree_.root() / "autostart", {program_.string()}};
  testing::ScopedEnvironment path_{"PATH", (tree_.root() / "bin").string() + ":/nowhere"};
};

TEST_F(AutostartEntryOwnerTest, OnlyAnEntryThatStartsThisProgramIsOn) {
  struct Case {
    std::string exec;
    LoginItemStatus status;
  };
  // The link counts as on because it leads to the same file. The old build exists and can run, yet
  // is another file, so it is off. With env the first argument is env itself, whatever it would go
  // on to start.
  const Case cases[] = {
      {desktopExecLine({program_.string(), "-mock"}), LoginItemStatus::on},
      {desktopExecLine({(tree_.root() / "bin" / "linked").string()}), LoginItemStatus::on},
      {"vorbel", LoginItemStatus::on},  // found on PATH
      {"/opt/old-place/vorbel", LoginItemStatus::off},
      {desktopExecLine({(tree_.root() / "old-build" / "vorbel").string()}), LoginItemStatus::off},
      {"linked-nowhere", LoginItemStatus::off},
      {"env /usr/bin/vorbel", LoginItemStatus::off},
  };
  for (const Case& c : cases) EXPECT_EQ(statusWithEntry(c.exec), c.status) << c.exec;
}

TEST_F(AutostartEntryOwnerTest, TurningItOnTakesOverAnEntryLeftByAnotherCopy) {
  // Makes sure the entry starts out as another copy's; otherwise the later status would not show
  // that registering changed it.
  ASSERT_EQ(statusWithEntry("/opt/old-place/vorbel"), LoginItemStatus::off);
  ASSERT_TRUE(item_.registerItem().has_value());
  EXPECT_EQ(item_.status(), LoginItemStatus::on);
}

}  // namespace
}  // namespace vorbel
