// The tray item on a real X server: a copy of this program runs on Xvfb with a private session
// bus, where a fake StatusNotifierWatcher sees the item register, change its picture and
// take a click. Every wait is bounded.
#include <gtest/gtest.h>

#include <QImage>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Desktop/QtTestSupport.h"
#include "Platform/Desktop/StatusItem/StatusItem.h"
#include "Support/BusPeer.h"
#include "Support/PrivateBus.h"

extern char** environ;

namespace vorbel {
namespace {

using testing::BusPeer;
using testing::FixtureTree;
using testing::PrivateBus;
using testing::runEventsUntil;

constexpr const char* kChildVariable = "VORBEL_TRAY_TEST_CHILD";

TEST(StatusToolTipTest, TheSpokenReadingFollowsTheTooltipWhenItSaysMore) {
  EXPECT_EQ(statusToolTip("CPU load, GPU load", "CPU load 12 percent, GPU load 3 percent"),
            "CPU load, GPU load\nCPU load 12 percent, GPU load 3 percent");
  EXPECT_EQ(statusToolTip("Vorbel", "Vorbel"), "Vorbel");
  EXPECT_EQ(statusToolTip("CPU load", ""), "CPU load");
  EXPECT_EQ(statusToolTip("", "This Mac waiting"), "This Mac waiting");
}

// ---- the child: runs on X11 with the fake watcher on its session bus ----

struct Watcher {
  std::mutex mutex;
  std::string item;  // the bus name the item registered with
  int newIcons = 0;
};

int registerItem(sd_bus_message* call, void* userdata, sd_bus_error*) {
  auto& watcher = *static_cast<Watcher*>(userdata);
  const char* name = nullptr;
  sd_bus_message_read(call, "s", &name);
  std::lock_guard lock(watcher.mutex);
  // An item may register by object path; its bus name is then the caller's.
  watcher.item = name && name[0] != '/' ? name : sd_bus_message_get_sender(call);
  return sd_bus_reply_method_return(call, "");
}

int registerHost(sd_bus_message* call, void*, sd_bus_error*) { return sd_bus_reply_method_return(call, ""); }

int hostRegistered(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  return sd_bus_message_append(reply, "b", 1);
}
int protocolVersion(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  return sd_bus_message_append(reply, "i", 0);
}
int registeredItems(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata,
                    sd_bus_error*) {
  auto& watcher = *static_cast<Watcher*>(userdata);
  std::lock_guard lock(watcher.mutex);
  if (watcher.item.empty()) return sd_bus_message_append(reply, "as", 0);
  return sd_bus_message_append(reply, "as", 1, watcher.item.c_str());
}

int newIcon(sd_bus_message*, void* userdata, sd_bus_error*) {
  auto& watcher = *static_cast<Watcher*>(userdata);
  std::lock_guard lock(watcher.mutex);
  ++watcher.newIcons;
  return 0;
}

const sd_bus_vtable watcherVTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("RegisterStatusNotifierItem", "s", "", registerItem, 0),
    SD_BUS_METHOD("RegisterStatusNotifierHost", "s", "", registerHost, 0),
    SD_BUS_PROPERTY("IsStatusNotifierHostRegistered", "b", hostRegistered, 0, 0),
    SD_BUS_PROPERTY("ProtocolVersion", "i", protocolVersion, 0, 0),
    SD_BUS_PROPERTY("RegisteredStatusNotifierItems", "as", registeredItems, 0, 0),
    SD_BUS_VTABLE_END,
};

constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";

// The colours of the middle pixel of every picture the item offers, as 0xAARRGGBB.
std::vector<std::uint32_t> middlePixels(sd_bus* bus, const std::string& item) {
  std::vector<std::uint32_t> pixels;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  if (sd_bus_get_property(bus, item.c_str(), kItemPath, kItemInterface, "IconPixmap", &error, &reply, "a(iiay)") < 0) {
    ADD_FAILURE() << "IconPixmap: " << (error.message ? error.message : "?");
    sd_bus_error_free(&error);
    return pixels;
  }
  sd_bus_message_enter_container(reply, 'a', "(iiay)");
  while (sd_bus_message_enter_container(reply, 'r', "iiay") > 0) {
    std::int32_t width = 0, height = 0;
    const void* bytes = nullptr;
    std::size_t size = 0;
    sd_bus_message_read(reply, "ii", &width, &height);
    sd_bus_message_read_array(reply, 'y', &bytes, &size);
    const std::size_t middle = 4 * (std::size_t(height / 2) * width + width / 2);
    if (middle + 4 <= size) {
      const auto* b = static_cast<const unsigned char*>(bytes) + middle;  // A, R, G, B
      pixels.push_back(std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3]);
    }
    sd_bus_message_exit_container(reply);
  }
  sd_bus_message_unref(reply);
  return pixels;
}

