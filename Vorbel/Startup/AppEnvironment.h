#pragma once
// What the application's object graph takes from the process and the desktop: the launch
// arguments, the main thread, the clocks, the zone and locale, the live sampler and the
// desktop's services. The application passes the real ones; tests pass fakes.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "MachineSensors/Ollama/OllamaSwitch.h"
#include "MachineSensors/Sampling/ExtraPortsBox.h"
#include "MachineSensors/Sampling/IOReportDemand.h"
#include "MachineSensors/Sampling/TopListDemand.h"
#include "Platform/Base/Clock.h"
#include "Platform/Base/MainExecutor.h"
#include "ZidedezUzar/Snapshot/SleepHolds.h"
#include "Platform/Base/WallClock.h"
#include "Platform/Desktop/Appearance/Appearance.h"
#include "Platform/Desktop/Notifications/NotificationCenter.h"
#include "Platform/Desktop/Power/SleepWake.h"
#include "Platform/Desktop/Services/DesktopServices.h"
#include "Platform/Desktop/Windows/Screens.h"
#include "Vorbel/Services/InfoDictionary.h"
#include "Vorbel/Startup/LaunchArguments.h"
#include "ZidedezUzar/Board/MachineSource.h"
#include "ZidedezUzar/WidgetFeed/SharedSnapshotStore.h"
#include "VorbelWidgets/Configuration/PlacedWidgets.h"
#include "ZidedezUzar/LocalAI/OllamaLaunchResult.h"

namespace vorbel {

class NotificationCenter;

// The boxes through which the windows tell the sampler what they draw; they guard themselves
// and are read on the sampling thread.
struct SamplerDemand {
  std::shared_ptr<OllamaSwitch> ollamaSwitch;
  std::shared_ptr<ExtraPortsBox> extraPorts;
  std::shared_ptr<TopListDemand> topLists;
  std::shared_ptr<IOReportDemand> ioReport;
};

struct AppEnvironment {
  using MakeLiveSource = std::function<std::shared_ptr<MachineSource>(const SamplerDemand&)>;
  using ReadGPUWorkingSet = std::function<std::optional<std::uint64_t>()>;

  LaunchArguments arguments;
  MainExecutor& main;
  DesktopServices& desktop;
  const Screens& screens;
  const Clock& clock = ContinuousClock::shared();
  const WallClock& wallClock = SystemWallClock::shared();
  std::function<std::string()> timeZone;
  // Dates and times are written in it.
  std::string timeLocaleId;
  // Decides the temperature unit while the user has chosen none.
  std::string measurementLocaleId;
  MakeLiveSource makeLiveSource;
  ReadGPUWorkingSet readGPUWorkingSet;
  // What keeps this machine awake, read off the main thread; none: the detail window shows no
  // reading.
  std::function<std::optional<SleepHolds>()> readSleepHolds;
  // The root of the file system the facts of feedback mails are read under.
  std::string systemRoot = "/";
  // Asks the application to quit (the dropdown's Quit).
  std::function<void()> quit;
  // Asks the application to quit and then start the program again with the same arguments.
  std::function<void()> restart;
  // The desktop's light or dark appearance; none: dark.
  AppearanceSource* appearance = nullptr;
  // The desktop's notification centre and its sleep and wake notices; none: no alerts.
  NotificationCenter* notifications = nullptr;
  SleepWakeSource* sleepWake = nullptr;
  // The installed information dictionary (update feed, analytics token and host); empty: no
  // updates and no usage sharing. `caFile` replaces the system's certificate authorities.
  InfoDictionary info;
  std::string caFile;
  // Light or dark by the platform theme's palette; none when no theme gives one.
  std::function<std::optional<ColorScheme>()> paletteScheme;
  // Whether the desktop shows tray items now, and whether a tray of the kind the item does not
  // speak is there; none: the session bus's watcher and the X11 tray, followed without waiting
  // on either.
  std::function<bool()> trayHostAvailable;
  std::function<bool()> otherKindTrayHostAvailable;
  // The widget feed: the app-group container (none: the feed is off), where the widget host
  // keeps the placed widgets, and how it is asked to reload every timeline.
  std::optional<SharedSnapshotStore> appGroup;
  std::filesystem::path placedWidgets = PlacedWidgetsFile::standardPath();
  std::function<void()> reloadWidgets;
  // Starts the Ollama application, blocking; run off the main thread. None: no "Open Ollama…"
  // anywhere.
  std::function<OllamaLaunchResult()> launchOllama;
  // Runs `then` once the tray item's first picture has reached the screen, or once it is clear
  // that none will soon; none: at once. What the tray does not draw (the sampler with its
  // runner scans and Ollama probes, the histories, the windows) starts then, so the first
  // picture waits for none of it.
  std::function<void(std::function<void()> then)> afterTrayFirstShown;
  // Starts loading the fonts' configuration beside the main thread; the first picture draws no
  // text, so it starts with what the tray does not draw. None: Qt loads it at the first text.
  std::function<void()> preloadFontConfiguration;

  // This machine's sampler once a second, its GPU limit, the process's zone and locale.
  static AppEnvironment standard(LaunchArguments arguments, MainExecutor& main, DesktopServices& desktop,
                                 const Screens& screens);
};

}  // namespace vorbel
