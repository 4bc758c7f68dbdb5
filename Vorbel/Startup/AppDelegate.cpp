/*
 * Builds the monitor's parts, starts them in stages and shuts them down. The constructor wires the
 * settings, model, windows, router and dropdown without sampling; didFinishLaunching then puts up
 * the tray item, and startBehindTheTray starts the model, widgets, alerts and welcome once the
 * item's first picture is out. From there board changes and followed settings drive the parts,
 * while menu, dropdown and window actions mostly go through the router. Many callbacks hold a weak
 * pointer to alive_ and do nothing after destruction. Either of the two endings saves the
 * histories, and terminated_ lets only the first of them run.
 */
#include "Vorbel/Startup/AppDelegate.h"

#include <cstdio>
#include <cstdlib>
#include <map>

#include "MockSource/MockMachineSource.h"
#include "MonitorModel/CheckRun.h"
#include "MonitorModel/UsageSharing.h"
#include "MonitorUI/FloatingPanel/FloatingPanelView.h"
#include "Platform/Base/BuildInfo.h"
#include "Platform/Base/Log.h"
#include "Platform/Base/Uuid.h"
#include "Platform/Base/UserFolders.h"
#include "Platform/Desktop/Notifications/NotificationPermission.h"
#include "Platform/Desktop/Hosting/HostingView.h"
#include "Platform/Desktop/Notifications/NotificationCenter.h"
#include "Vorbel/Dropdown/DropdownBackground.h"
#include "Vorbel/Dropdown/DropdownRoot.h"
#include "Vorbel/Menu/Feedback.h"
#include "Vorbel/Menu/MainMenu.h"
#include "Vorbel/Services/OllamaStarter.h"
#include "Vorbel/Services/SettingsUpdates.h"
#include "Vorbel/Services/SystemLoginItem.h"
#include "Vorbel/SelfCheck/DropdownSelfCheck.h"
#include "Vorbel/SelfCheck/IdleCPU.h"
#include "Vorbel/SelfCheck/QtCheckTimer.h"
#include "Vorbel/SelfCheck/SettingsSelfCheck.h"
#include "Vorbel/Windows/FloatingPanel.h"
#include "Vorbel/Startup/Following.h"
#include "Vorbel/Startup/LaunchArguments.h"
#include "ZidedezUzar/History/HistoryFile.h"
#include "ZidedezUzar/Snapshot/AppIdentity.h"
#include "ZidedezUzar/Snapshot/FeedbackLink.h"
#include "ZidedezUzar/Snapshot/TemperatureUnit.h"