std::string toolTipTitle(sd_bus* bus, const std::string& item) {
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  std::string title;
  if (sd_bus_get_property(bus, item.c_str(), kItemPath, kItemInterface, "ToolTip", &error, &reply, "(sa(iiay)ss)") >= 0) {
    const char *icon = nullptr, *text = nullptr, *subtitle = nullptr;
    sd_bus_message_enter_container(reply, 'r', "sa(iiay)ss");
    sd_bus_message_read(reply, "s", &icon);
    sd_bus_message_skip(reply, "a(iiay)");
    sd_bus_message_read(reply, "ss", &text, &subtitle);
    title = text ? text : "";
    sd_bus_message_unref(reply);
  }
  sd_bus_error_free(&error);
  return title;
}

QImage filled(QColor colour) {
  QImage image(44, 44, QImage::Format_ARGB32_Premultiplied);
  image.fill(colour);
  image.setDevicePixelRatio(2);
  return image;
}

// Runs `work` on the watcher's thread while the event loop answers the item's side.
template <class T>
T onWatcher(BusPeer& peer, std::function<T(sd_bus*)> work) {
  T result{};
  std::future<void> done = peer.post([&](sd_bus* bus) { result = work(bus); });
  EXPECT_TRUE(runEventsUntil([&] { return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  done.wait();
  return result;
}

TEST(StatusItemTrayChild, RegistersChangesItsPictureAndReportsAClick) {
  if (!std::getenv(kChildVariable)) GTEST_SKIP() << "runs inside the X11 test below";
  Watcher watcher;
  BusPeer peer(std::getenv("DBUS_SESSION_BUS_ADDRESS"));
  peer.run([&](sd_bus* bus) {
    EXPECT_GE(sd_bus_match_signal(bus, nullptr, nullptr, kItemPath, kItemInterface, "NewIcon", newIcon, &watcher), 0);
  });
  peer.serve("/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher", watcherVTable, &watcher,
             "org.kde.StatusNotifierWatcher");
  ASSERT_TRUE(StatusItem::hostAvailable());

  StatusItem item;
  std::vector<StatusItemClick> clicks;
  item.setOnClick([&](const StatusItemClick& click) { clicks.push_back(click); });
  item.setImage(filled(Qt::red));
  item.setToolTip("CPU load", "CPU load 12 percent");
  item.show();
  auto registered = [&] {
    std::lock_guard lock(watcher.mutex);
    return watcher.item;
  };
  ASSERT_TRUE(runEventsUntil([&] { return !registered().empty(); })) << "the item never registered";
  const std::string name = registered();

  const auto red = onWatcher<std::vector<std::uint32_t>>(peer, [&](sd_bus* bus) { return middlePixels(bus, name); });
  ASSERT_FALSE(red.empty());
  for (std::uint32_t pixel : red) EXPECT_EQ(pixel, 0xFFFF0000u);
  EXPECT_EQ(onWatcher<std::string>(peer, [&](sd_bus* bus) { return toolTipTitle(bus, name); }),
            "CPU load\nCPU load 12 percent");

  item.setImage(filled(Qt::blue));
  ASSERT_TRUE(runEventsUntil([&] {
    std::lock_guard lock(watcher.mutex);
    return watcher.newIcons > 0;
  })) << "no NewIcon signal";
  const auto blue = onWatcher<std::vector<std::uint32_t>>(peer, [&](sd_bus* bus) { return middlePixels(bus, name); });
  ASSERT_FALSE(blue.empty());
  for (std::uint32_t pixel : blue) EXPECT_EQ(pixel, 0xFF0000FFu);

  peer.post([&](sd_bus* bus) {
    EXPECT_GE(sd_bus_call_method_async(bus, nullptr, name.c_str(), kItemPath, kItemInterface, "Activate", nullptr,
                                       nullptr, "ii", 700, 12), 0);
  });
  ASSERT_TRUE(runEventsUntil([&] { return !clicks.empty(); })) << "the click never arrived";
  EXPECT_TRUE(clicks.front().anchorIsPointer) << "a StatusNotifierItem host does not say where the icon is";
  EXPECT_EQ(clicks.front().anchor.size, (Size{0, 0}));
}

// ---- the parent: starts Xvfb and the bus, runs the child, bounded ----

class Process {
 public:
  Process(std::vector<std::string> argv, const std::vector<std::string>& environment,
          const std::string& log, int keepFd = -1) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    if (keepFd >= 0) posix_spawn_file_actions_adddup2(&actions, keepFd, keepFd);  // clears close-on-exec
    std::vector<char*> args, env;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    std::vector<std::string> envCopy = environment;
    for (auto& e : envCopy) env.push_back(e.data());
    env.push_back(nullptr);
    if (::posix_spawnp(&pid_, argv[0].c_str(), &actions, nullptr, args.data(), env.data()) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Process() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  bool started() const { return pid_ > 0; }

  // The exit status, or none when the process had not ended within `limitMillis` (it is
  // killed then).
  std::optional<int> wait(int limitMillis) {
    const int fd = int(::syscall(SYS_pidfd_open, pid_, 0));
    pollfd ended{fd, POLLIN, 0};
    const bool done = fd >= 0 && ::poll(&ended, 1, limitMillis) == 1;
    if (fd >= 0) ::close(fd);
    if (!done) return std::nullopt;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  pid_t pid_ = 0;
};

std::string readAll(const std::filesystem::path& path) {
  std::ifstream file(path);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

std::vector<std::string> environmentWithout(std::initializer_list<std::string_view> names) {
  std::vector<std::string> kept;
  for (char** e = environ; *e; ++e) {
    const std::string_view entry(*e);
    bool drop = false;
    for (auto name : names) drop = drop || (entry.starts_with(name) && entry.size() > name.size() && entry[name.size()] == '=');
    if (!drop) kept.emplace_back(entry);
  }
  return kept;
}

TEST(StatusItemUnderX11Test, ATrayHostSeesTheItemRegisterChangeItsPictureAndTakeAClick) {
  if (std::getenv(kChildVariable)) GTEST_SKIP() << "this is the child";
  if (::access("/usr/bin/Xvfb", X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";
  FixtureTree folder;
  PrivateBus bus(folder);

  // Xvfb picks a free display and writes its number to the pipe once it accepts clients.
  int pipe[2];
  ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
  Process xvfb({"Xvfb", "-displayfd", std::to_string(pipe[1]), "-nolisten", "tcp", "-screen", "0", "1280x800x24"},
               environmentWithout({}), (folder.root() / "xvfb.log").string(), pipe[1]);
  ::close(pipe[1]);
  ASSERT_TRUE(xvfb.started());
  std::string display;
  pollfd ready{pipe[0], POLLIN, 0};
  char c = 0;
  while (::poll(&ready, 1, 20'000) == 1 && ::read(pipe[0], &c, 1) == 1 && c != '\n') display += c;
  ::close(pipe[0]);
  ASSERT_FALSE(display.empty()) << "Xvfb did not start:\n" << readAll(folder.root() / "xvfb.log");

  std::vector<std::string> environment =
      environmentWithout({"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "QT_QPA_PLATFORMTHEME",
                          "DBUS_SESSION_BUS_ADDRESS", "XDG_CURRENT_DESKTOP", kChildVariable});
  environment.push_back("DISPLAY=:" + display);
  environment.push_back("QT_QPA_PLATFORM=xcb");
  environment.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus.address());
  environment.push_back(std::string(kChildVariable) + "=1");
  const std::string log = (folder.root() / "child.log").string();
  Process child({"/proc/self/exe", "--gtest_filter=StatusItemTrayChild.*"}, environment, log);
  ASSERT_TRUE(child.started());
  const std::optional<int> status = child.wait(60'000);
  ASSERT_TRUE(status.has_value()) << "the X11 run did not end within a minute:\n" << readAll(log);
  EXPECT_EQ(*status, 0) << readAll(log);
  EXPECT_NE(readAll(log).find("[  PASSED  ] 1 test"), std::string::npos) << readAll(log);
}

}  // namespace
}  // namespace vorbel
