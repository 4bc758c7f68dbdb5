// The user's home and XDG base folders: absolute or absent, never relative to the folder the
// program was started from.
#include "Platform/Base/UserFolders.h"

#include "Platform/Base/DefaultsStore.h"
#include "Support/ScopedEnvironment.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

namespace vorbel {
namespace {

using testing::ScopedEnvironment;
namespace fs = std::filesystem;

// The home the password database gives, when it is an absolute path.
std::optional<fs::path> accountHome() {
  // The entry lies in storage owned by the C library that later calls may overwrite, so the folder
  // is copied into a path before returning.
  const passwd* entry = ::getpwuid(::getuid());
  // The lookup gives null when the user has no entry; that and a folder that is not absolute both
  // count as having no home.
  if (!entry || !entry->pw_dir || entry->pw_dir[0] != '/') return std::nullopt;
  return fs::path(entry->pw_dir);
}

TEST(UserFolders, AHomeThatIsNotAnAbsolutePathFallsBackToTheAccountsHome) {
  // Here nullopt stands for the variable being unset, which is a different case from being set but
  // empty. The "~" is not expanded, so it counts as relative.
  const std::optional<std::string> homes[] = {std::nullopt, "", "relative/home", "~"};
  for (const auto& home : homes) {
    // Lives for one iteration, so each value is in force only for its own check.
    const ScopedEnvironment setHome("HOME", home);
    EXPECT_EQ(userHomeFolder(), accountHome()) << home.value_or("(unset)");
  }
  const ScopedEnvironment setHome("HOME", "/home/someone");
  EXPECT_EQ(userHomeFolder(), fs::path("/home/someone"));
}

TEST(UserFolders, AnXdgFolderIsItsAbsoluteValueElseInsideTheHome) {
  // Fixes the home so that the fallback has a known result on every machine: the home plus the
  // ".config" passed to xdgBaseFolder.
  const ScopedEnvironment home("HOME", "/home/someone");
  const struct {
    std::optional<std::string> value;
    fs::path expected;
  } cases[] = {
      {"/custom/config", "/custom/config"},
      {"relative/ignored", "/home/someone/.config"},
      {"", "/home/someone/.config"},
      {std::nullopt, "/home/someone/.config"},
  };
  for (const auto& c : cases) {
    const ScopedEnvironment config("XDG_CONFIG_HOME", c.value);
    EXPECT_EQ(xdgBaseFolder("XDG_CONFIG_HOME", ".config"), c.expected) << c.value.value_or("(unset)");
  }
}

TEST(UserFolders, WithoutHomeTheSettingsFolderIsNeverRelative) {
  const ScopedEnvironment home("HOME", std::nullopt);
  const ScopedEnvironment config("XDG_CONFIG_HOME", std::nullopt);
  const auto folder = DefaultsStore::standardFolder();
  // The result depends on the machine: an account with a usable home gives a folder below it, and
  // otherwise there must be no folder at all, not a relative one.
  if (const auto account = accountHome()) {
    EXPECT_EQ(folder, *account / ".config" / "vorbel");
  } else {
    EXPECT_EQ(folder, std::nullopt);
  }
}

}  // namespace
}  // namespace vorbel