namespace vorbel {

namespace {

// The random id of this installation's usage events.
constexpr std::string_view usageAnonymousIDKey = "usageAnonymousID";

const Logger& log() {
  static const Logger logger("AppDelegate");
  return logger;
}

// Set once the user has been told that, without a tray, the monitor runs in a window.
constexpr std::string_view kTrayFallbackToldKey = "trayFallbackTold";
// The identifier of the notice that the monitor runs in a window, also the reason its click
// payload gives for that window.
constexpr const char* kTrayFallbackNotice = "tray-fallback";

// The union of the IOReport parts the shown menu-bar items need.
IOReportParts menuBarParts(const MenuBarLayout& layout) {
  // Starts from none, so a layout showing no items asks for no parts, and two items that need the
  // same part ask for it once.
  IOReportParts parts = IOReportParts::none();
  for (const MenuBarEntry& entry : layout.shown()) parts = parts | ioReportParts(entry.item);
  return parts;
}

// Opens a web page in the browser, or shows its address where none opens.
std::function<void(const std::string&)> linkOpener(DesktopServices& desktop) {
  // Holds the desktop services by reference: they must outlive each window or route that keeps
  // this function.
  return [&desktop](const std::string& url) { openWebLinkOrShow(url, desktop); };
}

// The panels' views (the dropdown's, the floating panel's, the window standing in for a missing
// tray's) are dark whatever the desktop's setting, and so are the menus and tooltips they open.
EnvironmentValues panelEnvironment() { return userEnvironment(ColorScheme::dark); }

}  // namespace

// The order of the body matters, since later parts take pointers or references to earlier ones.
// The placement callback checks dropdown_ because windowPlacement_ exists long before the
// dropdown, which is built last; until then it reports no anchor.
AppDelegate::AppDelegate(AppEnvironment environment)
    : environment_(std::move(environment)),
      windowPlacement_(environment_.screens,
                       [this] { return dropdown_ ? dropdown_->actionAnchor() : std::nullopt; }),
      workspace_(DesktopAppIcons::standard()),
      icons_(workspace_),
      defaults_(std::string(AppIdentity::bundleID)) {
  // Settings and history kept under the earlier names move to the current ones first.
  AppSettings::migrateDefaults(defaults_, AppIdentity::legacyBundleID);
  // Has to come before the history moves below and before the model, which open the standard
  // folder: files still in the legacy folder would not be found there.
  HistoryFile::moveLegacyFolder(HistoryFile::legacyFolder(), HistoryFile::standardFolder());
  settings_ = std::make_unique<AppSettings>(defaults_, environment_.arguments, environment_.measurementLocaleId);
  // Watches the file behind defaults_, so an edit made by another process reaches the running
  // settings without a restart.
  settingsFile_ = std::make_unique<FileWatcher>(defaults_.filePath(), [this] { settings_->takeInChangesOnDisk(); });
  // The unit is process-wide state that code such as the widget file reads without access to the
  // settings. It is set here, before anything that shows a temperature is built.
  setCurrentTemperatureUnit(settings_->temperatureUnit());
  HistoryFile::moveLegacy(HistoryFile::standardFolder(), MachineID::legacyBrambel(), MachineID::thisMac());

  // These shared boxes carry what the app currently needs to the live source: whether Ollama is
  // watched, the extra ports, the top lists and the IOReport parts. They must exist before
  // makeSource, which passes them on, and the windows and followSettings later change the same
  // objects in place.
  demand_ = {std::make_shared<OllamaSwitch>(settings_->watchesOllama()),
             std::make_shared<ExtraPortsBox>(settings_->extraRunnerPorts()),
             std::make_shared<TopListDemand>(false), std::make_shared<IOReportDemand>()};
  // The model gets its source here but does not sample yet; startBehindTheTray starts it.
  // Histories are found by name through the function given, so the legacy moves above have to be
  // done by now.
  model_ = std::make_unique<AppModel>(
      AppModel::Sources{makeSource()},
      [](const std::string& name) { return HistoryFile::standard(name); }, environment_.clock, environment_.main,
      environment_.wallClock, environment_.timeZone);

  // Makes usage_ and updates_, which the router takes below, and ollamaStarter_, whose action the
  // settings window and the dropdown routes copy.
  makeServices();
  makeFloatingPanel();
  speedTest_ = std::make_unique<SpeedTestWindowController>(*settings_, speedTestEnvironment());
  makeRunReview();
  detail_ = std::make_unique<DetailWindowController>(*model_, *settings_, demand_.ioReport, environment_.readSleepHolds,
                                                     environment_.clock, environment_.main, runReview_.get(),
                                                     windowPlacement_);
  // The router can only be given the windows that exist so far. The settings window needs the
  // router in its turn, so makeSettingsWindow registers it afterwards with setSettingsWindow.
  WindowRouter::Windows windows;
  windows.detail = detail_.get();
  windows.floatingPanel = floatingPanel_.get();
  windows.speedTest = speedTest_.get();
  router_ = std::make_unique<WindowRouter>(*settings_, usage_.get(), windows);
  router_->setUpdates(updates_.get());
  router_->setReview(runReview_.get());
  router_->setBringMonitorForward([this] { reopen(); });
  // The floating panel was built before the router for the same reason, and learns of it only now.
  floatingPanel_->setRouter(router_.get());
  makeSettingsWindow();
  // Last, because the dropdown's routes take a reference to the router and its view takes the
  // router's pointer.
  makeDropdown();
}

void AppDelegate::makeWidgetPublisher() {
  // Wired to the same clocks and executor as the model, so heartbeat and board changes meet on one
  // main thread. Without an app group the publisher is still made but stays inert, which lets
  // followSettings call it without asking.
  widgets_ = std::make_unique<WidgetPublisher>(WidgetPublisher::Services{
      .model = *model_,
      .main = environment_.main,
      .clock = environment_.clock,
      .wallClock = environment_.wallClock,
      .store = environment_.appGroup,
      .readPlacedWidgets = [file = PlacedWidgetsFile(environment_.placedWidgets)] { return file.read(); },
      .reloadAllTimelines = environment_.reloadWidgets,
      .sleepWake = environment_.sleepWake,
  });
}

void AppDelegate::makeServices() {
  const InfoDictionary& info = environment_.info;
  const std::optional<std::string> token = info.text(InfoDictionary::analyticsTokenKey);
  // A random id for this installation's usage events, made only for a build that shares usage.
  std::string anonymousID;
  // An unconfigured build neither reads nor stores an id, and the client gets an empty one. A
  // configured build keeps the stored id across launches; a missing or empty value is replaced
  // once by a new random id and saved.
  if (UsageSharing::isConfigured(token, environment_.arguments)) {
    anonymousID = defaults_.string(usageAnonymousIDKey).value_or("");
    if (anonymousID.empty()) {
      anonymousID = Uuid::random().uuidString();
      defaults_.set(usageAnonymousIDKey, anonymousID);
    }
  }
  analytics_ = std::make_unique<HttpsAnalyticsClient>(
      HttpsAnalyticsClient::Config{.host = info.text(InfoDictionary::analyticsHostKey).value_or(""),
                                   .token = token.value_or(""),
                                   .anonymousID = anonymousID,
                                   .caFile = environment_.caFile},
      environment_.wallClock);
  // Takes the token as an optional, unlike the client above, so usage can tell a missing token
  // from an empty one.
  usage_ = std::make_unique<Usage>(*settings_, *analytics_, token, environment_.arguments, environment_.timeZone);
  // The version comes from the info dictionary and falls back to the built-in one. defaults_ is
  // passed as a pointer, so it has to outlive the updates object.
  updates_ = Updates::make(info, environment_.arguments,
                           {.main = environment_.main,
                            .clock = environment_.clock,
                            .wallClock = environment_.wallClock,
                            .openWebLink = linkOpener(environment_.desktop),
                            .currentVersion = info.text(InfoDictionary::versionKey).value_or(build_info::version),
                            .caFile = environment_.caFile,
                            .defaults = &defaults_});
  ollamaStarter_ = std::make_unique<OllamaStarter>(environment_.main, environment_.launchOllama);
}

void AppDelegate::makeRunReview() {
  // Without a notification centre reviewPoster_ stays empty and the review gets a null pointer for
  // its notifications. The poster is a member because the review holds only that raw pointer.
  if (environment_.notifications) reviewPoster_ = std::make_shared<NotificationPermission>(*environment_.notifications);
  runReview_ = std::make_unique<RunReview>(RunReview::Services{.defaults = defaults_,
                                                               .main = environment_.main,
                                                               .continuous = environment_.clock,
                                                               .wall = environment_.wallClock,
                                                               .notifications = reviewPoster_.get(),
                                                               .chooser = &folderChooser_,
                                                               .isCheckRun = CheckRun::isCheckRun(environment_.arguments)});
}

MakeFloatingPanelSurface hostedFloatingPanelSurfaces(AppSettings* settings) {
  // Returns a factory rather than a panel, so the controller can make the surface when it needs
  // one. The settings pointer is kept inside it and must stay valid for as long as the factory is
  // used.
  return [settings](FloatingPanelModel& rows, FloatingPanelHooks hooks) {
    auto* hosting = new HostingView(nullptr, panelEnvironment());
    // The root view copies showDetail out of the hooks before the next line moves them into the
    // panel; in the opposite order it would take a moved-from function.
    hosting->setRootView(View(FloatingPanelRoot{&rows, settings, hooks.showDetail}));
    return std::make_unique<FloatingPanel>(hosting, std::move(hooks));
  };
}

void AppDelegate::makeFloatingPanel() {
  // The surface factory gets the raw settings pointer, so settings_ must be built already and must
  // not be replaced while the controller lives.
  floatingPanel_ = std::make_unique<FloatingPanelController>(
      *model_, *settings_, defaults_,
      FloatingPanelController::Services{environment_.screens, environment_.main, environment_.clock, demand_.ioReport,
                                        environment_.arguments, hostedFloatingPanelSurfaces(settings_.get()), {}});
}

void AppDelegate::makeSettingsWindow() {
  settingsUpdates_ = std::make_unique<SettingsUpdates>(*updates_);
  AlertsPage::ReadAccess readAccess;
  // Without a notification centre readAccess stays an empty function, which is how the settings
  // window is told that there is no permission to read.
  if (NotificationCenter* center = environment_.notifications) {
    readAccess = [center, main = &environment_.main](std::function<void(NotificationAccess)> done) {
      // The answer is posted to the main executor instead of being used where it arrives, so the
      // page's callback touches its widgets on the main thread. Only the centre and the executor
      // are captured, not the delegate.
      center->authorizationStatus([main, done](NotificationAuthorization authorization) {
        main->post([done, authorization] { done(notificationAccess(authorization)); });
      });
    };
  }
  DesktopServices& desktop = environment_.desktop;
  ollamaDetails_ = std::make_unique<OllamaDetails>(OllamaDetails::Services{environment_.main, environment_.clock});
  const std::optional<std::filesystem::path> home = userHomeFolder();
  // Most of these services are functions read at the time of use, because their targets change or
  // come later: statusItem_ is made only in didFinishLaunching, so the tray question answers false
  // until then. The references and raw pointers, by contrast, fix the objects that exist now.
  settingsWindow_ = std::make_unique<SettingsWindowController>(SettingsWindowController::Services{
      .model = *model_,
      .settings = *settings_,
      .makeLoginItem = [this] { return makeWindowLoginItem(); },
      .ioReport = demand_.ioReport,
      .topLists = demand_.topLists,
      .floatingPanelIsOpen = [this] { return floatingPanel_ && floatingPanel_->isOpen(); },
      .setFloatingPanelOpen = [this](bool open) { router_->setFloatingPanel(open); },
      .trayShowsOneReading = [this] { return statusItem_ && statusItem_->iconShowsOneReading(); },
      .updates = settingsUpdates_.get(),
      .usageAvailable = usage_->isConfigured(),
      .readNotificationAccess = readAccess,
      .quit = environment_.quit,
      .sendFeedback = [this] { sendFeedback(); },
      .copyDiagnostics = [this] { copyDiagnostics(); },
      .timeZone = environment_.timeZone,
      .version = build_info::version,
      .ollamaDetails = ollamaDetails_.get(),
      .review = runReview_.get(),
      .openOllama = ollamaStarter_->action(),
      .openSpeedTest = [this] { router_->showSpeedTest(); },
      .refreshGPULimit =
          [this] {
            // Does nothing where the environment has no reader for the GPU's working set, the same
            // condition under which startBehindTheTray leaves out the regular refresh.
            if (environment_.readGPUWorkingSet) model_->refreshGPUWorkingSet(environment_.readGPUWorkingSet);
          },
      .openLink = linkOpener(desktop),
      .home = home ? home->string() : std::string(),
      .placement = windowPlacement_,
  });
  // Closes the circle between the two: the window's callbacks use router_, and from here on the
  // router can show the window.
  router_->setSettingsWindow(settingsWindow_.get());
}

std::unique_ptr<LoginItem> AppDelegate::makeWindowLoginItem() {
  // Each call makes a separate item, one per window, so a change has to be passed on explicitly.
  // Either window may be missing when that happens; the welcome, for one, is made only after
  // launch.
  auto item = makeLoginItem(environment_.desktop);
  // The welcome and settings windows each show a switch: a change through one is read again
  // by both, so they never disagree.
  item->whenChanged([this, alive = std::weak_ptr<int>(alive_)] {
    if (alive.expired()) return;
    if (settingsWindow_) settingsWindow_->refreshLoginItem();
    if (welcome_) welcome_->refreshLoginItem();
  });
  return item;
}

void AppDelegate::showWelcome() {
  welcome_ = std::make_unique<WelcomeWindowController>(WelcomeWindowController::Services{
      .model = *model_,
      .settings = *settings_,
      .defaults = defaults_,
      .usageAvailable = usage_->isConfigured(),
      .makeLoginItem = [this] { return makeWindowLoginItem(); },
      .timeZone = environment_.timeZone,
      .placement = windowPlacement_,
  });
  // Set before the window can show, so its first drawing already says where the monitor lives
  // instead of being corrected at the first sample.
  tellWelcomeItsPlace();
  // Usage sharing is followed only once the user has seen its switch.
  const bool shown = welcome_->showIfFirstRun(environment_.arguments, [this, alive = std::weak_ptr<int>(alive_)] {
    if (!alive.expired()) startUsageFollowing();
  });
  // When the welcome does not show, nothing will call back, so following starts right away. Should
  // both paths be taken, startUsageFollowing lets only the first through.
  if (!shown) startUsageFollowing();
}

void AppDelegate::tellWelcomeItsPlace() {
  // With the fallback window up there is no tray item to point at, so the welcome gets neither a
  // corner nor a strip. Board changes call this again while the welcome is open, and its text
  // follows a tray that appears later.
  if (trayFallback_ && trayFallback_->isShown()) {
    welcome_->setPlace({WelcomePlace::Kind::window, std::nullopt}, std::nullopt);
    return;
  }
  // Asking the tray where the item is costs a round trip to the display: done only for an open
  // welcome, once a sample.
  std::optional<WelcomePlace::Corner> corner;
  // An unknown anchor leaves the corner empty: the welcome is still told that the place is the
  // tray, only not where on the screen.
  if (const std::optional<Rect> item = statusItem_->dropdownAnchor()) {
    std::vector<Rect> frames;
    for (const ScreenInfo& screen : environment_.screens.screens()) frames.push_back(screen.frame);
    corner = WelcomePlace::cornerOf(*item, frames);
  }
  std::optional<MenuBarStripModel> shown;
  // Shows the strip last drawn, if there is one, so the welcome pictures what the tray really
  // displays.
  if (statusItem_->drawn()) shown = statusItem_->drawn()->strip;
  welcome_->setPlace({WelcomePlace::Kind::tray, corner}, std::move(shown));
}

void AppDelegate::startUsageFollowing() {
  Usage* usage = router_->usage();
  // The flag is set only when there is a usage object to follow; without one a later call may
  // still start it.
  if (!usage || usageStarted_) return;
  usageStarted_ = true;
  usage->followSharing();
}

void AppDelegate::makeDropdown() {
  dropdownModel_ = std::make_unique<DropdownModel>(*model_, demand_.topLists, demand_.ioReport, environment_.clock);
  // The view, window and controller refer to each other, so they are made in steps: an empty
  // hosting view for the window, the window for the controller, and then the root view, which
  // needs the controller's actions.
  auto* hosting = new HostingView(nullptr, panelEnvironment());
  dropdownWindow_ = std::make_unique<DropdownWindow>(hosting);
  dropdown_ = std::make_unique<DropdownController>(*dropdownModel_, *dropdownWindow_, environment_.screens,
                                                   environment_.main, dropdownRoutes());
  hosting->setRootView(View(DropdownRoot{dropdownModel_.get(), settings_.get(), &icons_, router_.get(), dropdown_->actions()}));
  // A change in the content's height moves the edge that has to stay by the tray, so the
  // controller places the window again. It holds a raw pointer: dropdown_ must live as long as the
  // view can report sizes.
  hosting->setOnSizeChange([controller = dropdown_.get()] { controller->schedulePlacement(); });
}

SpeedTestWindowController::Environment AppDelegate::speedTestEnvironment() {
  SpeedTestWindowController::Environment environment;
  environment.main = &environment_.main;
  environment.timeLocaleId = environment_.timeLocaleId;
  // The zone is read once here, whereas the model and the welcome get the function and can ask
  // again.
  environment.timeZoneId = environment_.timeZone();
  environment.placement = windowPlacement_;
  environment.openLink = linkOpener(environment_.desktop);
  // Read from the board whenever the speed test asks, not captured now, when no sample has been
  // taken. A machine without an entry or without a snapshot gives a null pointer.
  environment.ollamaSeen = [this] {
    const MachineEntry* entry = model_->board().entry(MachineID::thisMac());
    return SpeedTestWindowModel::OllamaSeen::of(entry && entry->snapshot ? &*entry->snapshot : nullptr);
  };
  return environment;
}

DropdownRoutes AppDelegate::dropdownRoutes() {
  // The routes keep this reference, so the router must exist before they are made and must not be
  // replaced afterwards.
  WindowRouter& router = *router_;
  DropdownRoutes routes;
  routes.opened = [&router] { router.track(UsageEvent::dropdownOpened); };
  routes.showDetail = [&router](const MachineID& machine) { router.showDetail(machine); };
  routes.toggleFloatingPanel = [&router] { router.toggleFloatingPanel(); };
  routes.showSettings = [&router] { router.showSettings(); };
  routes.quit = environment_.quit;
  routes.showAIModelsSettings = [&router] { router.showAIModelsSettings(); };
  routes.showSpeedTest = [&router] { router.showSpeedTest(); };
  routes.openFloatingPanelLayout = [&router](const std::string& layout) { router.openFloatingPanel(layout); };
  routes.sendFeedback = [this] { sendFeedback(); };
  routes.openOllama = ollamaStarter_->action();
  routes.showUpdate = [this] { updates_->checkNow(); };
  return routes;
}

// Callbacks still queued hold weak pointers to alive_. Dropping it in the body, before any member
// is destroyed, keeps them from running against a half-destroyed delegate.
AppDelegate::~AppDelegate() { alive_.reset(); }

std::shared_ptr<MachineSource> AppDelegate::makeSource() {
  // The mock source needs none of the demand boxes; the live one shares them, so settings changed
  // later reach it without a new source.
  if (settings_->dataSource() == DataSource::mock) {
    return std::make_shared<MockMachineSource>(MockMachineSource::forApp());
  }
  return environment_.makeLiveSource(demand_);
}

void AppDelegate::didFinishLaunching() {
  // The launch may be announced more than once; a second status item and second board observers
  // would double all the work that follows.
  if (launched_) return;
  launched_ = true;
  statusItem_ = std::make_unique<StatusItemController>(*model_, *settings_, *dropdown_, environment_.main,
                                                       environment_.appearance, environment_.paletteScheme,
                                                       runReview_.get());
  statusItem_->setMenu(trayMenu());
  // Made before the board observers, since boardChanged reports each sample to it. Its host
  // question is only asked then, by which time startBehindTheTray has made the watch.
  makeTrayFallback();
  model_->onBoardChange([this, alive = std::weak_ptr<int>(alive_)] {
    if (!alive.expired()) boardChanged();
  });
  model_->onBoardChange([this, alive = std::weak_ptr<int>(alive_)] {
    if (!alive.expired()) settingsWindow_->boardChanged();
  });
  // The item's first picture is the strip before any sample; the model's first sample and
  // everything else would only delay it.
  auto startBehind = [this, alive = std::weak_ptr<int>(alive_)] {
    if (!alive.expired()) startBehindTheTray();
  };
  // With a hook, the rest waits until the tray item has been shown. Without one it runs at once,
  // inside this call. The closure checks alive_ because the hook may fire after the delegate has
  // ended.
  if (environment_.afterTrayFirstShown) {
    environment_.afterTrayFirstShown(std::move(startBehind));
  } else {
    startBehind();
  }
}

void AppDelegate::startBehindTheTray() {
  // terminated_ covers a quit that comes before the tray's first picture: starting the model then
  // would begin sampling after the histories were saved.
  if (startedBehindTheTray_ || terminated_) return;
  startedBehindTheTray_ = true;
  // First: the windows, the welcome and the first sample's strip draw text, which waits for it.
  if (environment_.preloadFontConfiguration) environment_.preloadFontConfiguration();
  // Its questions to the bus and the display are round trips the first picture need not wait
  // for; the tray fallback first asks it at the first sample.
  if (!environment_.trayHostAvailable) trayHostWatch_ = std::make_unique<TrayHostWatch>();
  // Only titled windows carry the menu, and none shows before this; Qt's menu bar also loads
  // every image format plug-in for its icons.
  mainMenu_ = std::make_unique<MainMenuBar>(makeMainMenu(), [this](MenuCommand command) { runMenuCommand(command); });
  mainMenu_->attachToApplicationWindows();
  // Before the model starts, so the publisher follows the board from its first sample, and before
  // followSettings, whose temperature callback uses widgets_ without a null check.
  makeWidgetPublisher();
  model_->start();
  if (environment_.readGPUWorkingSet) model_->startGPUWorkingSetRefresh(environment_.readGPUWorkingSet);
  followSettings();
  makeAlerts();
  updates_->startChecking();
  // Needs statusItem_ and trayFallback_, both made in didFinishLaunching, to say where the monitor
  // is. It also makes welcome_, which the bench commands below use without a check.
  showWelcome();
  floatingPanel_->openAfterLaunch();
  if (hasArgument(environment_.arguments, "-openDetail")) openDetailAfterLaunch();
  startSelfChecks();
  // Comes at the end, so a command cannot arrive before the windows it opens and closes exist.
  benchControl_ = BenchControl::fromEnvironment([this](const std::string& command) { return runBenchCommand(command); });
  log().info("launched on the {} data source", settings_->dataSource() == DataSource::mock ? "mock" : "live");
}

std::string AppDelegate::runBenchCommand(const std::string& command) {
  // A titled window closes as its close button closes it.
  const auto closeWindow = [](DesktopWindow* window) {
    // A window that has not been opened yet may be null; closing it then does nothing, and the
    // command still answers "done".
    if (window) window->widget()->close();
  };
  // Commands match by their whole text: "open settings" is found, while "open" or "open settings "
  // with a trailing space gives "unknown". The details and the review share one window, so both
  // close commands act on detail_.
  const std::map<std::string, std::function<void()>> commands{
      {"open settings", [this] { router_->showSettings(); }},
      {"close settings", [this] { settingsWindow_->close(); }},
      {"open details", [this] { router_->showDetail(MachineID::thisMac()); }},
      {"close details", [this, closeWindow] { closeWindow(detail_->window()); }},
      {"open review", [this] { router_->openRecordedRequest(""); }},
      {"close review", [this, closeWindow] { closeWindow(detail_->window()); }},
      {"open floatingPanel", [this] { floatingPanel_->open(); }},
      {"close floatingPanel", [this] { floatingPanel_->close(false); }},
      {"open speedTest", [this] { router_->showSpeedTest(); }},
      {"close speedTest", [this, closeWindow] { closeWindow(speedTest_->window()); }},
      {"open welcome", [this] { welcome_->show(); }},
      {"close welcome", [this, closeWindow] { closeWindow(welcome_->window()); }},
      {"open dropdown", [this] { openDropdown(); }},
      {"close dropdown", [this] { dropdown_->close(); }},
  };
  const auto found = commands.find(command);
  if (found == commands.end()) return "unknown";
  found->second();
  // Says that the action was called, not that the window has finished opening or closing.
  return "done";
}

void AppDelegate::startSelfChecks() {
  const LaunchArguments& arguments = environment_.arguments;
  const bool dropdownCheck = hasArgument(arguments, DropdownSelfCheck::argument);
  const bool settingsCheck = hasArgument(arguments, SettingsSelfCheck::argument);
  if (!dropdownCheck && !settingsCheck) return;
  // One timer serves both checks and is a member because they go on after this method has
  // returned. Without a check argument it is not made.
  checkTimer_ = std::make_unique<QtCheckTimer>(environment_.clock);
  if (settingsCheck) {
    SettingsSelfCheck::start({*settingsWindow_, router_.get()}, *checkTimer_,
                             selfCheckReadingSeconds(arguments, SettingsSelfCheck::readingSeconds));
  }
  // Both checks may be asked for in one launch; the settings check has then been started already.
  if (!dropdownCheck) return;
  DropdownSelfCheck::start({*dropdown_, *dropdownModel_, *dropdownWindow_, *router_, *model_, demand_.ioReport,
                            environment_.screens, environment_.main, arguments, environment_.measurementLocaleId},
                           *checkTimer_, selfCheckReadingSeconds(arguments, DropdownSelfCheck::readingSeconds));
}

void AppDelegate::makeAlerts() {
  // Without a notification centre alerts_ stays empty: there would be nowhere to show an alert.
  if (!environment_.notifications) return;
  alerts_ = AlertController::make(
      *model_, *settings_, router_.get(), environment_.arguments,
      {*environment_.notifications, std::make_shared<NotificationPermission>(*environment_.notifications),
       environment_.sleepWake, environment_.main, environment_.clock, environment_.wallClock, environment_.timeZone});
}

void AppDelegate::openDetailAfterLaunch() {
  router_->showDetail(MachineID::thisMac());
  const DesktopWindow* window = detail_->window();
  // The window may be missing even after the router was asked to show it; then nothing is printed.
  if (!window) return;
  const Rect frame = window->frame();
  std::printf("Detail window open: %d x %d, seen %s\n", int(frame.size.width), int(frame.size.height),
              detail_->selection()->isVisible() ? "true" : "false");
  // Standard output is buffered when it goes to a pipe or a file, so without the flush a waiting
  // script might see the line only at exit. Sizes are cut to whole numbers: a frame 900.5 wide
  // prints as 900.
  std::fflush(stdout);
}

void AppDelegate::followSettings() {
  // The followers are tied to alive_, so they end with the delegate and need not be removed one by
  // one.
  const std::weak_ptr<const void> owner = alive_;
  MainExecutor& main = environment_.main;
  followChanges(main, owner, [this] { return settings_->watchesOllama(); },
                [this](bool on) { demand_.ollamaSwitch->set(on); });
  followChanges(main, owner, [this] { return settings_->extraRunnerPorts(); },
                [this](const std::vector<std::int64_t>& ports) { demand_.extraPorts->set(ports); });
  // Following a recorder folder belongs to real sampling with Ollama watched.
  followChanges(main, owner,
                [this] { return settings_->dataSource() != DataSource::mock && settings_->watchesOllama(); },
                [this](bool can) { runReview_->setCanFollow(can); });
  // The process-wide unit is set by the settings themselves; the widgets get it at once.
  followChanges(main, owner, [this] { return settings_->temperatureUnit(); },
                [this](TemperatureUnit) { widgets_->publishNow(); }, FirstValue::skip);
  // Follows the union of parts rather than the layout. The result is entered under the menu bar's
  // own viewer, so it does not overwrite what other viewers ask for in the same demand.
  followChanges(main, owner, [this] { return menuBarParts(settings_->menuBarLayout()); },
                [this](IOReportParts parts) { demand_.ioReport->set(parts, IOReportDemand::Viewer::menuBar); });
}

void AppDelegate::makeTrayFallback() {
  TrayFallback::Parts parts;
  parts.hostAvailable = environment_.trayHostAvailable;
  parts.otherKindHostAvailable = environment_.otherKindTrayHostAvailable;
  // An environment that answers for itself replaces both questions, and startBehindTheTray then
  // makes no watch either.
  if (!parts.hostAvailable) {
    // A host of the kind the tray item does not speak would leave nothing on screen, and so
    // would any host while the watcher has not said which kind the item speaks: it is not built.
    // The watch starts behind the tray, before the first sample asks.
    parts.hostAvailable = [this] {
      const std::optional<TrayKind> kind = StatusItem::boundKind();
      // Three things must hold: the item is bound to a kind, the watch exists, and a host of that
      // kind is there. If the first or second fails, this question and the one below both answer
      // no.
      return kind && trayHostWatch_ && trayHostWatch_->availableTo(*kind);
    };
    parts.otherKindHostAvailable = [this] {
      const std::optional<TrayKind> kind = StatusItem::boundKind();
      return kind && trayHostWatch_ && trayHostWatch_->availableTo(otherTrayKind(*kind));
    };
  }
  parts.makeContent = [this](View restartNotice) -> QWidget* {
    auto* hosting = new HostingView(nullptr, panelEnvironment());
    // Shows the same model, settings and actions as the tray's dropdown, so the window and the
    // dropdown cannot show different readings. The root is built again for each window because a
    // view belongs to one hosting view.
    DropdownRoot dropdown{dropdownModel_.get(), settings_.get(), &icons_, router_.get(), dropdown_->actions()};
    hosting->setRootView(VStack(HorizontalAlignment::center, 0, {std::move(restartNotice), View(std::move(dropdown))}));
    // The cards are drawn for the dropdown's dark tint: the window shows them on it, opaque and
    // square, as a framed window has its own corners.
    auto* background = new DropdownBackground(hosting, 0);
    background->setTintOpacity(1);
    // The background must report its new size to the layout itself when the cards grow or shrink,
    // or the window would keep its old size hint.
    background->setOnContentResized([background] { background->updateGeometry(); });
    return background;
  };
  // The shown window counts as an open dropdown for the model, which serves both.
  parts.setShown = [this](bool shown) { dropdownModel_->setOpen(shown); };
  parts.quit = environment_.quit;
  // A missing value reads as not told, so a new installation gets the message.
  parts.toldBefore = [this] { return defaults_.boolValue(kTrayFallbackToldKey).value_or(false); };
  // A check run tells nobody anything, and so asks for nothing either.
  NotificationCenter* notifications = environment_.notifications;
  // In the other case tell stays empty, and trayNotices_ is not made.
  if (notifications && !CheckRun::isCheckRun(environment_.arguments)) {
    trayNotices_ = std::make_unique<NotificationPermission>(*notifications);
    // Told only once the message was shown: a desktop without a notification server tells it
    // the next time the window opens where one answers.
    parts.tell = [this](const std::string& title, const std::string& body) {
      const OutgoingNotification notice{
          kTrayFallbackNotice, title, body, {{OutgoingNotification::monitorWindowKey, kTrayFallbackNotice}}, false};
      // The answer can come after the delegate has ended, hence the weak pointer; defaults_ would
      // be gone by then.
      trayNotices_->post(notice, [this, alive = std::weak_ptr<int>(alive_)](bool shown) {
        if (shown && !alive.expired()) defaults_.set(kTrayFallbackToldKey, true);
      });
    };
  }
  parts.showTrayItem = [this] { statusItem_->item().show(); };
  parts.restart = environment_.restart;
  // The present time is the start from which the fallback can measure how long a host has been
  // missing; boardChanged passes times of the same clock.
  trayFallback_ = std::make_unique<TrayFallback>(std::move(parts), environment_.clock.now());
}

void AppDelegate::boardChanged() {
  // Told first, because this sample may open or close the fallback window, and tellWelcomeItsPlace
  // asks right after whether it is shown.
  if (trayFallback_) trayFallback_->sampled(environment_.clock.now());
  if (welcome_ && welcome_->isShown()) tellWelcomeItsPlace();
  // Made-up machines are kept out of the usage events; the steps above still run for them.
  if (settings_->dataSource() == DataSource::mock) return;
  if (Usage* usage = router_->usage()) usage->noteBoard(*model_, environment_.wallClock.now());
}

void AppDelegate::reopen() {
  // Without a tray, the monitor's window is its place.
  if (trayFallback_ && trayFallback_->raise()) return;
  openSettings();
}

void AppDelegate::openDropdown() {
  if (dropdown_->isVisible()) return;
  // Covers both a status item that is not made yet and one whose place is unknown; each leads to
  // the screen corner below.
  if (auto anchor = statusItem_ ? statusItem_->dropdownAnchor() : std::nullopt) {
    dropdown_->show(*anchor);
    return;
  }
  // Nothing known of the item yet: the top right of the primary screen, where trays usually are.
  const std::vector<ScreenInfo> screens = environment_.screens.screens();
  if (screens.empty()) return;
  const Rect visible = screens.front().visibleFrame;
  // An empty rectangle stands for the item. A visible frame from (0, 0) with 1920 by 1040 gives a
  // point at (1920, 1040), and the controller places the dropdown by it as by a real anchor.
  dropdown_->show(Rect{{visible.maxX(), visible.maxY()}, {0, 0}});
}

void AppDelegate::runMenuCommand(MenuCommand command) {
  switch (command) {
    case MenuCommand::openSettings: openSettings(); break;
    case MenuCommand::sendFeedback: sendFeedback(); break;
    case MenuCommand::copyDiagnostics: copyDiagnostics(); break;
    // Commands not listed have no action here and are passed over.
    default: break;
  }
}

std::vector<StatusItemMenuEntry> AppDelegate::trayMenu() {
  std::vector<StatusItemMenuEntry> entries;
  for (const TrayMenuItem& item : makeTrayMenu()) {
    std::function<void()> action;
    switch (item.action) {
      case TrayMenuItem::Action::open: action = [this] { openDropdown(); }; break;
      // The command is copied out, since the item belongs to a list that ends with the loop. Each
      // item with this action must carry a command, as the optional is read without a check.
      case TrayMenuItem::Action::command: action = [this, command = *item.command] { runMenuCommand(command); }; break;
      case TrayMenuItem::Action::quit: action = environment_.quit; break;
    }
    // A separator gets a null action whatever its action field says, so it cannot be triggered.
    entries.push_back({item.title, item.isSeparator() ? nullptr : std::move(action)});
  }
  return entries;
}

void AppDelegate::openSettings() { router_->showSettings(); }

void AppDelegate::sendFeedback() {
  // The address is looked up at each use, so a value stored in the defaults takes effect without a
  // restart.
  openFeedbackMail(FeedbackLink::subject, model_->board(), environment_.desktop,
                   FeedbackLink::supportEmail(defaults_.string(FeedbackLink::supportEmailKey)),
                   environment_.systemRoot);
}

void AppDelegate::copyDiagnostics() {
  // The qualifier is needed: inside the class the bare name finds this member, which takes no
  // arguments, and hides the free function.
  vorbel::copyDiagnostics(model_->board(), environment_.desktop, environment_.systemRoot);
}

void AppDelegate::screensChanged() {
  // The dropdown and the floating panel handle the change themselves and at once; only the titled
  // windows wait for the posted step.
  dropdown_->screensChanged();
  floatingPanel_->screensChanged();
  // Qt hands the windows of a screen that went away to another one (at its scale) only after
  // telling of the change, so the titled windows are placed once that is done.
  environment_.main.post([this, alive = std::weak_ptr<int>(alive_)] {
    if (!alive.expired()) bringWindowsOntoScreens();
  });
}

void AppDelegate::bringWindowsOntoScreens() {
  // A window that was never opened is null and is skipped. The welcome is checked separately
  // because its controller does not exist before showWelcome.
  for (DesktopWindow* window : {detail_->window(), settingsWindow_->window(), speedTest_->window(),
                                welcome_ ? welcome_->window() : nullptr}) {
    if (window) windowPlacement_.bringOntoScreens(*window);
  }
}

void AppDelegate::willTerminate() {
  // The flag is shared with willExitWithoutQuitting: whichever runs first does the saving, and the
  // other returns. It also stops a late startBehindTheTray.
  if (terminated_) return;
  terminated_ = true;
  floatingPanel_->appWillTerminate();
  // Comes before saveHistories, which stops the model, because the last widget file is built from
  // the board and the histories. It can hold the main thread for up to a second. A quit before
  // startBehindTheTray finds no publisher, hence the check.
  if (widgets_) widgets_->willTerminate();
  runReview_->stopFollowing();
  ollamaStarter_->finish();
  model_->stopGPUWorkingSetRefresh();
  defaults_.saveUnsaved();  // a change an earlier write failed to keep (a full disk)
  saveHistories();
}

void AppDelegate::willExitWithoutQuitting() {
  // A shorter ending that keeps only what would be lost, the settings and the histories. The
  // widgets are not marked as stopped, and the review and the Ollama starter are not wound up.
  if (terminated_) return;
  terminated_ = true;
  defaults_.saveUnsaved();
  saveHistories();
  log().notice("ended without the orderly quit; the history was saved");
}

void AppDelegate::saveHistories() {
  // Sampling stops first, so that the flush which follows covers the last samples and none is
  // added behind it.
  model_->stop();
  // A false answer means that the wait ended before the flushes did. The quit goes on regardless
  // and leaves only this line in the log.
  if (!AppModel::waitForFlushes(model_->flushHistories())) {
    log().notice("quit before every history was saved");
  }
}

}  // namespace vorbel
