// The settings and welcome windows' controllers on a fed app model, offscreen: window size,
// the window's keys, reuse on a second show, the search index following the board, and the
// welcome window's once-per-user showing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QWheelEvent>

#include "Platform/Base/DefaultsStore.h"
#include "Platform/Desktop/Hosting/HostingView.h"
#include "tests/Platform/Base/TempFolder.h"
#include "tests/Support/ScopedEnvironment.h"
#include "tests/Vorbel/FedModel.h"
#include "tests/Vorbel/Windows/SmallScreen.h"
#include "Vorbel/Services/SettingsUpdates.h"
#include "Vorbel/Windows/SettingsWindowController.h"
#include "Vorbel/Windows/WelcomeWindowController.h"

namespace vorbel {
namespace {

using testing::TempFolder;

// A login item service for the tests that reports the item as off and writes its counts through
// references to the fixture. The service itself is handed over to a LoginItem as a unique_ptr, so
// the fixture's counters are how a test sees what was asked of it.
class CountingLoginService final : public LoginItemService {
 public:
  // `changes` may be left null by fixtures that count status reads alone; changed() checks for
  // that before counting.
  explicit CountingLoginService(int& reads, int* changes = nullptr) : reads_(reads), changes_(changes) {}
  LoginItemStatus status() const override {
    // status() is const, yet it may count: constness covers the reference, not the int it refers
    // to.
    ++reads_;
    return LoginItemStatus::off;
  }
  // Registering and unregistering add to the same counter, so a count of 0 means neither was asked
  // for. The status stays off after both.
  Expected<void, std::string> registerItem() override { return changed(); }
  Expected<void, std::string> unregisterItem() override { return changed(); }
  void openLoginItems() override {}

 private:
  Expected<void, std::string> changed() {
    if (changes_) ++*changes_;
    return {};
  }
  int& reads_;
  int* changes_;
};

// Builds a settings controller on a fed model, with its defaults in a temporary folder. The order
// of the fields matters: each is built from those above it, and they are destroyed in reverse, so
// the controller goes before the settings, model and counters its services refer to.
class SettingsWindowControllerTest : public ::testing::Test {
 protected:
  using Services = SettingsWindowController::Services;

  // Tests that need another setup take this value, change a field such as `placement`, and build
  // their own controller from it. `chosen` takes the place of the fixture's settings; the caller
  // must keep that object alive as long as the controller.
  Services services(AppSettings* chosen = nullptr) {
    return {.model = fed.model,
            .settings = chosen ? *chosen : settings,
            .makeLoginItem =
                [this] {
                  // Counts the calls of the factory, not the status reads, so a test can tell one
                  // item read twice from two items read once.
                  ++loginItemsMade;
                  return std::make_unique<LoginItem>(std::make_unique<CountingLoginService>(statusReads), true);
                },
            .ioReport = ioReport};
  }

  // The event is built straight into the caller's object by returning a temporary, so no QKeyEvent
  // has to be copied.
  static QKeyEvent key(int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    return QKeyEvent(QEvent::KeyPress, code, modifiers);
  }

  // Looks for an exact id in the search index as it stands now. After feeding a snapshot, call
  // boardChanged() first, as the index tests do.
  bool hasEntry(const std::string& id) {
    const auto& entries = controller.navigation().entries();
    return std::any_of(entries.begin(), entries.end(), [&](const SettingsEntry& e) { return e.id == id; });
  }

