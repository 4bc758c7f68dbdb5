// The autostart entry: its Exec line, its status, and turning it on and off.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "Platform/Desktop/LoginItem/AutostartLoginItem.h"
#include "Platform/Desktop/Services/DesktopServices.h"
#include "Support/FixtureTree.h"

namespace vorbel {
namespace {

using testing::FixtureTree;

TEST(DesktopExecLineTest, ArgumentsAreQuotedAndEscapedAsDesktopEntriesRequire) {
  struct Case {
    std::vector<std::string> command;
    std::string expected;
  };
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
  for (const Case& c : cases) EXPECT_EQ(desktopExecLine(c.command), c.expected) << c.command.front();
}

TEST(AutostartEntryTest, AnEntryIsOnUnlessHiddenOrSwitchedOff) {
  struct Case {
    const char* text;
    bool enabled;
  };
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
  std::string entry() const {
    std::ifstream file(item_.entryPath());
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

  FixtureTree config_;
  AutostartLoginItem item_{config_.root() / "autostart", {"/opt/Vorbel Apps/vorbel", "-mock"}};
};

TEST_F(AutostartLoginItemTest, RegisteringWritesTheEntryAndUnregisteringRemovesIt) {
  EXPECT_EQ(item_.status(), LoginItemStatus::off) << "no folder yet";
  ASSERT_TRUE(item_.registerItem().has_value());
  EXPECT_EQ(item_.status(), LoginItemStatus::on);
  EXPECT_EQ(item_.entryPath().filename(), "com.kelmora.vorbel.desktop");
  EXPECT_NE(entry().find("\nExec=\"/opt/Vorbel Apps/vorbel\" -mock\n"), std::string::npos) << entry();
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
  ASSERT_TRUE(item_.registerItem().has_value());
  EXPECT_EQ(item_.status(), LoginItemStatus::on);
}

TEST_F(AutostartLoginItemTest, AFolderThatCannotBeWrittenIsUnavailable) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes every folder";
  config_.folder("autostart");
  ::chmod((config_.root() / "autostart").c_str(), 0555);
  EXPECT_EQ(item_.status(), LoginItemStatus::unavailable);
  const auto result = item_.registerItem();
  ASSERT_FALSE(result.has_value());
  EXPECT_NE(result.error().find("Could not write"), std::string::npos) << result.error();
  ::chmod((config_.root() / "autostart").c_str(), 0755);
}

TEST_F(AutostartLoginItemTest, AFileWhereTheFolderShouldBeIsUnavailable) {
  config_.write("autostart", "not a folder");
  EXPECT_EQ(item_.status(), LoginItemStatus::unavailable);
  EXPECT_FALSE(item_.registerItem().has_value());
}

TEST_F(AutostartLoginItemTest, TheLoginItemsSettingsAreTheAutostartFolder) {
  FakeDesktopServices services;
  AutostartLoginItem item(config_.root() / "autostart", {"/usr/bin/vorbel"}, &services);
  item.openLoginItems();
  EXPECT_EQ(services.opened, std::vector<std::string>{(config_.root() / "autostart").string()});
  EXPECT_NO_FATAL_FAILURE(item_.openLoginItems()) << "without services nothing opens";
}

}  // namespace
}  // namespace vorbel
