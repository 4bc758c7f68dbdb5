// Starting the Ollama application: which program runs with which arguments, and how its
// outcome reads.
#include "MachineSensors/Ollama/Linux/OllamaAppLauncher.h"

#include <gtest/gtest.h>

#include <fstream>

#include "../../Platform/Base/TempFolder.h"

namespace vorbel {
namespace {

// The defaulted equality lets a whole list of calls be compared at once, so a wrong argument, a
// missing call or a swapped order each fail the test.
struct Call {
  std::string path;
  std::vector<std::string> arguments;
  bool operator==(const Call&) const = default;
};

ProgramResult exitedWith(int status) { return {.exited = true, .status = status}; }

TEST(OllamaAppLauncher, StartsTheDesktopEntryElseTheUserUnit) {
  testing::TempFolder folder;
  const std::string entry = (folder.path() / "com.electron.ollama.desktop").string();
  struct Case {
    bool hasEntry;
    // An empty optional stands for a run that gave no result at all, as opposed to a program that
    // ran and exited with a nonzero status.
    std::vector<std::optional<ProgramResult>> answers;  // in the order of the calls
    OllamaLaunchResult result;
    std::vector<Call> calls;
  };
  const Call gio{"/usr/bin/gio", {"launch", entry}};
  const Call cat{"/usr/bin/systemctl", {"--user", "cat", "ollama.service"}};
  const Call start{"/usr/bin/systemctl", {"--user", "start", "--no-block", "ollama.service"}};
  // With an entry present only gio runs, and its failure is final: the user unit is not tried
  // next. Without one, "cat" decides whether the unit exists, so status 1 there gives notInstalled
  // and "start" is never run.
  const std::vector<Case> cases{
      {true, {exitedWith(0)}, OllamaLaunchResult::started, {gio}},
      {true, {exitedWith(1)}, OllamaLaunchResult::failedToStart, {gio}},
      {true, {std::nullopt}, OllamaLaunchResult::failedToStart, {gio}},
      {false, {exitedWith(0), exitedWith(0)}, OllamaLaunchResult::started, {cat, start}},
      {false, {exitedWith(0), exitedWith(1)}, OllamaLaunchResult::failedToStart, {cat, start}},
      {false, {exitedWith(1)}, OllamaLaunchResult::notInstalled, {cat}},
      {false, {std::nullopt}, OllamaLaunchResult::notInstalled, {cat}},
  };
  for (const Case& c : cases) {
    // The cases share one folder, so the entry left by the case before must go first. Removing a
    // file that is not there is no error.
    std::filesystem::remove(entry);
    if (c.hasEntry) std::ofstream(entry) << "[Desktop Entry]\n";
    std::vector<Call> calls;
    OllamaAppLauncher launcher;
    // The first folder does not exist, so the search has to go on to the second.
    launcher.applicationFolders = {folder.path() / "missing", folder.path()};
    launcher.run = [&](const ProgramRun& run) {
      calls.push_back({run.path, run.arguments});
      // The call is already recorded, so the first call reads answer 0. A call beyond the listed
      // answers makes at() throw.
      return c.answers.at(calls.size() - 1);
    };
    EXPECT_EQ(launcher.open("com.electron.ollama"), c.result);
    EXPECT_EQ(calls, c.calls);
  }
}

TEST(OllamaAppLauncher, AnIdentifierNeverNamesAnotherFolder) {
  testing::TempFolder folder;
  std::filesystem::create_directory(folder.path() / "apps");
  std::ofstream(folder.path() / "evil.desktop") << "[Desktop Entry]\n";
  OllamaAppLauncher launcher;
  launcher.applicationFolders = {folder.path() / "apps"};
  // The file evil.desktop does exist one level above "apps", so simply joining folder and
  // identifier would find it.
  EXPECT_EQ(launcher.desktopEntry("../evil"), std::nullopt);
  std::ofstream(folder.path() / "apps" / "ollama.desktop") << "[Desktop Entry]\n";
  // With the same unusable identifier, the search still falls back to ollama.desktop inside the
  // folder.
  EXPECT_EQ(launcher.desktopEntry("../evil"), folder.path() / "apps" / "ollama.desktop");
}

}  // namespace
}  // namespace vorbel
