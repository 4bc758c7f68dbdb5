/*
 * Builds the settings and welcome window pictures from made-up state. A settings picture starts as
 * a SceneDescription; makeSettingsScene turns it into a Scene that owns the store, settings,
 * navigation, board and Ollama data, and returns a SettingsView that points into that Scene. The
 * Scenes sit in a static deque because the views are drawn after the function has returned. The
 * small helpers make the layouts, boards and alert rules by which the descriptions differ. Both
 * windows take their clock from one fixed date.
 */
#include "Vorbel/Screenshots/SettingsScreenshots.h"

#include <deque>
#include <filesystem>
#include <memory>

#include <stdlib.h>

#include "MockSource/MockGenerator.h"
#include "MockSource/MockHistory.h"
#include "MonitorModel/AppSettings.h"
#include "MonitorModel/LoginItem.h"
#include "MonitorModel/Settings/SettingsSearch.h"
#include "MonitorUI/Settings/SettingsView.h"
#include "MonitorUI/Settings/SettingsControls.h"
#include "MonitorUI/Settings/WelcomeView.h"
#include "Platform/Base/CalendarMath.h"
#include "Platform/Base/DefaultsStore.h"
#include "Platform/Base/Uuid.h"
#include "Platform/ViewKit/Shape.h"
#include "Vorbel/Screenshots/LocalAIScreenshotFixtures.h"
#include "Vorbel/Screenshots/MenuBarScreenshots.h"

