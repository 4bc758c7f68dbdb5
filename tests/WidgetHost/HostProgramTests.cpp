// The real vorbel-widget-host program from the command line, offscreen, with a home of its own:
// drawing widgets to PNG, listing and placing them, and refusing bad requests.
#include <gtest/gtest.h>

#include <QImage>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include "Platform/Base/BuildInfo.h"
#include "Platform/Base/TempFolder.h"
#include "Platform/Base/FileLock.h"
#include "Support/ChildProcess.h"
#include "Support/ScopedEnvironment.h"
#include "VorbelWidgets/Configuration/PlacedWidgets.h"
#include "WidgetHost/HostPaths.h"

namespace vorbel {
namespace {

using testing::TempFolder;

using testing::ChildProcess;

// Starts the built host as a child process and judges it by its exit status and by what it prints.
// Commands that end by themselves go through run(), which leaves their text in `output`; a host
// that stays up goes through showUntil(), which reads its text from a pipe as it comes. Both give
// the child a home inside the test's temporary folder, so what one run saves is found by the next
// run of the same test and can be read by the test itself.
class HostProgramTest : public ::testing::Test {
 protected:
  // The exit status, the output in `output`. Offscreen, or with only the `display` variables
  // given.
  int run(std::vector<std::string> arguments, std::optional<std::vector<std::string>> display = std::nullopt) {
    arguments.insert(arguments.begin(), VORBEL_WIDGET_HOST);
    // The caller's own home, XDG folders and display are taken out first, so that the result does
    // not depend on the session the tests run in.
    std::vector<std::string> environment =
        testing::environmentWithout({"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"});
    environment.push_back("HOME=" + (folder.path() / "home").string());
    // No `display` at all means offscreen, while an empty list means a host without any display
    // variable. The two are different cases in the tables below.
    for (const std::string& variable : display.value_or(std::vector<std::string>{"QT_QPA_PLATFORM=offscreen"})) {
      environment.push_back(variable);
    }
    const std::filesystem::path log = folder.path() / "output.log";
    // Removed first, so that `output` can hold only what this run prints.
    std::filesystem::remove(log);
    ChildProcess program(arguments, environment, log.string());
    const std::optional<int> status = program.wait(60'000);
    output = testing::readAll(log);
    // A program that gives no status within the 60 seconds counts as -1, which no table lists as
    // an expected status.
    return status.value_or(-1);
  }

  // Starts the host showing its widgets (offscreen, with `environment` added) and reads what it
  // says until it says one of `ends` or ends itself; then it is ended.
  std::string showUntil(const std::vector<std::string>& environment, std::initializer_list<std::string_view> ends) {
    // The session bus address is dropped here as well, unlike in run().
    std::vector<std::string> all = testing::environmentWithout(
        {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"});
    all.insert(all.end(), {"HOME=" + (folder.path() / "home").string(), "QT_QPA_PLATFORM=offscreen"});
    all.insert(all.end(), environment.begin(), environment.end());
    const std::filesystem::path pipe = folder.path() / "output.fifo";
    std::filesystem::remove(pipe);
    // The text returned here matches none of the awaited phrases, so a caller looking for one
    // fails.
    if (::mkfifo(pipe.c_str(), 0600) != 0) return "no pipe";
    // Open before the host opens it for writing, which waits for a reader.
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    testing::ChildProcess host({VORBEL_WIDGET_HOST}, all, pipe.string());
    std::string said;
    const auto ended = [&] {
      return std::any_of(ends.begin(), ends.end(), [&](std::string_view end) { return said.find(end) != std::string::npos; });
    };
    pollfd ready{reader, POLLIN, 0};
    // The text is looked at before each wait, so reading stops as soon as a phrase is complete,
    // even when it came in two pieces. The 60 seconds apply to each wait, not to the whole run,
    // and a timeout or a poll error returns what was read so far.
    while (!ended() && ::poll(&ready, 1, 60'000) == 1) {
      char buffer[512];
      const ssize_t n = ::read(reader, buffer, sizeof buffer);
      // The pipe does not block, so a read may find nothing yet; that is no end of output.
      if (n < 0 && errno == EAGAIN) continue;
      // A read of 0 bytes means that no writer holds the pipe any more, as when the host ended.
      // poll reports that hang-up although only POLLIN was asked for.
      if (n <= 0) break;
      said.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(reader);
    return said;
  }

  TempFolder folder;
  std::string output;
};

TEST_F(HostProgramTest, DrawsAnyWidgetToPng) {
  struct Case {
    std::vector<std::string> arguments;
    QSize size;
  };
  // Without --scale there are two pixels to a point: the small widget of 170 by 170 points gives
  // 340 by 340, the medium one of 364 by 170 gives 728 by 340. With --scale 1 the large one comes
  // out at its 364 by 382 points.
  const std::vector<Case> cases{
      {{"--render", "stat", "--set", "stat=gpuTemp"}, QSize(340, 340)},
      {{"--render", "machine", "--family", "systemLarge", "--scale", "1"}, QSize(364, 382)},
      {{"--render", "heat", "--family", "systemMedium", "--call", "placeholder"}, QSize(728, 340)},
  };
  for (const Case& c : cases) {
    const std::filesystem::path png = folder.path() / "widget.png";
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"--output", png.string()});
    ASSERT_EQ(run(arguments), 0) << output;
    const QImage picture(QString::fromStdString(png.string()));
    ASSERT_FALSE(picture.isNull()) << c.arguments[1];
    EXPECT_EQ(picture.size(), c.size) << c.arguments[1];
    // All cases write to the same name, so a picture left behind could stand in for one that the
    // next case failed to draw.
    std::filesystem::remove(png);
  }
}

TEST_F(HostProgramTest, RefusesBadRequestsWithoutWritingAnything) {
  const std::filesystem::path png = folder.path() / "widget.png";
  // Most rows name a proper output file, so the check for a missing picture means something for
  // them. The value nan is worth its own row because common number parsers accept it.
  const std::vector<std::vector<std::string>> cases{
      {"--render", "clock", "--output", png.string()},
      {"--render", "cores", "--family", "systemSmall", "--output", png.string()},
      {"--render", "stat"},
      {"--render", "stat", "--set", "stat=fans", "--output", png.string()},
      {"--render", "rings", "--set", "machine=brambel", "--output", png.string()},
      {"--render", "stat", "--scale", "nan", "--output", png.string()},
      {"--family", "systemHuge"},
      {"--bogus"},
  };
  for (const auto& arguments : cases) {
    EXPECT_NE(run(arguments), 0) << arguments[0] << " " << arguments[1];
    EXPECT_FALSE(std::filesystem::exists(png));
  }
}

TEST_F(HostProgramTest, ListsThePluginsWidgetsAndPlacesOne) {
  ASSERT_EQ(run({"--list"}), 0) << output;
  EXPECT_NE(output.find("stat\tPick a stat\tStatProvider"), std::string::npos) << output;
  EXPECT_NE(output.find("machine (Machine, default brambel): brambel = \"This computer\""), std::string::npos) << output;

  ASSERT_EQ(run({"--add", "stat", "--set", "stat=power"}), 0) << output;
  // With XDG_CONFIG_HOME taken out of the child's environment, the file lands under .config in the
  // test's home.
  const auto placed = PlacedWidgetsFile(folder.path() / "home" / ".config" / "vorbel-widget-host" / "placed-widgets.json").read();
  ASSERT_TRUE(placed) << placed.error();
  ASSERT_EQ(placed->widgets.size(), 1u);
  // Only the stat was given on the command line; the machine's default is filled in before saving,
  // so the stored configuration is complete.
  EXPECT_EQ(placed->widgets[0].configuration, (WidgetConfiguration{{"machine", "brambel"}, {"stat", "power"}}));
  EXPECT_EQ(statPicks(*placed), (std::unordered_set<WidgetStatPick>{{MachineID::thisMac(), WidgetStat::power}}));
}

TEST_F(HostProgramTest, AnswersWithoutADisplayAndTakesItsOwnPluginOption) {
  const std::filesystem::path png = folder.path() / "widget.png";
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> display;
    int status;
    std::string says;
  };
  // An empty second column runs the host without any display variable, and DISPLAY=:4097 names an
  // X server that is expected not to be there. Status 1 stands for a request that could not be
  // carried out, 2 for a command line that was not understood.
  const std::vector<Case> cases{
      {{"--help"}, {}, 0, "usage: vorbel-widget-host"},
      {{"--version"}, {}, 0, std::string("vorbel-widget-host ") + build_info::version + "\n"},
      {{"--version"}, {"DISPLAY=:4097"}, 0, std::string("vorbel-widget-host ") + build_info::version + "\n"},
      {{"--list"}, {}, 0, "stat\tPick a stat"},
      {{"--list"}, {"DISPLAY=:4097"}, 0, "stat\tPick a stat"},
      {{"--render", "stat", "--output", png.string()}, {}, 0, ""},
      {{"--plugin", VORBEL_WIDGETS_PLUGIN, "--list"}, {}, 0, "stat\tPick a stat"},
      {{"--plugin", "/nonexistent/Widgets.so", "--list"}, {}, 1, "/nonexistent/Widgets.so"},
      {{"--plugin"}, {}, 2, "unknown or incomplete argument --plugin"},
      {{}, {}, 1, "no display to show the widgets on"},
      {{}, {"DISPLAY=:4097"}, 1, "no display to show the widgets on"},
      {{}, {"WAYLAND_DISPLAY=vorbel-test-no-compositor"}, 1, "Qt cannot show windows on Wayland here"},
  };
  for (const Case& c : cases) {
    const std::string named = c.arguments.empty() ? "(show)" : c.arguments.front() + (c.display.empty() ? "" : " " + c.display.front());
    EXPECT_EQ(run(c.arguments, c.display), c.status) << named << "\n" << output;
    EXPECT_NE(output.find(c.says), std::string::npos) << named << "\n" << output;
  }
  // The picture comes from the --render row, which had no display variable, so drawing has to work
  // without one.
  EXPECT_FALSE(QImage(QString::fromStdString(png.string())).isNull()) << "--render drew nothing";
}

// Started at login, the host ends at once for a user who never placed a widget, and goes on to
// show the widgets otherwise (here it finds no display to show them on).
TEST_F(HostProgramTest, AtLoginItEndsQuietlyUnlessWidgetsArePlaced) {
  const std::filesystem::path placedFile = folder.path() / "home" / ".config" / "vorbel-widget-host" / "placed-widgets.json";
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::vector<std::string> arguments;
    std::optional<std::vector<std::string>> display;
    int status;
    std::string says;
  };
  // The rows share one home and run in order, each starting from what the rows before left there.
  // The two with nothing placed must therefore stay ahead of those that put something at the
  // file's path.
  const std::vector<Case> cases{
      {"nothing placed", [] {}, {"--login"}, std::nullopt, 0, ""},
      {"nothing placed, no display", [] {}, {"--login"}, std::vector<std::string>{}, 0, ""},
      {"an unreadable file", [&] { std::filesystem::create_directories(placedFile); }, {"--login"},
       std::vector<std::string>{}, 1, "no display to show the widgets on"},
      {"a widget placed", [&] {
         // The row before left an empty folder under the file's name. remove() deletes an empty
         // folder too, which clears the way for --add.
         std::filesystem::remove(placedFile);
         // A failed ASSERT leaves only this lambda; the loop still goes on to run the row's
         // command.
         ASSERT_EQ(run({"--add", "stat"}), 0) << output;
       },
       {"--login"}, std::vector<std::string>{}, 1, "no display to show the widgets on"},
      {"with another command", [] {}, {"--login", "--list"}, std::nullopt, 2, "--login only goes with showing the widgets"},
  };
  for (const Case& c : cases) {
    c.arrange();
    EXPECT_EQ(run(c.arguments, c.display), c.status) << c.name << "\n" << output;
    // A row without text demands complete silence, which a search for a phrase could not show.
    if (c.says.empty()) {
      EXPECT_EQ(output, "") << c.name;
    } else {
      EXPECT_NE(output.find(c.says), std::string::npos) << c.name << "\n" << output;
    }
  }
}

// One host runs per user, found by its lock in a folder no other user can enter. Without a
// runtime folder that lies in the temporary folder, where another user can leave anything under
// any name: the lock name the host once used there, held, does not keep it from starting.
TEST_F(HostProgramTest, OnlyAHostOfThisUserKeepsAnotherFromStarting) {
  const std::filesystem::path temporary = folder.path() / "tmp";
  std::filesystem::create_directory(temporary);
  // The variables are changed in the test's own process too, because HostPaths::instanceLock() is
  // called here below and must arrive at the same path as the child.
  const testing::ScopedEnvironment runtime("XDG_RUNTIME_DIR", std::nullopt);
  const testing::ScopedEnvironment temporaryFolder("TMPDIR", temporary.string());
  const std::vector<std::string> environment{"TMPDIR=" + temporary.string()};
  // Waiting for either phrase lets a wrong answer end the reading at once instead of running into
  // the timeout.
  constexpr std::string_view started = "no widget is placed", refused = "already running in this session";

  std::error_code error;
  const FileLock othersLock = FileLock::tryAcquire(temporary / ("vorbel-widget-host-" + std::to_string(::getuid()) + ".lock"), error);
  ASSERT_TRUE(othersLock.held()) << error.message();
  const std::string said = showUntil(environment, {started, refused});
  EXPECT_NE(said.find(started), std::string::npos) << said;

  const auto lockFile = HostPaths::instanceLock();
  ASSERT_TRUE(lockFile);
  struct stat info {};
  ASSERT_EQ(::stat(lockFile->parent_path().c_str(), &info), 0);
  // The mask leaves only the permission bits. Mode 0700 is what keeps other users from reaching
  // the lock inside.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  // The test now plays the running host by holding the real lock. It can take it only because the
  // first host has ended by the time showUntil() returns.
  const FileLock runningHost = FileLock::tryAcquire(*lockFile, error, 0600);
  ASSERT_TRUE(runningHost.held()) << error.message();
  EXPECT_NE(showUntil(environment, {started, refused}).find(refused), std::string::npos);
}

}  // namespace
}  // namespace vorbel
