#include "Vorbel/Startup/AppDelegate.h"

#include "MockSource/MockMachineSource.h"
#include "Platform/Base/Log.h"
#include "Platform/Base/BuildInfo.h"
#include "Platform/Desktop/Hosting/HostingView.h"
#include "Vorbel/Dropdown/DropdownRoot.h"
#include "Vorbel/Menu/Feedback.h"
#include "Vorbel/Menu/MainMenu.h"
#include "Vorbel/Services/SystemLoginItem.h"
#include "Vorbel/Startup/Following.h"
#include "ZidedezUzar/History/HistoryFile.h"
#include "ZidedezUzar/Snapshot/AppIdentity.h"
#include "ZidedezUzar/Snapshot/FeedbackLink.h"
#include "ZidedezUzar/Snapshot/TemperatureUnit.h"

namespace vorbel {

namespace {

const Logger& log() {
  static const Logger logger("AppDelegate");
  return logger;
}

// The union of the IOReport parts the shown menu-bar items need.
IOReportParts menuBarParts(const MenuBarLayout& layout) {
  IOReportParts parts = IOReportParts::none();
  for (const MenuBarEntry& entry : layout.shown()) parts = parts | ioReportParts(entry.item);
  return parts;
}

}  // namespace

AppDelegate::AppDelegate(AppEnvironment environment)
    : environment_(std::move(environment)),
      workspace_(DesktopAppIcons::standard()),
      icons_(workspace_),
      defaults_(std::string(AppIdentity::bundleID)) {
  // Settings and history kept under the earlier names move to the current ones first.
  AppSettings::migrateDefaults(defaults_, AppIdentity::legacyBundleID);
  HistoryFile::moveLegacyFolder(HistoryFile::legacyFolder(), HistoryFile::standardFolder());
  settings_ = std::make_unique<AppSettings>(defaults_, environment_.arguments, environment_.localeId);
  setCurrentTemperatureUnit(settings_->temperatureUnit());
  HistoryFile::moveLegacy(HistoryFile::standardFolder(), MachineID::legacyBrambel(), MachineID::thisMac());

  demand_ = {std::make_shared<OllamaSwitch>(settings_->watchesOllama()),
             std::make_shared<ExtraPortsBox>(settings_->extraRunnerPorts()),
             std::make_shared<TopListDemand>(false), std::make_shared<IOReportDemand>()};
  model_ = std::make_unique<AppModel>(
      AppModel::Sources{makeSource()},
      [](const std::string& name) { return HistoryFile::standard(name); }, environment_.clock, environment_.main,
      environment_.wallClock, environment_.timeZone);

  router_ = std::make_unique<WindowRouter>(*settings_, nullptr);
  makeSettingsWindow();
  makeDropdown();
}

void AppDelegate::makeSettingsWindow() {
  const Screens& screens = environment_.screens;
  DesktopServices& desktop = environment_.desktop;
  settingsWindow_ = std::make_unique<SettingsWindowController>(SettingsWindowController::Services{
      .model = *model_,
      .settings = *settings_,
      .makeLoginItem = [&desktop] { return makeLoginItem(desktop); },
      .ioReport = demand_.ioReport,
      .visibleHeight = [&screens]() -> std::optional<double> {
        const auto all = screens.screens();
        if (all.empty()) return std::nullopt;
        return all.front().visibleFrame.size.height;
      },
      .quit = environment_.quit,
      .sendFeedback = [this] { sendFeedback(); },
      .copyDiagnostics = [this] { copyDiagnostics(); },
      .timeZone = environment_.timeZone,
      .version = build_info::version,
  });
  router_->setSettingsWindow(settingsWindow_.get());
}

void AppDelegate::showWelcome() {
  DesktopServices& desktop = environment_.desktop;
  welcome_ = std::make_unique<WelcomeWindowController>(WelcomeWindowController::Services{
      .model = *model_,
      .settings = *settings_,
      .defaults = defaults_,
      .usageAvailable = router_->usage() != nullptr,
      .makeLoginItem = [&desktop] { return makeLoginItem(desktop); },
      .timeZone = environment_.timeZone,
  });
  // Usage sharing is followed only once the user has seen its switch.
  const bool shown = welcome_->showIfFirstRun(environment_.arguments, [this, alive = std::weak_ptr<int>(alive_)] {
    if (!alive.expired()) startUsageFollowing();
  });
  if (!shown) startUsageFollowing();
}

void AppDelegate::startUsageFollowing() {
  Usage* usage = router_->usage();
  if (!usage || usageStarted_) return;
  usageStarted_ = true;
  usage->followSharing();
}

void AppDelegate::makeDropdown() {
  dropdownModel_ = std::make_unique<DropdownModel>(*model_, demand_.topLists, demand_.ioReport, environment_.clock);
  auto* hosting = new HostingView();
  dropdownWindow_ = std::make_unique<DropdownWindow>(hosting);
  dropdown_ = std::make_unique<DropdownController>(*dropdownModel_, *dropdownWindow_, environment_.screens,
                                                   environment_.main, dropdownRoutes());
  hosting->setRootView(View(DropdownRoot{dropdownModel_.get(), settings_.get(), &icons_, router_.get(), dropdown_->actions()}));
  hosting->setOnSizeChange([controller = dropdown_.get()] { controller->schedulePlacement(); });
}

DropdownRoutes AppDelegate::dropdownRoutes() {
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
  return routes;
}

AppDelegate::~AppDelegate() { alive_.reset(); }

std::shared_ptr<MachineSource> AppDelegate::makeSource() {
  if (settings_->dataSource() == DataSource::mock) {
    return std::make_shared<MockMachineSource>(MockMachineSource::forApp());
  }
  return environment_.makeLiveSource(demand_);
}

void AppDelegate::didFinishLaunching() {
  if (launched_) return;
  launched_ = true;
  mainMenu_ = std::make_unique<MainMenuBar>(makeMainMenu(), [this](MenuCommand command) {
    switch (command) {
      case MenuCommand::openSettings: openSettings(); break;
      case MenuCommand::sendFeedback: sendFeedback(); break;
      case MenuCommand::copyDiagnostics: copyDiagnostics(); break;
      default: break;
    }
  });
  statusItem_ = std::make_unique<StatusItemController>(*model_, *settings_, *dropdown_, environment_.main,
                                                       environment_.appearance);
  model_->onBoardChange([this, alive = std::weak_ptr<int>(alive_)] {
    if (!alive.expired()) boardChanged();
  });
  model_->onBoardChange([this, alive = std::weak_ptr<int>(alive_)] {
    if (!alive.expired()) settingsWindow_->boardChanged();
  });
  model_->start();
  if (environment_.readGPUWorkingSet) model_->startGPUWorkingSetRefresh(environment_.readGPUWorkingSet);
  followSettings();
  showWelcome();
  log().info("launched on the {} data source", settings_->dataSource() == DataSource::mock ? "mock" : "live");
}

void AppDelegate::followSettings() {
  const std::weak_ptr<const void> owner = alive_;
  MainExecutor& main = environment_.main;
  followChanges(main, owner, [this] { return settings_->watchesOllama(); },
                [this](bool on) { demand_.ollamaSwitch->set(on); });
  followChanges(main, owner, [this] { return settings_->extraRunnerPorts(); },
                [this](const std::vector<std::int64_t>& ports) { demand_.extraPorts->set(ports); });
  followChanges(main, owner, [this] { return menuBarParts(settings_->menuBarLayout()); },
                [this](IOReportParts parts) { demand_.ioReport->set(parts, IOReportDemand::Viewer::menuBar); });
}

void AppDelegate::boardChanged() {
  if (settings_->dataSource() == DataSource::mock) return;
  if (Usage* usage = router_->usage()) usage->noteBoard(*model_, environment_.wallClock.now());
}

void AppDelegate::reopen() { openSettings(); }

void AppDelegate::openSettings() { router_->showSettings(); }

void AppDelegate::sendFeedback() {
  openFeedbackMail(FeedbackLink::subject, model_->board(), environment_.desktop,
                   FeedbackLink::supportEmail(defaults_.string(FeedbackLink::supportEmailKey)),
                   environment_.systemRoot);
}

void AppDelegate::copyDiagnostics() {
  vorbel::copyDiagnostics(model_->board(), environment_.desktop, environment_.systemRoot);
}

void AppDelegate::willTerminate() {
  if (terminated_) return;
  terminated_ = true;
  model_->stopGPUWorkingSetRefresh();
  model_->stop();
  if (!AppModel::waitForFlushes(model_->flushHistories())) {
    log().notice("quit before every history was saved");
  }
}

}  // namespace vorbel
