#pragma once
// The owner of every long-lived object of the tray application. Its constructor builds the
// object graph in one fixed order before the event loop delivers anything: the settings moved
// from their legacy names, the settings, the boxes the sampler reads, exactly one data source,
// the app model, the window router and the dropdown. When launching has finished it installs
// the main menu and the tray item; once the item's first picture is on the screen it starts the
// model and the widget feed, follows the settings others depend on and opens what a start
// opens; at termination it stops the model and waits at most 2 s for the histories to be saved.
// Everything here runs on the main thread and lives for the life of the process.
#include <memory>
#include <optional>

#include "MonitorModel/AppModel.h"
#include "MonitorModel/AppSettings.h"
#include "Platform/Base/DefaultsStore.h"
#include "Platform/Desktop/App/FileWatcher.h"
#include "Platform/Desktop/AppIcons/AppIconWorkspace.h"
#include "Platform/Desktop/Notifications/NotificationPermission.h"
#include "Platform/Desktop/StatusItem/TrayHostWatch.h"
#include "Vorbel/Dropdown/DropdownController.h"
#include "Vorbel/Dropdown/DropdownModel.h"
#include "Vorbel/Dropdown/DropdownWindow.h"
#include "Vorbel/Menu/MainMenuBar.h"
#include "Vorbel/Services/AlertController.h"
#include "Vorbel/Services/AppIconCache.h"
#include "Vorbel/Services/HttpsAnalyticsClient.h"
#include "Vorbel/Services/OllamaStarter.h"
#include "Vorbel/SelfCheck/CheckTask.h"
#include "Vorbel/Services/Updates.h"
#include "Vorbel/Services/WidgetPublisher.h"
#include "Vorbel/StatusItem/StatusItemController.h"
#include "Vorbel/StatusItem/TrayFallback.h"
#include "Vorbel/Startup/AppEnvironment.h"
#include "Vorbel/Startup/BenchControl.h"
#include "Vorbel/Windows/SettingsWindowController.h"
#include "Vorbel/Windows/WelcomeWindowController.h"
#include "Vorbel/Windows/FloatingPanelController.h"
#include "Vorbel/Windows/FolderDialogChooser.h"
#include "Vorbel/Windows/SpeedTestWindowController.h"
#include "Vorbel/Windows/DetailWindowController.h"
#include "Vorbel/Windows/WindowPlacement.h"
#include "Vorbel/Windows/WindowRouter.h"

namespace vorbel {

// The floating panel's window, hosting its rows in the panel view of these settings.
MakeFloatingPanelSurface hostedFloatingPanelSurfaces(AppSettings* settings);

class AppDelegate {
 public:
  explicit AppDelegate(AppEnvironment environment);
  ~AppDelegate();
  AppDelegate(const AppDelegate&) = delete;
  AppDelegate& operator=(const AppDelegate&) = delete;

  // Shows the tray item; the rest starts once its first picture is on the screen.
  void didFinishLaunching();
  // A second launch of the program.
  void reopen();
  // A screen came, went or changed its geometry: the dropdown closes, and the floating panel
  // and the titled windows are brought back onto the screens where they lie off them.
  void screensChanged();
  // The orderly quit, for the Quit command and SIGTERM alike. Returns once the histories are
  // saved, or after 2 s. Settings an earlier write failed to save are tried once more.
  void willTerminate();
  // The process ends through exit() without the orderly quit (the display connection broke):
  // only the histories and unsaved settings are saved, and nothing when the orderly quit has run.
  void willExitWithoutQuitting();

  // The menu's commands.
  void openSettings();
  void sendFeedback();
  void copyDiagnostics();
  void runMenuCommand(MenuCommand command);
  // The dropdown hung from the tray item, as a click opens it.
  void openDropdown();

  AppSettings& settings() { return *settings_; }
  AppModel& model() { return *model_; }
  const SamplerDemand& demand() const { return demand_; }
  SettingsWindowController& settingsWindow() { return *settingsWindow_; }
  // Absent until launching has finished.
  WelcomeWindowController* welcome() { return welcome_.get(); }
  WindowRouter& router() { return *router_; }
  FloatingPanelController& floatingPanel() { return *floatingPanel_; }
  Updates& updates() { return *updates_; }
  Usage& usage() { return *usage_; }
  SpeedTestWindowController& speedTest() { return *speedTest_; }
  DetailWindowController& detail() { return *detail_; }
  // Absent until the tray item's first picture has shown.
  WidgetPublisher& widgets() { return *widgets_; }
  DropdownModel& dropdownModel() { return *dropdownModel_; }
  DropdownController& dropdown() { return *dropdown_; }
  const DropdownWindow& dropdownWindow() const { return *dropdownWindow_; }
  // Absent until launching has finished.
  StatusItemController* statusItem() { return statusItem_.get(); }
  // Absent until launching has finished, in a check run and without a notification centre.
  AlertController* alerts() { return alerts_.get(); }
  TrayFallback* trayFallback() { return trayFallback_.get(); }
  AppIconCache& icons() { return icons_; }
  const MainMenuBar* mainMenu() const { return mainMenu_.get(); }
  bool hasFinishedLaunching() const { return launched_; }
  // Whether what the tray item does not draw has started.
  bool hasStartedBehindTheTray() const { return startedBehindTheTray_; }
  // The desktop's tray hosts, followed when the environment names no way to tell; none before
  // the tray item's first picture.
  const TrayHostWatch* trayHostWatch() const { return trayHostWatch_.get(); }