namespace vorbel {

namespace {

namespace AI = LocalAIScreenshotFixtures;

// 4 November 2026, 13:46:40 UTC.
const std::chrono::system_clock::time_point fixedScreenshotDate{std::chrono::seconds(1'793'800'000)};

// One scratch folder for every scene's store, removed when the process ends.
class ScratchFolder {
 public:
  ScratchFolder() {
    // mkdtemp replaces the six X letters in place, so pattern holds the real path afterwards. On
    // failure path_ stays empty, which the destructor takes as nothing to remove.
    std::string pattern = (std::filesystem::temp_directory_path() / "vorbel-screenshots-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ScratchFolder() {
    // The overload with an error_code reports a failed delete through its argument, where the
    // plain one could throw out of the destructor.
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

const std::filesystem::path& scratchFolder() {
  static const ScratchFolder folder;
  return folder.path();
}

// What one picture's window owns; it lives as long as the process.
struct Scene {
  // The random part of the name gives each scene a store of its own within the shared folder. This
  // member must stay above settings, which is constructed from it: members are initialised in
  // declaration order.
  DefaultsStore defaults{"settings-screenshot-" + Uuid::random().uuidString(), scratchFolder()};
  AppSettings settings{defaults, {"vorbel"}, "en_US"};
  SettingsNavigation navigation;
  LoginItem loginItem{std::make_unique<FixedLoginService>(LoginItemStatus::needsApproval), true};
  MachineBoard board;
  AI::FixedOllamaDetails details;
  std::optional<OllamaLastSeen> lastSeen;

  Scene(MachineBoard board, OllamaDetailsReading details, std::optional<OllamaLastSeen> lastSeen)
      : board(std::move(board)), details(std::move(details)), lastSeen(lastSeen) {}
};

// What one settings picture differs by; a field that a caller leaves out keeps its default.
// Callers use designated initialisers, which C++ accepts only in declaration order, so moving a
// field can stop the calls below from compiling.
struct SceneDescription {
  SettingsPage page = SettingsPage::general;
  std::string query;
  // When a layout is absent, here or in the next field, its setter is not called and the scene
  // keeps the layout AppSettings started with.
  std::optional<MenuBarLayout> menuBarLayout;
  std::optional<FloatingPanelLayouts> floatingPanelLayouts;
  std::optional<std::string> focused;
  bool watchesOllama = true;
  NotificationAccess notificationAccess = NotificationAccess::allowed;
  std::optional<MachineBoard> board;  // the menu-bar sample board when absent
  OllamaDetailsReading details = AI::standardDetails();
  std::optional<OllamaLastSeen> lastSeen;
  std::vector<AlertRule> alertRules;
  std::optional<AlertRulesGroup::PicturePicker> picturePicker;
};

std::vector<MenuBarItem> everyMenuBarItem() {
  constexpr auto all = allCases<MenuBarItem>();
  return {all.begin(), all.end()};
}

// Each call adds one Scene to the static deque and returns a view holding pointers into it. A
// deque leaves its elements in place when more are added at the end, so the pointers in earlier
// views stay valid; a growing vector could move them.
View makeSettingsScene(const SceneDescription& description) {
  static std::deque<Scene> scenes;
  Scene& scene = scenes.emplace_back(description.board ? *description.board : MenuBarScreenshots::stripBoard(HeatLevel::calm),
                                     description.details, description.lastSeen);
  // A store that kept values from an earlier run of the same name must not leak into the scene.
  scene.defaults.removeDomain();
  if (description.menuBarLayout) scene.settings.setMenuBarLayout(*description.menuBarLayout);
  if (description.floatingPanelLayouts) scene.settings.setFloatingPanelLayouts(*description.floatingPanelLayouts);
  scene.settings.setWatchesOllama(description.watchesOllama);
  scene.settings.setAlertRules(description.alertRules);
  scene.navigation.setEntries(
      SettingsSearch::index(everyMenuBarItem(), FloatingPanelItem::allCases(), true, true, true, false));
  scene.navigation.show(description.page);
  scene.navigation.setQuery(description.query);
  scene.navigation.setFocused(description.focused);
  // Points at the Scene's own board, not the description's, which may be gone by the time the
  // picture is drawn. The lambda below returns a copy at each call.
  const MachineBoard* board = &scene.board;
  SettingsView view;
  view.settings = &scene.settings;
  view.board = [board] { return *board; };
  view.previewMoves = [] { return false; };
  view.loginItem = &scene.loginItem;
  view.usageAvailable = true;
  view.version = "1.0";
  view.quit = view.sendFeedback = view.copyDiagnostics = [] {};
  view.navigation = &scene.navigation;
  view.forPicture = true;
  view.notificationAccess = description.notificationAccess;
  // The fixed clock and the made-up history's time zone keep the times worked out from them the
  // same on every run.
  view.now = [] { return fixedScreenshotDate; };
  view.timeZoneId = MockHistory::timeZone();
  const std::optional<OllamaLastSeen>* lastSeen = &scene.lastSeen;
  view.ollamaLastSeen = [lastSeen] { return *lastSeen; };
  view.ollamaDetails = &scene.details;
  view.openSpeedTest = [] {};
  view.home = AI::home;
  view.floatingPanelIsOpen = [] { return false; };
  view.setFloatingPanelOpen = view.appPickerOpened = [](bool) {};
  view.picturePicker = description.picturePicker;
  return View(view);
}

// The AI models page over one local-AI board.
View aiModelsScene(AI::Scenario scenario, OllamaDetailsReading details = AI::standardDetails()) {
  // Board and details are chosen apart: the nothingLoaded board is pictured once with
  // versionOnlyDetails and once with installedDetails.
  return makeSettingsScene({.page = SettingsPage::aiModels, .board = AI::localAIBoard(scenario), .details = std::move(details)});
}

MenuBarLayout localAIStripLayout() {
  return MenuBarLayout::defaultLayout().showingAtEnd(MenuBarItem::aiMemory).showingAtEnd(MenuBarItem::modelsLoaded);
}

// The built-in layouts with the local-AI one chosen.
FloatingPanelLayouts localAIPanelLayouts() {
  FloatingPanelLayouts layouts = FloatingPanelLayouts::defaultLayouts();
  layouts.select("localAI");
  return layouts;
}

// The default layout and then, in order, each item shown after the ones shown before it.
MenuBarLayout wideStripLayout() {
  // Each call returns the layout that the next one works on, so the order of the showingAtEnd
  // calls is the order of the added items.
  return MenuBarLayout::defaultLayout()
      .showingAtEnd(MenuBarItem::gpuTemp)
      .setting(MenuBarItem::power, MenuBarForm::number)
      .showingAtEnd(MenuBarItem::power)
      .showingAtEnd(MenuBarItem::networkDown)
      .showingAtEnd(MenuBarItem::everyCore);
}

// The default layouts and a nine-stat "Builds" column at 120 percent, chosen, with the delete
// of a "Scratch" layout still offered for undo.
FloatingPanelLayouts customPanelLayouts() {
  FloatingPanelLayouts layouts = FloatingPanelLayouts::defaultLayouts();
  using I = MenuBarItem;
  std::vector<FloatingPanelItem> items;
  for (I item : {I::cpuTemp, I::gpuTemp, I::cpuLoad, I::gpuLoad, I::memoryPressure, I::gpuClock, I::swap, I::power,
                 I::efficiencyCoreLoad}) {
    items.push_back(FloatingPanelItem::stat(item));
  }
  // setShape and setSize name no layout, so they run after Builds is added and before Scratch is.
  // Scratch has no items and is added only to be removed, which leaves the undo offer. The last
  // select names builds by its id, so the choice does not rest on what the removal left chosen.
  layouts.add(items, "Builds", "builds");
  layouts.setShape(FloatingPanelShape::column);
  layouts.setSize(FloatingPanelSize(120));
  layouts.add({}, "Scratch", "scratch");
  layouts.remove("scratch");
  layouts.select("builds");
  return layouts;
}

// The rule the app-picker pictures open.
const Uuid& fixedRuleID() {
  // The app rule and the picker that opens on it must carry the same id. As a static it is made
  // once, so the two would agree even if the text did not parse and the random fallback were used.
  static const Uuid id = Uuid::fromString("00000000-0000-0000-0000-0000000000A1").value_or(Uuid::random());
  return id;
}

// CPU load above 90% for 10 s, and Xcode's CPU above 200% for 30 s.
std::vector<AlertRule> sampleAlertRules() {
  using Stat = AlertRule::Stat;
  // The first rule takes a new random id at each call, since nothing refers to it; the app rule
  // takes the fixed one so that appPickerScene can name it.
  return {AlertRule::make(Uuid::random(), Stat::cpuLoad, std::nullopt, AlertRule::Direction::above, 90, 10),
          AlertRule::make(fixedRuleID(), Stat::appCPU, AlertApp{"Xcode", "com.apple.dt.Xcode"}, std::nullopt, 200, 30)};
}

// This machine on made-up data whose process lists offer apps to pick.
MachineBoard appPickerBoard() {
  MockGenerator generator(MachineID::thisMac(), false, 1);
  // One instant serves both to make the board and to apply the update, so no time lies between the
  // two. The sample itself is generated for the fixed picture date.
  const Instant now = ContinuousClock::shared().now();
  MachineBoard board({MachineInfo::demo()}, now);
  board.apply(MachineUpdate{MachineID::thisMac(), MachineStatus::live, generator.next(nearestWallTime(fixedScreenshotDate))},
              now);
  return board;
}

// The alerts page with the sample rules and the app rule's picker open on made-up apps.
View appPickerScene(std::string search) {
  // The picker's rule id has to belong to one of the rules given beside it, which fixedRuleID
  // ensures. search is the picker's search text, empty in one picture and "re" in the other.
  return makeSettingsScene({.page = SettingsPage::alerts,
                            .board = appPickerBoard(),
                            .alertRules = sampleAlertRules(),
                            .picturePicker = AlertRulesGroup::PicturePicker{fixedRuleID(), std::move(search)}});
}

// Starts from the default layout and switches off each item it shows. setting returns the changed
// layout, so the loop assigns every result back to build on the one before.
MenuBarLayout emptyMenuBarLayout() {
  MenuBarLayout layout = MenuBarLayout::defaultLayout();
  for (const MenuBarEntry& entry : MenuBarLayout::defaultLayout().shown()) layout = layout.setting(entry.item, false);
  return layout;
}

View welcomeScene(LoginItemStatus status, bool sharesUsage) {
  // The view is given a pointer to its login item, so the items outlive this call in a static
  // deque, where adding one at the end leaves the earlier ones in place.
  static std::deque<LoginItem> loginItems;
  LoginItem& login = loginItems.emplace_back(std::make_unique<FixedLoginService>(status), true);
  const MachineBoard board = MenuBarScreenshots::stripBoard(HeatLevel::calm);
  WelcomeView welcome{MenuBarStripModel::make(board.entry(MachineID::thisMac()), MenuBarLayout::defaultLayout(),
                                              MenuBarLabels::icons, false),
                      WelcomeScreenshots::welcomeClock(),
                      MockHistory::timeZone(),
                      settingsTimeLocaleId(true),
                      &login,
                      Binding<bool>::constant(sharesUsage),
                      [] {}};
  // The corners are clipped before the margin and ground are added; clipped last, the rounding
  // would cut the picture's outer corners and leave the window's square. The margin and colour
  // have the same values as in ScreenshotBackdrop, so a change to the common ground has to be made
  // in both places.
  return View(welcome)
      .clipShape(RoundedRectangle(12))
      .padding(32)
      .background(Color::sRGB(20 / 255.0, 21 / 255.0, 26 / 255.0));
}

}  // namespace

const ScreenshotEntries& SettingsScreenshots::entries() {
  using P = SettingsPage;
  // All scenes are built together when the list is first asked for, and drawn later. The
  // temperature unit is not part of a scene: renderScreenshot sets it while drawing, so a Celsius
  // entry repeats the description of another entry and differs only in its file name and third
  // value.
  static const ScreenshotEntries list{
      {"settings.png", makeSettingsScene({.page = P::general}), std::nullopt},
      {"settings-menu-bar.png", makeSettingsScene({.page = P::menuBar}), std::nullopt},
      {"settings-menu-bar-notch.png", makeSettingsScene({.page = P::menuBar, .menuBarLayout = wideStripLayout()}),
       std::nullopt},
      {"settings-menu-bar-keyboard.png", makeSettingsScene({.page = P::menuBar, .focused = "menuBar.cpuLoad.form"}),
       std::nullopt},
      {"settings-menu-bar-form-open.png",
       makeSettingsScene({.page = P::menuBar, .focused = "menuBar.cpuLoad.form.bar"}), std::nullopt},
      {"settings-floating-panel.png", makeSettingsScene({.page = P::floatingPanel}), std::nullopt},
      {"settings-floating-panel-celsius.png", makeSettingsScene({.page = P::floatingPanel}), TemperatureUnit::celsius},
      {"settings-floating-panel-custom.png",
       makeSettingsScene({.page = P::floatingPanel, .floatingPanelLayouts = customPanelLayouts()}), std::nullopt},
      {"settings-floating-panel-custom-celsius.png",
       makeSettingsScene({.page = P::floatingPanel, .floatingPanelLayouts = customPanelLayouts()}),
       TemperatureUnit::celsius},
      {"settings-floating-panel-keyboard.png",
       makeSettingsScene({.page = P::floatingPanel, .focused = "floatingPanel.size"}), std::nullopt},
      {"settings-floating-panel-new.png", makeSettingsScene({.page = P::floatingPanel, .focused = "floatingPanel.new"}),
       std::nullopt},
      {"settings-floating-panel-ai.png",
       makeSettingsScene({.page = P::floatingPanel,
                          .floatingPanelLayouts = localAIPanelLayouts(),
                          .focused = "floatingPanel.picker",
                          .board = AI::localAIBoard(AI::Scenario::models)}),
       std::nullopt},
      {"settings-ai-models.png", aiModelsScene(AI::Scenario::models), std::nullopt},
      {"settings-ai-fit-rule-keyboard.png",
       makeSettingsScene({.page = P::aiModels,
                          .menuBarLayout = localAIStripLayout(),
                          .focused = "fitTightAbove.value",
                          .board = AI::localAIBoard(AI::Scenario::models)}),
       std::nullopt},
      {"settings-menu-bar-ai.png",
       makeSettingsScene(
           {.page = P::menuBar, .menuBarLayout = localAIStripLayout(), .board = AI::localAIBoard(AI::Scenario::models)}),
       std::nullopt},
      {"settings-menu-bar-ai-not-watching.png",
       makeSettingsScene({.page = P::menuBar,
                          .menuBarLayout = MenuBarLayout::defaultLayout().showingAtEnd(MenuBarItem::aiMemory),
                          .watchesOllama = false,
                          .board = AI::localAIBoard(AI::Scenario::models)}),
       std::nullopt},
      {"settings-ai-not-installed.png", aiModelsScene(AI::Scenario::notInstalled), std::nullopt},
      {"settings-ai-not-running.png",
       makeSettingsScene({.page = P::aiModels,
                          .board = AI::absentOllamaBoard(OllamaAbsence::appNotRunning),
                          .lastSeen = OllamaLastSeen{AI::sampleBoardTime() - std::chrono::hours(1), 1}}),
       std::nullopt},
      {"settings-ai-runners.png", aiModelsScene(AI::Scenario::runners), std::nullopt},
      {"settings-ai-command-only.png", aiModelsScene(AI::Scenario::commandOnly), std::nullopt},
      {"settings-ai-nothing-loaded.png", aiModelsScene(AI::Scenario::nothingLoaded, AI::versionOnlyDetails()),
       std::nullopt},
      {"settings-ai-held-nothing-listed.png",
       aiModelsScene(AI::Scenario::heldNothingListed, AI::versionOnlyDetails()), std::nullopt},
      {"settings-ai-installed.png", aiModelsScene(AI::Scenario::nothingLoaded, AI::installedDetails()), std::nullopt},
      {"settings-ai-installed-loaded.png", aiModelsScene(AI::Scenario::oneModel, AI::installedLoadedDetails()),
       std::nullopt},
      {"settings-ai-settings-unreadable.png", aiModelsScene(AI::Scenario::oneModel, AI::unreadableSettingsDetails()),
       std::nullopt},
      {"settings-ai-one-model.png", aiModelsScene(AI::Scenario::oneModel), std::nullopt},
      {"settings-ai-part-on-cpu.png", aiModelsScene(AI::Scenario::partOnCPU), std::nullopt},
      {"settings-ai-wont-fit.png", aiModelsScene(AI::Scenario::wontFit), std::nullopt},
      {"settings-ai-pressure-warm.png", aiModelsScene(AI::Scenario::pressureWarm), std::nullopt},
      {"settings-ai-off.png",
       makeSettingsScene({.page = P::aiModels, .watchesOllama = false, .board = AI::absentOllamaBoard(OllamaAbsence::off)}),
       std::nullopt},
      {"settings-alerts.png", makeSettingsScene({.page = P::alerts}), std::nullopt},
      {"settings-alerts-blocked.png",
       makeSettingsScene({.page = P::alerts, .notificationAccess = NotificationAccess::denied}), std::nullopt},
      {"settings-alerts-not-asked.png",
       makeSettingsScene({.page = P::alerts, .notificationAccess = NotificationAccess::notAsked}), std::nullopt},
      {"settings-alert-rules.png", makeSettingsScene({.page = P::alerts, .alertRules = sampleAlertRules()}),
       std::nullopt},
      {"settings-alert-app-picker.png", appPickerScene(""), std::nullopt},
      {"settings-alert-app-picker-search.png", appPickerScene("re"), std::nullopt},
      {"settings-menu-bar-empty.png", makeSettingsScene({.page = P::menuBar, .menuBarLayout = emptyMenuBarLayout()}),
       std::nullopt},
      {"settings-search-page.png", makeSettingsScene({.page = P::general, .query = "alerts"}), std::nullopt},
      {"settings-widgets.png", makeSettingsScene({.page = P::widgets}), std::nullopt},
      {"settings-about.png", makeSettingsScene({.page = P::about}), std::nullopt},
      {"settings-search.png", makeSettingsScene({.page = P::general, .query = "temp"}), std::nullopt},
  };
  return list;
}

std::chrono::system_clock::time_point WelcomeScreenshots::welcomeClock() {
  using namespace std::chrono;
  // Taking the start of the day first drops the time of day in the fixed date. The 9 hours and 41
  // minutes are elapsed time since midnight, so they read 09:41 as long as the zone's clocks do
  // not change in between.
  return startOfDay(fixedScreenshotDate, MockHistory::timeZone()) + hours(9) + minutes(41);
}

const ScreenshotEntries& WelcomeScreenshots::entries() {
  // Three pictures go through the login item's statuses with usage sharing on; the fourth repeats
  // the first with it off.
  static const ScreenshotEntries list{
      {"welcome.png", welcomeScene(LoginItemStatus::off, true), std::nullopt},
      {"welcome-login-on.png", welcomeScene(LoginItemStatus::on, true), std::nullopt},
      {"welcome-login-needs-approval.png", welcomeScene(LoginItemStatus::needsApproval, true), std::nullopt},
      {"welcome-usage-off.png", welcomeScene(LoginItemStatus::off, false), std::nullopt},
  };
  return list;
}

}  // namespace vorbel