  testing::FedModel fed;
  TempFolder folder;
  // Written below the temporary folder, so what one test stores, such as `welcomeShown`, does not
  // reach the next test.
  DefaultsStore defaults{"com.kelmora.vorbel", folder.path()};
  AppSettings settings{defaults, {"/usr/bin/vorbel"}, "en_US"};
  std::shared_ptr<IOReportDemand> ioReport = std::make_shared<IOReportDemand>();
  int loginItemsMade = 0;
  int statusReads = 0;
  // Stays last: services() reads `fed`, `settings` and `ioReport`, which must be constructed by
  // then.
  SettingsWindowController controller{services()};
};

TEST(SettingsWindowSize, HeightIsSixtyLessThanTheScreenUpTo720) {
  // 900 less 60 would be 840, so the limit of 720 holds; 700 gives 640 and 420 gives 360. With no
  // known screen height the full 720 is used.
  const std::pair<std::optional<double>, double> cases[] = {{900, 720}, {700, 640}, {420, 360}, {std::nullopt, 720}};
  for (const auto& [visible, height] : cases) EXPECT_EQ(SettingsWindowController::contentHeight(visible), height);
}

TEST_F(SettingsWindowControllerTest, TheWindowIsAsTallAsTheScreenItOpensOnAllows) {
  testing::PointerOnAShortScreen screens;
  Services onShort = services();
  // The placement has to be in the services before the controller is built from them; the
  // fixture's own controller is left unused here.
  onShort.placement = WindowPlacement(screens.screens);
  SettingsWindowController shown{onShort};
  shown.show();
  const double expected = SettingsWindowController::contentHeight(screens.shortArea.size.height);
  EXPECT_EQ(shown.hostingView()->height(), expected) << "the whole sidebar and page in the window";
  shown.close();
}

TEST_F(SettingsWindowControllerTest, ShowingTwiceReusesTheWindowAndRereadsTheLoginItem) {
  // The window is made by show(), and from then until close() the IOReport demand lists something
  // as showing.
  controller.show();
  DesktopWindow* first = controller.window();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->isVisible());
  EXPECT_FALSE(ioReport->showing().empty());
  // Taken after the first show, so the comparison at the end counts just the reads that closing
  // and showing again bring.
  const int reads = statusReads;
  controller.close();
  EXPECT_FALSE(first->isVisible());
  EXPECT_TRUE(ioReport->showing().empty());
  controller.show();
  // The same pointer means close() hid the window and kept it. One item made and more status reads
  // together mean the kept login item was read again.
  EXPECT_EQ(controller.window(), first);
  EXPECT_EQ(loginItemsMade, 1);
  EXPECT_GT(statusReads, reads);
  controller.close();
}

TEST_F(SettingsWindowControllerTest, ComingBackToTheAppRereadsTheLoginItemOnlyWhileTheWindowIsOpen) {
  // Runs before show(), so a controller that read the status on activation alone would be caught
  // by the count of 0.
  controller.applicationBecameActive();  // never shown: nothing to read
  EXPECT_EQ(statusReads, 0);
  controller.show();
  int reads = statusReads;
  controller.applicationBecameActive();
  EXPECT_GT(statusReads, reads);
  controller.close();
  // The count is taken anew after close(), so reads made while showing or closing do not blur the
  // last check.
  reads = statusReads;
  controller.applicationBecameActive();
  EXPECT_EQ(statusReads, reads);
}

TEST_F(SettingsWindowControllerTest, TheAlertsPageReadsTheNotificationServerAgainEachTimeTheWindowComesBack) {
  NotificationAuthorization server = NotificationAuthorization::unreachable;
  int reads = 0;
  Services withServer = services();
  // The callback captures `server` by reference and answers before it returns, so a later
  // assignment to `server` decides what the next reading says.
  withServer.readNotificationAccess = [&](std::function<void(NotificationAccess)> done) {
    ++reads;
    done(notificationAccess(server));
  };
  SettingsWindowController alerts{withServer};
  // Brings the view up to date and tells whether the page carries the note about a missing
  // notification service. It searches the text outline of the accessibility tree, so it checks
  // what the page says rather than its pixels.
  const auto noteShown = [&] {
    // The first pass reads the access, the second draws the answer.
    alerts.hostingView()->flush();
    alerts.hostingView()->flush();
    const std::string outline = alerts.hostingView()->graph().accessibilityTree().outline();
    EXPECT_EQ(outline.find("will ask"), std::string::npos) << "nothing on this desktop asks";
    return outline.find("No notification service is running, so alerts can't be shown.") != std::string::npos;
  };
  // The page is chosen before the window opens, so the first flush already builds the alerts page
  // and asks for the access.
  alerts.navigation().show(SettingsPage::alerts);
  alerts.show();
  EXPECT_TRUE(noteShown());

  // A notification server starts while the window is hidden; it is shown again on the same page.
  alerts.close();
  server = NotificationAuthorization::authorized;
  // Noted just before the window returns. The changed note shows the new answer was used, and the
  // higher count shows it came from a fresh reading.
  int before = reads;
  alerts.show();
  EXPECT_FALSE(noteShown());
  EXPECT_GT(reads, before);

  // The server goes away while the window stays open; coming back to the app tells.
  server = NotificationAuthorization::unreachable;
  before = reads;
  // No close() and show() in between: the activation alone must lead to the new reading.
  alerts.applicationBecameActive();
  EXPECT_TRUE(noteShown());
  EXPECT_GT(reads, before);
  alerts.close();
}

// Edit Layouts… also scrolls its page back to the layout controls at the top, each time.
TEST_F(SettingsWindowControllerTest, TheFloatingPanelsEditLayoutsAndTheAIModelsCommandsOpenTheirPage) {
  // Holds a command as a pointer to a member function, so one loop can run them all on the
  // fixture's controller.
  struct Case {
    void (SettingsWindowController::*command)();
    SettingsPage page;
    bool scrollsToTop;
  };
  // The layouts command is listed twice on purpose: its second run must ask for the scroll again,
  // though it was asked for before.
  const Case cases[] = {{&SettingsWindowController::showFloatingPanelLayouts, SettingsPage::floatingPanel, true},
                        {&SettingsWindowController::showFloatingPanelLayouts, SettingsPage::floatingPanel, true},
                        {&SettingsWindowController::showAIModels, SettingsPage::aiModels, false}};
  for (const Case& c : cases) {
    // Starting on another page with a search typed in makes the command change both; otherwise the
    // checks on page and query could pass without it doing anything.
    controller.navigation().show(SettingsPage::menuBar);
    controller.navigation().setQuery("temp");
    // scrollsToTop() is a running count, so a repeated request can be told from an old one. The
    // layouts command must raise it by one, the AI models command must leave it as it was.
    const std::uint64_t scrollsBefore = controller.navigation().scrollsToTop();
    (controller.*c.command)();
    EXPECT_EQ(controller.navigation().page(), c.page);
    EXPECT_EQ(controller.navigation().query(), "");
    EXPECT_EQ(controller.navigation().scrollsToTop(), scrollsBefore + (c.scrollsToTop ? 1 : 0)) << rawValue(c.page);
    EXPECT_TRUE(controller.window()->isVisible());
    controller.close();
  }
}

TEST_F(SettingsWindowControllerTest, WindowKeysWalkFocusUndoTheSearchAndClose) {
  controller.show();
  // With two stops, Tab goes to the first, `search`, and Shift-Tab from there wraps round to the
  // last, `a`. Qt reports Shift-Tab as Key_Backtab, hence the code in the second event.
  controller.navigation().setFocusStops({{"search", SettingsFocusStop::Zone::sidebar}, {"a", SettingsFocusStop::Zone::page}});
  EXPECT_TRUE(controller.handleKey(key(Qt::Key_Tab)));
  EXPECT_EQ(controller.navigation().focusRequest()->id, "search");
  EXPECT_TRUE(controller.handleKey(key(Qt::Key_Backtab, Qt::ShiftModifier)));
  EXPECT_EQ(controller.navigation().focusRequest()->id, "a");

  // Escape works in two steps: with a query it clears the query and keeps the window, and with an
  // empty query it closes the window.
  controller.navigation().setQuery("cpu");
  EXPECT_TRUE(controller.handleKey(key(Qt::Key_Escape)));
  EXPECT_EQ(controller.navigation().query(), "");
  EXPECT_TRUE(controller.window()->isVisible()) << "the first Escape only ends the search";
  EXPECT_TRUE(controller.handleKey(key(Qt::Key_Escape)));
  EXPECT_FALSE(controller.window()->isVisible());

  controller.show();
  // Ctrl-W closes in one step even while a search is typed in, and unlike Escape it leaves the
  // query alone.
  controller.navigation().setQuery("cpu");
  EXPECT_TRUE(controller.handleKey(key(Qt::Key_W, Qt::ControlModifier)));
  EXPECT_FALSE(controller.window()->isVisible());
  EXPECT_EQ(controller.navigation().query(), "cpu") << "closing keeps the search";
}

// The top of the first element the page column shows below the title and the header, in the
// window: how far the page is scrolled.
double topOfPageText(HostingView& view, const std::string& text) {
  // The tree is held in a local because find() returns a pointer to a node, which is read on the
  // next line.
  const AccessibilityNode tree = view.graph().accessibilityTree();
  const AccessibilityNode* element = tree.find(text);
  // An element that is not found gives -1, which the test's check for a top of at least 0 turns
  // into a failure.
  return element ? element->frame.minY() : -1;
}

// A closed window keeps no views and runs none for new samples; opened again it shows the page,
// the search and the scroll the user left.
TEST_F(SettingsWindowControllerTest, AClosedWindowLetsItsViewsGoAndOpensAgainWhereTheUserLeftIt) {
  fed.model.start();
  controller.navigation().show(SettingsPage::alerts);
  controller.show();
  // The reference is used across close() and the second show(), so the test relies on the hosting
  // view outliving its tree of views.
  HostingView& view = *controller.hostingView();
  view.flush();
  const std::string element = "Floating panel warnings";
  const double top = topOfPageText(view, element);
  ASSERT_GE(top, 0);
  // Qt counts 120 for one notch of a common wheel, so -240 is two notches down. The content moves
  // up, and the element's top must come out smaller than before.
  QWheelEvent wheel({400, 400}, view.mapToGlobal(QPointF(400, 400)), {}, {0, -240}, Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(&view, &wheel);
  view.flush();
  const double scrolled = topOfPageText(view, element);
  ASSERT_LT(scrolled, top);
  controller.close();
  // The tree is looked for once the events posted by closing have run, not straight after close().
  QCoreApplication::processEvents();
  EXPECT_FALSE(view.holdsTree());
  const int flushes = view.flushCount();
  // Each round sends a sample, runs what it posted to the model's main executor and then lets Qt
  // handle its own events, so an update for the closed window would show in the flush count.
  for (int second : {1, 2, 3}) {
    fed.source->sendLive(second);
    testing::runPosted(fed.main);
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(view.flushCount(), flushes) << "nothing is brought up to date for a closed window";
  controller.show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(view.holdsTree());
  EXPECT_EQ(controller.navigation().page(), SettingsPage::alerts);
  // The position must match exactly the one after the wheel turn; a page opened afresh would have
  // the element back at `top`.
  EXPECT_EQ(topOfPageText(view, element), scrolled);
  controller.close();
  fed.model.stop();
}

// An open page that shows no readings draws nothing and brings nothing up to date as samples
// keep coming: on a busy machine every redraw costs. (The menu bar, floating panel and AI models
// pages preview this machine's readings.)
TEST_F(SettingsWindowControllerTest, AnOpenPageWithoutReadingsDrawsNothingForNewSamples) {
  fed.model.start();
  for (SettingsPage page : {SettingsPage::general, SettingsPage::alerts, SettingsPage::widgets, SettingsPage::about}) {
    SCOPED_TRACE(rawValue(page));
    controller.navigation().show(page);
    controller.show();
    HostingView& view = *controller.hostingView();
    // One sample and a flush come before the counts are taken, so the page's first drawing is not
    // mistaken for a redraw caused by a sample.
    fed.source->sendLive(0);
    testing::runPosted(fed.main);
    view.flush();
    QCoreApplication::processEvents();
    // Paints and flushes are compared separately: a page could be brought up to date without being
    // painted, and that is unwanted work too.
    const int paints = view.paintCount(), flushes = view.flushCount();
    for (int second : {1, 2, 3}) {
      fed.source->sendLive(second);
      testing::runPosted(fed.main);
      QCoreApplication::processEvents();
    }
    EXPECT_EQ(view.paintCount(), paints);
    EXPECT_EQ(view.flushCount(), flushes);
    controller.close();
    QCoreApplication::processEvents();
  }
  fed.model.stop();
}

TEST_F(SettingsWindowControllerTest, TheIndexFollowsOllamaAndTheLayoutKind) {
  EXPECT_FALSE(hasEntry("ollamaSetting.OLLAMA_MODELS"));
  fed.model.start();
  MetricsSnapshot snapshot = testing::snapshotAt(1);
  // An empty OllamaStats is enough: the entry depends on the reading being present, not on what it
  // holds.
  snapshot.ollama = OllamaStats{};
  fed.source->send({MachineID::thisMac(), MachineStatus::live, snapshot});
  testing::runPosted(fed.main);
  // The controller is told of the new board by hand here; the checks on the index and on the last
  // sighting follow this call.
  controller.boardChanged();
  EXPECT_TRUE(hasEntry("ollamaSetting.OLLAMA_MODELS"));
  EXPECT_EQ(controller.ollamaLastSeen(), (OllamaLastSeen{testing::wallAt(1), 0}));

  // Turning the watch off removes the entry at the next boardChanged(), while the time of the last
  // sighting stays at second 1 although a sample for second 2 has come in.
  settings.setWatchesOllama(false);
  fed.source->sendLive(2);
  testing::runPosted(fed.main);
  controller.boardChanged();
  EXPECT_FALSE(hasEntry("ollamaSetting.OLLAMA_MODELS"));
  EXPECT_EQ(controller.ollamaLastSeen(), (OllamaLastSeen{testing::wallAt(1), 0})) << "silence keeps the record";
  fed.model.stop();
}

// Made-up readings that show Ollama say nothing of the Ollama on this machine: the details ask
// it only when the settings read the real data source.
TEST_F(SettingsWindowControllerTest, OnlyRealReadingsLetTheOllamaDetailsAskOllama) {
  fed.model.start();
  MetricsSnapshot snapshot = testing::snapshotAt(1);
  snapshot.ollama = OllamaStats{};
  fed.source->send({MachineID::thisMac(), MachineStatus::live, snapshot});
  testing::runPosted(fed.main);
  // Pairs the command line with the version reads expected. The same Ollama snapshot is on the
  // board in each case, so the arguments alone decide between 1 and 0.
  for (const auto& [arguments, asked] : std::vector<std::pair<std::vector<std::string>, int>>{
           {{"/usr/bin/vorbel"}, 1}, {{"/usr/bin/vorbel", "-mock"}, 0}, {{"/usr/bin/vorbel", "-dataSource", "mock"}, 0}}) {
    SCOPED_TRACE(arguments.back());
    int versionReads = 0;
    OllamaDetails::Readers readers;
    readers.version = [&versionReads] {
      ++versionReads;
      return std::optional<std::string>("0.9.0");
    };
    // The last argument runs a read at once on the calling thread, so no other thread is involved
    // and the count is settled after runUntilIdle().
    OllamaDetails details({fed.main, fed.clock, readers, [](std::function<void()> read) { read(); }});
    AppSettings chosen{defaults, arguments, "en_US"};
    Services withDetails = services(&chosen);
    withDetails.ollamaDetails = &details;
    // Declared after `details` and `chosen`, so it is destroyed before them at the end of each
    // round.
    SettingsWindowController reading{withDetails};
    reading.boardChanged();
    fed.main.runUntilIdle();
    EXPECT_EQ(versionReads, asked);
  }
  fed.model.stop();
}

TEST(SearchableMenuBarItems, CoreClassesTheChipLacksAreLeftOutUnlessShown) {
  ChipProfile chip = ChipProfile::unknown();
  // An empty core count means the chip has no such cores, which is what leaves the super core item
  // out; the performance count of 8 keeps its item in.
  chip.superCores.reset();
  chip.performanceCores = 8;
  const auto has = [](const std::vector<MenuBarItem>& items, MenuBarItem item) {
    return std::find(items.begin(), items.end(), item) != items.end();
  };
  const MenuBarLayout none(std::vector<MenuBarEntry>{});
  EXPECT_FALSE(has(searchableMenuBarItems(none, &chip), MenuBarItem::superCoreLoad));
  EXPECT_TRUE(has(searchableMenuBarItems(none, &chip), MenuBarItem::performanceCoreLoad));
  // Without a chip profile nothing can be ruled out, so the super core item stays searchable.
  EXPECT_TRUE(has(searchableMenuBarItems(none, nullptr), MenuBarItem::superCoreLoad));
  // An item already in the layout stays searchable even on a chip without those cores.
  const MenuBarLayout shown({{MenuBarItem::superCoreLoad, MenuBarForm::number, true}});
  EXPECT_TRUE(has(searchableMenuBarItems(shown, &chip), MenuBarItem::superCoreLoad));
}

// Adds the welcome window's services to the settings fixture and shares its model, defaults and
// read counter. The inherited settings controller is never shown in these tests, so the status
// reads come from the welcome window.
class WelcomeWindowTest : public SettingsWindowControllerTest {
 protected:
  WelcomeWindowController::Services welcomeServices() {
    return {.model = fed.model, .settings = settings, .defaults = defaults, .usageAvailable = true,
            .makeLoginItem = [this] {
              return std::make_unique<LoginItem>(std::make_unique<CountingLoginService>(statusReads, &loginChanges),
                                                 true);
            }};
  }
  // Sends a key to the window as the desktop would, to the widget that has the focus.
  static void press(WelcomeWindowController& welcome, int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent event = key(code, modifiers);
    QApplication::sendEvent(welcome.hostingView(), &event);
  }

  int loginChanges = 0;
};

TEST_F(WelcomeWindowTest, ShowsOncePerUserNeverInACheckRunAndRunsItsActionOnce) {
  // All three controllers here add to this one counter, so a final 1 also shows that neither the
  // check run nor the later start ran its action.
  int closed = 0;
  {
    WelcomeWindowController checkRun(welcomeServices());
    // A check run must leave no trace: were `welcomeShown` stored here, the real first start below
    // would no longer show the window.
    EXPECT_FALSE(checkRun.showIfFirstRun({"/usr/bin/vorbel", "-dropdownSelfCheck"}, [&] { ++closed; }));
    EXPECT_FALSE(defaults.boolValue("welcomeShown").has_value());
  }
  WelcomeWindowController welcome(welcomeServices());
  EXPECT_TRUE(welcome.showIfFirstRun({"/usr/bin/vorbel"}, [&] { ++closed; }));
  EXPECT_EQ(defaults.boolValue("welcomeShown"), true);
  ASSERT_NE(welcome.window(), nullptr);
  EXPECT_TRUE(welcome.window()->isVisible());
  welcome.done();
  // The second call finds the window closed already and must not run the action again.
  welcome.done();
  EXPECT_EQ(closed, 1);

  // A new controller on the same defaults stands for the next start of the app. It finds
  // `welcomeShown` and does not even make a window.
  WelcomeWindowController later(welcomeServices());
  EXPECT_FALSE(later.showIfFirstRun({"/usr/bin/vorbel"}, [&] { ++closed; }));
  EXPECT_EQ(later.window(), nullptr);
}

TEST_F(WelcomeWindowTest, TheLoginItemIsReadAgainOnComingBackToTheAppOnlyWhileTheWindowIsOpen) {
  WelcomeWindowController welcome(welcomeServices());
  welcome.applicationBecameActive();  // never shown: nothing to read
  EXPECT_EQ(statusReads, 0);
  ASSERT_TRUE(welcome.showIfFirstRun({"/usr/bin/vorbel"}, [] {}));
  int reads = statusReads;
  welcome.applicationBecameActive();
  EXPECT_GT(statusReads, reads);
  welcome.done();
  reads = statusReads;
  welcome.applicationBecameActive();
  EXPECT_EQ(statusReads, reads);
  // show() opens the window without the first-run check, which would answer false now that
  // `welcomeShown` is stored.
  welcome.show();  // shown again: the same item, read again
  EXPECT_GT(statusReads, reads);
}

TEST_F(WelcomeWindowTest, EscapeClosesTheWindowAndRunsItsActionOnce) {
  int closed = 0;
  WelcomeWindowController welcome(welcomeServices());
  ASSERT_TRUE(welcome.showIfFirstRun({"/usr/bin/vorbel"}, [&] { ++closed; }));
  // The key goes to a widget inside the window rather than to the controller, so the test also
  // covers the way a key press takes through Qt.
  QWidget* content = welcome.window()->widget()->findChild<QWidget*>();
  ASSERT_NE(content, nullptr);
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(content, &escape);
  EXPECT_FALSE(welcome.window()->isVisible());
  EXPECT_EQ(closed, 1);
}

// Tab and Shift-Tab walk the two switches and Done, round and round; Return presses Done
// wherever the focus is and leaves the switch it was on as it was; Space flips that switch.
TEST_F(WelcomeWindowTest, TabReachesDoneAndReturnPressesItFromAnySwitch) {
  int closed = 0;
  WelcomeWindowController welcome(welcomeServices());
  ASSERT_TRUE(welcome.showIfFirstRun({"/usr/bin/vorbel"}, [&] { ++closed; }));
  ViewGraph& graph = welcome.hostingView()->graph();
  std::vector<std::optional<std::string>> walked;
  // Three Tabs reach openAtLogin, shareUsage and Done, and the fourth wraps to openAtLogin. The
  // first Shift-Tab wraps back to Done and the second ends on shareUsage, where the Space below is
  // pressed.
  for (const int code : {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Backtab}) {
    press(welcome, code);
    walked.push_back(graph.focusedId());
  }
  EXPECT_EQ(walked, (std::vector<std::optional<std::string>>{"openAtLogin", "shareUsage", "Done", "openAtLogin", "Done",
                                                             "shareUsage"}));

  press(welcome, Qt::Key_Space);
  EXPECT_FALSE(settings.sharesUsage()) << "Space flips the focused switch";
  press(welcome, Qt::Key_Backtab);
  // Stops here if the focus is elsewhere, since the check on `loginChanges` means something only
  // with the login switch focused.
  ASSERT_EQ(graph.focusedId(), "openAtLogin");
  press(welcome, Qt::Key_Return);
  EXPECT_EQ(loginChanges, 0) << "Return leaves the login item alone";
  EXPECT_FALSE(welcome.window()->isVisible());
  EXPECT_EQ(closed, 1);
}

// The clock in the menu bar picture is written in the user's locale: 24-hour in en_GB.
TEST_F(WelcomeWindowTest, ItsClockFollowsTheUsersLocale) {
  auto picture = [this](const std::string& locale) {
    // Set before the controller is made and kept until the picture is taken, so both the building
    // and the drawing of the window see this locale.
    testing::ScopedEnvironment language("LC_ALL", locale);
    WelcomeWindowController welcome(welcomeServices());
    welcome.show();
    return welcome.window()->widget()->grab().toImage();
  };
  const QImage british = picture("en_GB.UTF-8");
  // A null picture would differ from a real one and let the comparison below pass for the wrong
  // reason.
  ASSERT_FALSE(british.isNull());
  EXPECT_NE(british, picture("en_US.UTF-8"));
}

TEST_F(WelcomeWindowTest, OnASmallScreenTheWindowFitsAndItsContentScrollsBothWays) {
  // The area of 300 by 300 leaves 120 pt too little width for the 420 pt welcome, so sideways
  // scrolling is needed as well as up and down.
  WelcomeWindowController welcome(welcomeServices());
  welcome.show();
  // Far narrower than the welcome's 420 pt as well as too low for it.
  EXPECT_TRUE(testing::reachesAllItsContentOn(*welcome.window(), Rect{{0, 0}, {300, 300}}));
}

}  // namespace
}  // namespace vorbel