 private:
  // What the tray item's first picture does not need: the widget feed, the sampling and the
  // histories, the alerts, the welcome and floating panel, the checks and the benchmark control.
  void startBehindTheTray();
  // Stops the model and waits, bounded, for the histories' last saves.
  void saveHistories();

  std::shared_ptr<MachineSource> makeSource();
  void boardChanged();
  void followSettings();
  // "-openDetail": the detail window on this machine once launching has finished, and one line
  // with its frame and whether it counts as seen.
  void openDetailAfterLaunch();
  void makeSettingsWindow();
  void showWelcome();
  // Tells the welcome where the monitor is: in its own window, or in the tray at the item's
  // corner, with the part of the strip the item shows.
  void tellWelcomeItsPlace();
  std::unique_ptr<LoginItem> makeWindowLoginItem();
  void startUsageFollowing();
  void makeDropdown();
  void makeAlerts();
  void makeFloatingPanel();
  void makeRunReview();
  void makeServices();
  void makeWidgetPublisher();
  // "-dropdownSelfCheck": the run that checks the windows and ends the process.
  void startSelfChecks();
  DropdownRoutes dropdownRoutes();
  SpeedTestWindowController::Environment speedTestEnvironment();
  std::vector<StatusItemMenuEntry> trayMenu();
  void makeTrayFallback();
  void bringWindowsOntoScreens();
  // What a benchmark script asks for ("open settings", "close details"...), when it drives the
  // app (BenchControl); the answer it is told.
  std::string runBenchCommand(const std::string& command);

  AppEnvironment environment_;
  // The titled windows open on the screen of the dropdown an action was chosen in, else the
  // pointer's.
  WindowPlacement windowPlacement_;
  DesktopAppIcons workspace_;
  AppIconCache icons_;
  DefaultsStore defaults_;
  std::unique_ptr<AppSettings> settings_;
  // Another copy of the app (another session of this user) saving the settings file.
  std::unique_ptr<FileWatcher> settingsFile_;
  SamplerDemand demand_;
  std::unique_ptr<AppModel> model_;
  std::unique_ptr<HttpsAnalyticsClient> analytics_;
  std::unique_ptr<Usage> usage_;
  std::unique_ptr<Updates> updates_;
  // Before the windows whose "Open Ollama…" it serves, so it outlives them.
  std::unique_ptr<OllamaStarter> ollamaStarter_;
  std::unique_ptr<FloatingPanelController> floatingPanel_;
  std::unique_ptr<SpeedTestWindowController> speedTest_;
  std::unique_ptr<DetailWindowController> detail_;
  std::shared_ptr<NotificationPoster> reviewPoster_;
  FolderDialogChooser folderChooser_;
  std::unique_ptr<RunReview> runReview_;
  std::unique_ptr<OllamaDetails> ollamaDetails_;
  std::unique_ptr<WindowRouter> router_;
  std::unique_ptr<UpdatesService> settingsUpdates_;
  std::unique_ptr<SettingsWindowController> settingsWindow_;
  std::unique_ptr<WelcomeWindowController> welcome_;
  bool usageStarted_ = false;
  std::unique_ptr<DropdownModel> dropdownModel_;
  std::unique_ptr<DropdownWindow> dropdownWindow_;
  std::unique_ptr<DropdownController> dropdown_;
  std::unique_ptr<MainMenuBar> mainMenu_;
  std::unique_ptr<StatusItemController> statusItem_;
  std::unique_ptr<AlertController> alerts_;
  // Posts the notice that the monitor runs in a window.
  std::unique_ptr<NotificationPermission> trayNotices_;
  std::unique_ptr<TrayHostWatch> trayHostWatch_;
  std::unique_ptr<TrayFallback> trayFallback_;
  std::unique_ptr<CheckTimer> checkTimer_;
  std::unique_ptr<BenchControl> benchControl_;
  // Last in the graph: it follows the board from its creation on, once the tray item shows.
  std::unique_ptr<WidgetPublisher> widgets_;
  bool launched_ = false;
  bool startedBehindTheTray_ = false;
  bool terminated_ = false;
  // Follow-ups and posted work check it: they do nothing once the delegate is gone.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace vorbel
