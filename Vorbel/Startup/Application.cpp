#include "Vorbel/Startup/Application.h"

#include <QApplication>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

#include "MonitorUI/Theme/ResourceFolder.h"
#include "Platform/Base/FreedMemory.h"
#include "Platform/Base/LastChanceAtExit.h"
#include "Platform/Base/Log.h"
#include "Platform/Desktop/App/DesktopPlatform.h"
#include "Platform/Desktop/App/QtMainExecutor.h"
#include "Platform/Desktop/App/SingleInstance.h"
#include "Platform/Desktop/App/TerminationSignals.h"
#include "Platform/Desktop/Appearance/PortalAppearance.h"
#include "Platform/Desktop/Notifications/FreedesktopNotifications.h"
#include "Platform/Desktop/Power/LogindSleepWatch.h"
#include "Platform/Desktop/Services/DesktopServices.h"
#include "Platform/Desktop/StatusItem/StatusItem.h"
#include "Platform/Desktop/Windows/Screens.h"
#include "Platform/ViewKit/FontConfigurationPreload.h"
#include "Vorbel/Startup/AppDelegate.h"
#include "ZidedezUzar/Snapshot/AppIdentity.h"

namespace vorbel {

namespace {

// How long the process has run: from its start as the kernel counts it (in clock ticks since
// boot) to now on the same clock.
std::optional<double> secondsSinceStart() {
  std::ifstream stat("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The fields after the command name, which may hold spaces, start after its closing ")".
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  for (int i = 3; i < 22 && fields >> field; ++i) {
  }
  unsigned long long startTicks = 0;
  if (!(fields >> startTicks)) return std::nullopt;
  timespec now{};
  if (::clock_gettime(CLOCK_BOOTTIME, &now) != 0) return std::nullopt;
  const double ticksPerSecond = double(::sysconf(_SC_CLK_TCK));
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9 - double(startTicks) / ticksPerSecond;
}

// What the start cost until the tray item's first picture, for the start benchmark: the
// processor time split into the program's own and the kernel's work for it (page faults,
// files, libraries mapped), the page faults, the threads then running beside the main one,
// and how often the main thread waited (for another thread, the display, a bus peer or the
// disk), each wait a turn at the processor it has to get back on a busy machine.
void printStartCost() {
  rusage usage{};
  if (::getrusage(RUSAGE_SELF, &usage) != 0) return;
  const auto seconds = [](const timeval& time) { return double(time.tv_sec) + double(time.tv_usec) / 1e6; };
  std::ifstream status("/proc/self/status");
  std::string threads = "?";
  std::string waits = "?";
  const auto valueOf = [](const std::string& line) { return line.substr(line.find_first_not_of(" \t", line.find(':') + 1)); };
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("Threads:", 0) == 0) threads = valueOf(line);
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) waits = valueOf(line);
  }
  std::fprintf(stderr, "bench: start cost: %.3f s user, %.3f s system, %ld minor faults, %s threads, %s waits\n",
               seconds(usage.ru_utime), seconds(usage.ru_stime), usage.ru_minflt, threads.c_str(), waits.c_str());
}

// The app has started its model and drawn the tray's first pictures by then.
constexpr std::chrono::seconds settledAfterStart{10};

// Runs what waits for the tray item's first picture on the event loop once the picture is on
// the screen, or after `limit` when no tray draws it (none there, or one of the other kind).
class AfterTrayFirstShown {
 public:
  explicit AfterTrayFirstShown(std::chrono::milliseconds limit) {
    timer_.setSingleShot(true);
    timer_.setInterval(limit);
    QObject::connect(&timer_, &QTimer::timeout, [this] { run(); });
  }
  void add(std::function<void()> then) {
    waiting_ = std::move(then);
    timer_.start();
  }
  // Told from within the paint, which the waiting work does not lengthen.
  void shown() {
    QTimer::singleShot(0, &timer_, [this] { run(); });
  }

 private:
  void run() {
    timer_.stop();
    if (auto then = std::exchange(waiting_, nullptr)) then();
  }

  QTimer timer_;
  std::function<void()> waiting_;
};

}  // namespace

