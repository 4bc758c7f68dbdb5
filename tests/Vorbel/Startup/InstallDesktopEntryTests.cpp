// Where `cmake --install` puts the widget host's login entry: desktops start only what lies in
// /etc/xdg/autostart or the user's own autostart folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "MachineSensors/Ollama/Linux/ProgramRun.h"
#include "tests/Support/FixtureTree.h"

namespace vorbel {
namespace {

namespace fs = std::filesystem;

struct Case {
  std::string name;
  std::string prefix;       // under the fixture's root, or absolute
  std::string destdir;      // staged install when not empty
  std::string configHome;   // XDG_CONFIG_HOME under the fixture's root when not empty
  std::string entryFolder;  // where the entry must land, under the fixture's root
};

class InstallDesktopEntryTest : public ::testing::Test {
 protected:
  // Runs the install script for the login entry as `cmake --install` does.
  bool install(const Case& c) {
    const fs::path home = tree_.root() / "home";
    std::vector<std::string> environment{"HOME=" + home.string(), "PATH=/usr/bin:/bin"};
    if (!c.destdir.empty()) environment.push_back("DESTDIR=" + (tree_.root() / c.destdir).string());
    if (!c.configHome.empty()) {
      environment.push_back("XDG_CONFIG_HOME=" + (tree_.root() / c.configHome).string());
    }
    const std::string prefix = c.prefix.front() == '/' ? c.prefix : (tree_.root() / c.prefix).string();
    ProgramRun run;
    run.path = VORBEL_CMAKE;
    run.arguments = {"-DCMAKE_INSTALL_PREFIX=" + prefix,
                     "-DVORBEL_DESKTOP_TEMPLATE=" + template_.string(),
                     "-DVORBEL_DESKTOP_NAME=entry.desktop",
                     "-DVORBEL_PROGRAM_NAME=vorbel-widget-host",
                     "-DVORBEL_BINDIR=bin",
                     "-DVORBEL_SYSCONFDIR=etc",
                     "-DVORBEL_AUTOSTART=TRUE",
                     "-P",
                     VORBEL_INSTALL_ENTRY_SCRIPT};
    run.environment = environment;
    run.timeLimit = std::chrono::seconds(30);
    const auto result = runProgram(run);
    return result && result->succeeded();
  }

  testing::FixtureTree tree_;
  fs::path template_ = tree_.write("entry.desktop.in", "[Desktop Entry]\nExec=@program@\n").root() /
                       "entry.desktop.in";
};

TEST_F(InstallDesktopEntryTest, LoginEntryLandsWhereTheDesktopLooks) {
  const std::vector<Case> cases{
      {"a user's ~/.local", "home/.local", "", "", "home/.config/autostart"},
      {"a user's ~/.local and XDG_CONFIG_HOME", "home/.local", "", "xdg", "xdg/autostart"},
      {"another prefix keeps its own etc", "opt/vorbel", "", "", "opt/vorbel/etc/xdg/autostart"},
      // A staged install is copied elsewhere afterwards: never into the user's own folder.
      {"a staged ~/.local", "home/.local", "stage", "",
       "stage" + (tree_.root() / "home/.local/etc/xdg/autostart").string()},
      {"the package's /usr", "/usr", "stage", "", "stage/etc/xdg/autostart"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(install(c)) << c.name;
    const fs::path entry = tree_.root() / c.entryFolder / "entry.desktop";
    EXPECT_TRUE(fs::exists(entry)) << c.name << ": " << entry;
    fs::remove_all(tree_.root() / "home");
    fs::remove_all(tree_.root() / "xdg");
    fs::remove_all(tree_.root() / "opt");
    fs::remove_all(tree_.root() / "stage");
  }
}

}  // namespace
}  // namespace vorbel
