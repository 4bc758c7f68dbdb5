#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QPainter>

#include "MockSource/MockGenerator.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Interaction.h"
#include "Platform/ViewKit/Rendering.h"
#include "Platform/ViewKit/ViewGraph.h"
#include "Vorbel/Dropdown/DropdownFooter.h"
#include "Vorbel/Dropdown/DropdownView.h"
#include "Vorbel/LoadedReview.h"

namespace vorbel {
namespace {

const std::vector<FloatingPanelLayoutChoice> kLayouts{{"general", "General", true}, {"heat", "Heat", false}};

// The footer laid out at `width` points, as a screen reader finds it.
AccessibilityNode footerAt(const DropdownFooter& footer, double width) {
  RenderOptions options;
  options.environment.colorScheme = ColorScheme::dark;
  options.size = Size{width, 80};
  return accessibilityTree(View(footer), options);
}

// A view laid out at `size` in the dropdown's dark scheme, as the keyboard and the screen meet it.
struct DarkGraph {
  static EnvironmentValues dark() {
    EnvironmentValues environment;
    environment.colorScheme = ColorScheme::dark;
    return environment;
  }
  DarkGraph(View view, Size size) : size(size) {
    graph.update(std::move(view));
    graph.layout(size);
  }
  QImage drawn() {
    QImage image(int(size.width), int(size.height), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    graph.draw(painter);
    return image;
  }
  void press(Key key) { graph.handleKey({key, {}, KeyModifiers::none}); }

  Size size;
  ViewGraph graph{dark()};
};

TEST(DropdownFooterTest, AReadyUpdateTakesThePlaceOfTheCaption) {
  DropdownFooter footer{std::nullopt, false, kLayouts, {}};
  AccessibilityNode plain = footerAt(footer, 376);
  EXPECT_TRUE(plain.find("Graphs: last 5 min"));
  EXPECT_FALSE(plain.find("Update 1.6 Ready"));

  footer.readyUpdate = "1.6";
  AccessibilityNode ready = footerAt(footer, 376);
  EXPECT_TRUE(ready.find("Update 1.6 Ready"));
  EXPECT_FALSE(ready.find("Graphs: last 5 min"));
}

TEST(DropdownFooterTest, TheLayoutMenuStandsBesideTheFloatingPanelButtonOnlyWithLayouts) {
  EXPECT_TRUE(footerAt(DropdownFooter{std::nullopt, false, kLayouts, {}}, 376).find("Floating panel layouts"));
  EXPECT_FALSE(footerAt(DropdownFooter{std::nullopt, false, {}, {}}, 376).find("Floating panel layouts"));
}

TEST(DropdownFooterTest, TheButtonsCallTheirActions) {
  std::vector<std::string> called;
  DropdownActions actions;
  actions.showDetail = [&](const MachineID& id) { called.push_back("detail " + id.rawValue); };
  actions.showFloatingPanel = [&] { called.push_back("panel"); };
  actions.showSettings = [&] { called.push_back("settings"); };
  actions.quit = [&] { called.push_back("quit"); };
  actions.sendFeedback = [&] { called.push_back("feedback"); };
  DarkGraph footer(View(DropdownFooter{std::nullopt, true, kLayouts, actions}), {376, 80});
  for (const char* title : {"Details\u2026", "Floating Panel", "Settings\u2026", "Quit", "Send Feedback\u2026"}) {
    EXPECT_TRUE(footer.graph.performAccessibilityAction(title, "press")) << title;
  }
  EXPECT_EQ(called, (std::vector<std::string>{"detail this-mac", "panel", "settings", "quit", "feedback"}));
}

TEST(DropdownFooterTest, ANarrowDropdownPutsTheCommandsOnALineOfTheirOwnAbove) {
  const DropdownFooter footer{std::nullopt, false, kLayouts, {}};
  const AccessibilityNode wide = footerAt(footer, 900);
  EXPECT_EQ(wide.find("Quit")->frame.midY(), wide.find("Send Feedback\u2026")->frame.midY());

  const AccessibilityNode narrow = footerAt(footer, 376);
  const Rect quit = narrow.find("Quit")->frame, feedback = narrow.find("Send Feedback\u2026")->frame;
  EXPECT_LT(quit.maxY(), feedback.minY());
  EXPECT_NEAR(quit.maxX(), 376, 1) << "flush right";
  EXPECT_LT(narrow.find("Graphs: last 5 min")->frame.minY(), feedback.maxY());
}

// Every control of the footer stays within the content's 376 points, the floating panel marked
// open or not, with and without the layout menu.
TEST(DropdownFooterTest, TheFooterKeepsWithinTheContentsWidth) {
  for (const bool panelOpen : {false, true}) {
    for (const auto& layouts : {kLayouts, std::vector<FloatingPanelLayoutChoice>{}}) {
      const AccessibilityNode footer = footerAt(DropdownFooter{std::nullopt, panelOpen, layouts, {}}, 376);
      for (const AccessibilityNode* leaf : footer.leaves()) {
        EXPECT_GE(leaf->frame.minX(), -0.01) << leaf->label << (panelOpen ? ", panel open" : "");
        EXPECT_LE(leaf->frame.maxX(), 376.01) << leaf->label << (panelOpen ? ", panel open" : "");
      }
    }
  }
}

// Tab moves the keyboard focus through the footer's buttons, the focused one wears the kit's
// focus ring, and Space presses it.
TEST(DropdownFooterTest, TabShowsTheFocusRing) {
  int details = 0;
  DropdownActions actions;
  actions.showDetail = [&](const MachineID&) { ++details; };
  DarkGraph footer(View(DropdownFooter{std::nullopt, false, kLayouts, actions}), {376, 80});
  const QImage before = footer.drawn();
  footer.press(Key::tab);
  ASSERT_EQ(footer.graph.focusedId(), "Details\u2026");
  EXPECT_NE(footer.drawn(), before);
  footer.press(Key::space);
  EXPECT_EQ(details, 1);
}

// The layouts menu beside Floating Panel is a stop of the Tab walk too; Space or Return shows
// its menu, as Return presses the focused button.
TEST(DropdownFooterTest, TheLayoutMenuIsATabStopAndReturnPressesAsSpaceDoes) {
  for (Key key : {Key::space, Key::returnKey}) {
    std::vector<std::string> pressed;
    DropdownActions actions;
    actions.showDetail = [&](const MachineID&) { pressed.push_back("details"); };
    actions.showFloatingPanel = [&] { pressed.push_back("panel"); };
    DarkGraph footer(View(DropdownFooter{std::nullopt, false, kLayouts, actions}), {376, 80});
    std::vector<std::string> stops;
    for (int i = 0; i < 3; ++i) {
      footer.press(Key::tab);
      stops.push_back(footer.graph.focusedId().value_or("none"));
      footer.press(key);
    }
    EXPECT_EQ(stops, (std::vector<std::string>{"Details\u2026", "Floating Panel", "Floating panel layouts"}));
    EXPECT_EQ(pressed, (std::vector<std::string>{"details", "panel"})) << (key == Key::space ? "Space" : "Return");
    const std::vector<MenuItem>* menu = footer.graph.shownMenu();
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->size(), 2u);
    EXPECT_EQ(menu->at(1).title, "Heat");
  }
}

// This machine's card, live, with these runners.
MachineCardModel thisMachineWith(std::optional<std::vector<RunnerState>> runners, MachineStatus status = MachineStatus::live) {
  const Instant now(std::chrono::seconds(1000));
  MockGenerator generator(MachineID::thisMac(), false, 7);
  MetricsSnapshot snapshot = generator.next(WallTime(std::chrono::seconds(1'731'622'400)));
  snapshot.runners = std::move(runners);
  return MachineCardModel::make({MachineInfo::demo(), status, snapshot, now}, nullptr, now, LastSeenFormat{});
}

// The run card leads the cards while a recorded request is selected, or while live activity is
// asked for and this machine has runners; never without a review.
TEST(DropdownViewRunCard, ShowsWhenTheReviewHasSomethingToShow) {
  ManualExecutor main;
  testing::LoadedReview loaded(main);
  const RunnerState generating{.kind = RunnerKind::ollama, .status = RunnerStatus::generating, .tokensPerSecond = 42};
  auto labels = [](const DropdownView& view) {
    RenderOptions options;
    options.environment.colorScheme = ColorScheme::dark;
    options.size = Size{408, 900};
    const AccessibilityNode tree = accessibilityTree(View(view), options);
    return std::pair(bool(tree.find("Live runner activity")), bool(tree.find("Recorded request 1 \u00B7 Finished")));
  };
  DropdownView view;
  view.cards = {thisMachineWith(std::vector{generating})};
  EXPECT_EQ(labels(view), std::pair(false, false)) << "no review";
  view.review = &loaded.review;
  EXPECT_EQ(labels(view), std::pair(false, false)) << "live activity not asked for";
  loaded.review.setShowsLive(true);
  EXPECT_EQ(labels(view), std::pair(true, false));
  view.cards = {thisMachineWith(std::vector<RunnerState>{})};
  EXPECT_EQ(labels(view), std::pair(false, false)) << "no runners";
  view.cards = {thisMachineWith(std::vector{generating}, MachineStatus::offline)};
  EXPECT_EQ(labels(view), std::pair(false, false)) << "offline";
  loaded.importRates({40});
  EXPECT_EQ(labels(view), std::pair(false, true)) << "a selected request goes before live runners";
}

// Its inspect button asks for the request's details and opens this machine's detail window,
// where the review shows.
TEST(DropdownViewRunCard, InspectOpensTheReview) {
  ManualExecutor main;
  testing::LoadedReview loaded(main);
  loaded.importRates({40});
  loaded.review.setShowsDetails(false);
  std::vector<MachineID> opened;
  DropdownView view;
  view.review = &loaded.review;
  view.actions.showDetail = [&](const MachineID& machine) { opened.push_back(machine); };
  DarkGraph dropdown(View(view), {408, 600});
  ASSERT_TRUE(dropdown.graph.performAccessibilityAction("Inspect request and baseline\u2026", "press"));
  EXPECT_EQ(opened, std::vector<MachineID>{MachineID::thisMac()});
  EXPECT_TRUE(loaded.review.showsDetails());
}

// Tab walks through each card's controls, then the footer's; the focused one wears the focus
// ring and Space presses it.
TEST(DropdownViewKeyboard, TabReachesEveryCardsControls) {
  MachineCardModel studio = thisMachineWith(std::nullopt);
  studio.id = MachineID{"studio"};
  std::vector<std::string> called;
  DropdownView view;
  view.cards = {thisMachineWith(std::nullopt), studio};
  view.actions.toggleExpanded = [&](const MachineID& id) { called.push_back("expand " + id.rawValue); };
  view.actions.showDetail = [&](const MachineID& id) { called.push_back("detail " + id.rawValue); };
  DarkGraph dropdown(View(view), {408, 700});
  std::vector<std::string> stops;
  for (int i = 0; i < 6; ++i) {
    const QImage before = dropdown.drawn();
    dropdown.press(Key::tab);
    stops.push_back(dropdown.graph.focusedId().value_or("none"));
    EXPECT_NE(dropdown.drawn(), before) << "the ring moves to " << stops.back();
    dropdown.press(Key::space);
  }
  EXPECT_EQ(stops, (std::vector<std::string>{"this-mac details", "this-mac expand", "studio details", "studio expand",
                                             "Details\u2026", "Floating Panel"}));
  EXPECT_EQ(called, (std::vector<std::string>{"detail this-mac", "expand this-mac", "detail studio", "expand studio",
                                              "detail this-mac"}));
}

// Four cards in a dropdown 400 pt tall: more than it shows at once.
DropdownView fourCards() {
  DropdownView view;
  view.scrolls = true;
  for (const char* id : {"this-mac", "studio", "mini", "air"}) {
    MachineCardModel card = thisMachineWith(std::nullopt);
    card.id = MachineID{id};
    view.cards.push_back(card);
  }
  return view;
}

// Up, Down, Page Up, Page Down, Home and End scroll a list of cards taller than the dropdown,
// whether a card's control holds the focus, a footer button does or nothing does.
TEST(DropdownViewKeyboard, ScrollKeysScrollTheCards) {
  const DropdownView view = fourCards();
  for (std::string focused : {"", "this-mac details", "Details\u2026"}) {
    DarkGraph dropdown(View(view), {408, 400});
    if (!focused.empty()) {
      ASSERT_TRUE(dropdown.graph.focus(focused));
    }
    const auto firstCardTop = [&] {
      dropdown.graph.layout(dropdown.size);
      for (const FocusStop& stop : dropdown.graph.focusStops())
        if (stop.id == "this-mac details") return stop.frame.minY();
      return -1e9;
    };
    const double top = firstCardTop();
    dropdown.press(Key::downArrow);
    EXPECT_LT(firstCardTop(), top) << "focused: " << focused;
    dropdown.press(Key::end);
    const double end = firstCardTop();
    EXPECT_LT(end, top - 40) << "focused: " << focused;
    dropdown.press(Key::pageUp);
    EXPECT_GT(firstCardTop(), end) << "focused: " << focused;
    dropdown.press(Key::home);
    EXPECT_EQ(firstCardTop(), top) << "focused: " << focused;
  }
}

// Tab through a list of cards taller than the dropdown scrolls each card's control it lands on
// into sight, above the footer, and back up when it wraps around.
TEST(DropdownViewKeyboard, TabScrollsTheFocusedControlIntoSight) {
  DarkGraph dropdown(View(fourCards()), {408, 400});
  const std::vector<FocusStop> stops = dropdown.graph.focusStops();
  double footerTop = 400;
  for (const FocusStop& stop : stops)
    if (stop.id == "Details\u2026") footerTop = stop.frame.minY();
  ASSERT_LT(footerTop, 400);
  for (size_t i = 0; i <= stops.size(); ++i) {
    dropdown.press(Key::tab);
    dropdown.graph.layout(dropdown.size);
    const std::string focused = dropdown.graph.focusedId().value_or("none");
    for (const FocusStop& stop : dropdown.graph.focusStops()) {
      if (stop.id != focused) continue;
      EXPECT_GE(stop.frame.minY(), 0) << focused;
      EXPECT_LE(stop.frame.maxY(), stop.frame.minY() >= footerTop ? 400 : footerTop) << focused;
    }
  }
}

TEST(DropdownViewPicture, RendersTheDropdownAsItOpens) {
  // A live made-up machine, and one that has not been set up.
  const Instant now(std::chrono::seconds(1000));
  MachineInfo demo = MachineInfo::demo();
  demo.name = "Demo";
  MockGenerator generator(MachineID::thisMac(), false, 7);
  const MachineEntry live{demo, MachineStatus::live, generator.next(WallTime(std::chrono::seconds(1'731'622'400))), now};
  MachineInfo studio = MachineInfo::placeholder();
  studio.id = MachineID{"studio"};
  studio.name = "Studio";
  const MachineEntry notSetUp{studio, MachineStatus::notSetUp, std::nullopt, std::nullopt};
  DropdownView view;
  view.cards = {MachineCardModel::make(live, nullptr, now, LastSeenFormat{}),
                MachineCardModel::make(notSetUp, nullptr, now, LastSeenFormat{})};
  view.panelLayouts = kLayouts;
  RenderOptions options;
  options.environment.colorScheme = ColorScheme::dark;
  // On the background the panel gives it: the dark tint over a dark desktop.
  const QImage image = renderImage(
      View(view).background(View(Theme::colors(ColorScheme::dark).dropdownBg)).background(View(Color::gray(0.1))),
      options);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.width(), 2 * 408);
  QDir dir(QCoreApplication::applicationDirPath());
  dir.mkpath("artifacts");
  ASSERT_FALSE(writePng(image, dir.filePath("artifacts/vorbel-dropdown.png").toStdString()).has_value());
}

}  // namespace
}  // namespace vorbel