ApplicationEnd runApplication(int& argc, char** argv) {
  const LaunchArguments arguments = launchArguments(argc, argv);
  // Qt would end the program with an abort and advice to reinstall; a user started it outside
  // a desktop session, which a plain sentence says. Qt's own "-platform" option names one.
  const PlatformChoice platform = selectDesktopPlatform();
  if (platform.noDisplay && !hasArgument(arguments, "-platform")) {
    std::fprintf(stderr, "vorbel: no display to show the monitor on: start it inside a desktop session\n");
    return {1, false};
  }
  QApplication app(argc, argv);
  if (const auto unreachable = unreachableDisplayText(platform, QGuiApplication::platformName().toStdString())) {
    std::fprintf(stderr, "%s\n", unreachable->c_str());
    return {1, false};
  }
  // The platform chosen for the app is not handed down to the programs it starts (a browser,
  // the widget host): each chooses its own.
  if (platform.platform) ::unsetenv("QT_QPA_PLATFORM");
  QApplication::setApplicationName("Vorbel");
  QApplication::setDesktopFileName(QString::fromUtf8(AppIdentity::bundleID.data(), qsizetype(AppIdentity::bundleID.size())));
  QApplication::setQuitOnLastWindowClosed(false);
  limitPaintingThreads();
  widenDisplaySendBuffer();
  // The view library's resource folder, beside an installed program or in the build tree; an
  // installation without it stops here rather than drawing without its symbols.
  resourceFolder();

  const Logger log("Application");
  // Loaded beside what starts once the tray item's first picture is shown, on a core of its own
  // where one is free.
  std::optional<FontConfigurationPreload> fontConfiguration;
  AfterTrayFirstShown afterFirstShown(std::chrono::seconds(2));
  StatusItem::setOnFirstShown([&log, &afterFirstShown] {
    afterFirstShown.shown();
    const std::optional<double> seconds = secondsSinceStart();
    if (!seconds) return;
    log.info("the tray item first showed {:.3f} s after start", *seconds);
    if (std::getenv("VORBEL_BENCH_MARKS")) {
      std::fprintf(stderr, "bench: tray item shown after %.3f s (%.3f s of processor time)\n", *seconds,
                   double(std::clock()) / CLOCKS_PER_SEC);
      printStartCost();
    }
  });
  // One running copy: a second launch asks the first to reopen and ends.
  AppDelegate* delegate = nullptr;
  std::optional<SingleInstance> instance;
  if (auto folder = SingleInstance::defaultFolder()) {
    instance.emplace(*folder, std::string(AppIdentity::bundleID), [&delegate] {
      if (delegate) delegate->reopen();
    });
    if (instance->role() == SingleInstance::Role::secondary) {
      log.info("another copy runs; it was asked to reopen");
      return {};
    }
  }

  QtMainExecutor main;
  QtDesktopServices desktop;
  QtScreens screens;
  PortalAppearance appearance;
  FreedesktopNotifications notifications;
  LogindSleepWatch sleepWake;
  AppEnvironment environment = AppEnvironment::standard(arguments, main, desktop, screens);
  environment.appearance = &appearance;
  environment.notifications = &notifications;
  environment.sleepWake = &sleepWake;
  environment.info = InfoDictionary::installed();
  environment.paletteScheme = applicationPaletteScheme;
  environment.afterTrayFirstShown = [&afterFirstShown](std::function<void()> then) { afterFirstShown.add(std::move(then)); };
  environment.preloadFontConfiguration = [&fontConfiguration] {
    if (!fontConfiguration) fontConfiguration.emplace();
  };
  // Quits as the Quit command does; the caller starts the program again once this copy has let
  // go of everything, its claim to be the running copy too.
  bool startAgain = false;
  environment.restart = [&startAgain] {
    startAgain = true;
    QCoreApplication::exit(0);
  };
  AppDelegate app_delegate(std::move(environment));
  delegate = &app_delegate;
  screens.setOnChange([&app_delegate] { app_delegate.screensChanged(); });
  QObject::connect(&app, &QCoreApplication::aboutToQuit, [&] { app_delegate.willTerminate(); });
  app_delegate.didFinishLaunching();
  // Starting ran code and read tables and heap it needs no more; once the app has settled they
  // leave it (what the tray runs every second is read in again at once).
  QTimer::singleShot(settledAfterStart, &app, [] {
    returnFreedMemory();
    releaseCleanFilePages();
  });
  // Qt's X11 platform ends the program with exit(1) when the display goes away (an X11 logout),
  // skipping the orderly quit below: the histories are saved then too. Ends before the delegate.
  LastChanceAtExit lastChance([&app_delegate] { app_delegate.willExitWithoutQuitting(); });
  // From here on SIGTERM, SIGINT and SIGHUP end in the same orderly quit as the Quit command.
  // exit(), not quit(): quit() first asks every window to close, and a window that only hides
  // when closed (settings, welcome) would refuse and keep the app running.
  TerminationSignals quitSignals([](int) { QCoreApplication::exit(0); });
  const int status = app.exec();
  app_delegate.willTerminate();
  delegate = nullptr;
  return {status, startAgain};
}

void startAgainInPlace(const LaunchArguments& arguments) {
  const Logger log("Application");
  if (arguments.empty()) {
    log.error("Cannot start Vorbel again: no program path");
    return;
  }
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  log.info("starting Vorbel again");
  std::fflush(nullptr);
  // This very program, wherever it was started from; by its path when /proc is not there.
  ::execv("/proc/self/exe", argv.data());
  ::execvp(argv[0], argv.data());
  log.error("Cannot start Vorbel again: {}", std::strerror(errno));
}

}  // namespace vorbel
