// The tray item's strip on a fed source: what is drawn again, measured again and told.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>

#include <cmath>

#include "MonitorModel/ModelFakes.h"
#include "Vorbel/FedModel.h"
#include "Vorbel/LoadedReview.h"
#include "MonitorUI/MenuBar/MenuBarStripView.h"
#include "Platform/Base/FakeClock.h"
#include "Platform/Base/TempFolder.h"
#include "Vorbel/Dropdown/DropdownFakes.h"
#include "Vorbel/StatusItem/StatusItemController.h"

namespace vorbel {
namespace {

using testing::FakeDropdownCards;
using testing::FakeDropdownSurface;
using testing::FakeSource;
using testing::TempFolder;

MenuBarLayout showing(std::initializer_list<std::pair<MenuBarItem, MenuBarForm>> items) {
  MenuBarLayout layout;
  // A copy: each step replaces the layout whose entries a reference would point into.
  const std::vector<MenuBarEntry> entries = layout.entries();
  for (const MenuBarEntry& entry : entries) layout = layout.setting(entry.item, false);
  for (auto [item, form] : items) layout = layout.setting(item, true).setting(item, form);
  return layout;
}

class StatusItemControllerTest : public ::testing::Test, protected testing::FedModel {
 protected:
  StatusItemControllerTest() {
    settings.setMenuBarLayout(showing({{MenuBarItem::cpuLoad, MenuBarForm::number}}));
    model.start();
    main.runUntilIdle();
  }

  // One sample of this machine with the CPU at `load` (and memory pressure at `pressure`), a
  // second after the last.
  void sample(double load, double pressure = 0.2) {
    MetricsSnapshot snapshot = testing::snapshotAt(++seconds);
    snapshot.cpu = CPUStats{{CoreStats{0, CoreType::general, load}, CoreStats{1, CoreType::general, load}}, {}};
    MemoryStats memory;
    memory.pressure = pressure;
    memory.pressureLevel = MemoryPressureLevel::normal;
    snapshot.memory = memory;
    source->send({MachineID::thisMac(), MachineStatus::live, snapshot});
    settle();
  }
  // Runs what the follow-ups have posted so far.
  void runQueued() {
    while (main.runUntilIdle() > 0) {}
  }
  // Runs what the update and the follow-ups post, until nothing more comes.
  void settle() {
    testing::runPosted(main);
    while (main.runUntilIdle() > 0) {}
  }

  TempFolder folder;
  DefaultsStore defaults{"com.kelmora.vorbel", folder.path()};
  AppSettings settings{defaults, {"/usr/bin/vorbel"}, "en_US"};
  FakeScreens screens;
  FakeDropdownSurface surface;
  FakeDropdownCards cards;
  DropdownController dropdown{cards, surface, screens, main, {}};
  int seconds = 0;
};

// The item's first picture, before any reading, is the app's mark, which needs no text laid
// out: the strip is measured once it first reads something, and drawn in the same turn.
TEST_F(StatusItemControllerTest, TheStripIsFirstMeasuredWhenItFirstReadsSomething) {
  StatusItemController controller(model, settings, dropdown, main);
  ASSERT_TRUE(controller.drawn().has_value());
  EXPECT_TRUE(controller.drawn()->showsMark);
  EXPECT_EQ(controller.measures(), 0);
  EXPECT_TRUE(controller.item().isVisible() || !StatusItem::hostAvailable());

  for (int i = 0; i < 3 && controller.drawn()->showsMark; ++i) sample(0.20);
  EXPECT_FALSE(controller.drawn()->showsMark);
  EXPECT_EQ(controller.measures(), 1);
  EXPECT_GT(controller.length(), 0);
}

TEST_F(StatusItemControllerTest, ANewValueRedrawsWithoutMeasuringAndAnEqualStripRedrawsNothing) {
  StatusItemController controller(model, settings, dropdown, main);
  for (int i = 0; i < 3; ++i) sample(0.20);
  const int measures = controller.measures(), redraws = controller.redraws();
  const std::string spoken = controller.item().toolTipText();

  sample(0.20);  // the same strip again
  EXPECT_EQ(controller.redraws(), redraws);
  EXPECT_EQ(controller.measures(), measures);

  sample(0.45);
  sample(0.45);  // a changed value shows after two samples
  EXPECT_GT(controller.redraws(), redraws);
  EXPECT_EQ(controller.measures(), measures) << "the strip's layout did not change";
  EXPECT_NE(controller.item().toolTipText(), spoken) << "the spoken reading follows the board";
}

TEST_F(StatusItemControllerTest, LayoutChangesWithinOneTurnLeadToOneMeasure) {
  StatusItemController controller(model, settings, dropdown, main);
  const int measures = controller.measures();
  settings.setMenuBarLayout(showing({{MenuBarItem::cpuLoad, MenuBarForm::bar}}));
  main.runUntilIdle();
  settings.setMenuBarLayout(showing({{MenuBarItem::cpuLoad, MenuBarForm::bar}, {MenuBarItem::memoryPressure, MenuBarForm::number}}));
  settings.setMenuBarLayout(showing({{MenuBarItem::cpuLoad, MenuBarForm::number}, {MenuBarItem::memoryPressure, MenuBarForm::number}}));
  while (main.runUntilIdle() > 0) {}
  EXPECT_EQ(controller.measures(), measures + 2);
}

TEST_F(StatusItemControllerTest, AChangeOfTheTemperatureUnitAloneRebuildsTheStrip) {
  settings.setMenuBarLayout(showing({{MenuBarItem::cpuTemp, MenuBarForm::number}}));
  StatusItemController controller(model, settings, dropdown, main);
  for (int i = 0; i < 3; ++i) {
    MetricsSnapshot snapshot = testing::snapshotAt(++seconds);
    snapshot.temperatures = TemperatureStats{158, std::nullopt, {}};
    source->send({MachineID::thisMac(), MachineStatus::live, snapshot});
    settle();
  }
  const std::string fahrenheit = controller.item().toolTipText();
  settings.setTemperatureUnit(TemperatureUnit::celsius);
  while (main.runUntilIdle() > 0) {}
  EXPECT_NE(controller.item().toolTipText(), fahrenheit) << "the reading is spoken in the new unit";
  settings.setTemperatureUnit(TemperatureUnit::fahrenheit);
}

TEST_F(StatusItemControllerTest, ASquareIconIsDrawnAgainOnlyWhenWhatItShowsChanges) {
  settings.setMenuBarLayout(showing({{MenuBarItem::cpuLoad, MenuBarForm::number}, {MenuBarItem::memoryPressure, MenuBarForm::number}}));
  StatusItemController controller(model, settings, dropdown, main);
  for (int i = 0; i < 3; ++i) sample(0.20, 0.20);
  ASSERT_TRUE(controller.drawn().has_value());
  EXPECT_TRUE(controller.drawn()->fitted.fit.bare) << "no tray without a size of its own allows the strip";
  ASSERT_EQ(controller.drawn()->strip.slots.size(), 1u);
  EXPECT_EQ(controller.drawn()->strip.slots.front().item, MenuBarItem::cpuLoad);
  const int redraws = controller.redraws();

  sample(0.20, 0.60);
  sample(0.20, 0.60);
  EXPECT_NE(controller.shown().slots.back(), controller.shown().slots.front()) << "the strip changed";
  EXPECT_EQ(controller.redraws(), redraws) << "only the reading the icon does not show changed";

  sample(0.45, 0.60);
  sample(0.45, 0.60);
  EXPECT_EQ(controller.redraws(), redraws + 1);
}

// The icon is never a dash or empty tracks: where this machine reads none of the strip's stats
// (the samples here carry no fans and no GPU), the app's mark stands in; one reading is enough
// for the strip.
TEST_F(StatusItemControllerTest, AStripThisMachineReadsNothingOfShowsTheAppsMark) {
  using Item = MenuBarItem;
  using Form = MenuBarForm;
  const struct {
    const char* name;
    MenuBarLayout layout;
    bool mark;
  } strips[] = {
      {"fans alone", showing({{Item::fans, Form::number}}), true},
      {"a GPU bar alone", showing({{Item::gpuLoad, Form::bar}}), true},
      {"fans and a GPU bar", showing({{Item::fans, Form::number}, {Item::gpuLoad, Form::bar}}), true},
      {"fans before the CPU", showing({{Item::fans, Form::number}, {Item::cpuLoad, Form::number}}), false},
      {"a GPU bar beside a CPU bar", showing({{Item::gpuLoad, Form::bar}, {Item::cpuLoad, Form::bar}}), false},
  };
  StatusItemController controller(model, settings, dropdown, main);
  for (const auto& strip : strips) {
    SCOPED_TRACE(strip.name);
    settings.setMenuBarLayout(strip.layout);
    for (int i = 0; i < 3; ++i) sample(0.20);
    ASSERT_TRUE(controller.drawn().has_value());
    EXPECT_EQ(controller.drawn()->showsMark, strip.mark);
    const QImage& picture = controller.picture();
    const QImage mark = withContrastEdge(appMarkPicture(controller.drawn()->room.size, picture.devicePixelRatio()));
    EXPECT_EQ(picture == mark, strip.mark);
  }
}

TEST_F(StatusItemControllerTest, ThePictureFollowsThePanelsScheme) {
  FakeAppearance appearance;
  appearance.value = {ColorScheme::light, false, true};
  const auto darkTheme = [] { return std::optional(ColorScheme::dark); };
  StatusItemController controller(model, settings, dropdown, main, &appearance, darkTheme);
  ASSERT_TRUE(controller.drawn().has_value());
  EXPECT_EQ(controller.drawn()->look, (TrayLook{ColorScheme::light, false})) << "the stated scheme first";
  const int redraws = controller.redraws();
  appearance.set({ColorScheme::dark, false, true});
  EXPECT_EQ(controller.drawn()->look, (TrayLook{ColorScheme::dark, false}));
  EXPECT_EQ(controller.redraws(), redraws + 1);
  appearance.set({ColorScheme::dark, true, true});  // reduce motion alone draws nothing new
  EXPECT_EQ(controller.redraws(), redraws + 1);

  StatusItemController themed(model, settings, dropdown, main, nullptr, [] { return std::optional(ColorScheme::light); });
  EXPECT_EQ(themed.drawn()->look, (TrayLook{ColorScheme::light, false})) << "else the platform theme's";
  StatusItemController unknown(model, settings, dropdown, main);
  EXPECT_EQ(unknown.drawn()->look, (TrayLook{ColorScheme::dark, true})) << "else one that reads on any panel";
}

// The platform theme switches while the app runs: Qt hands the application a new palette.
TEST_F(StatusItemControllerTest, ThePictureFollowsAPaletteChangeWhileRunning) {
  std::optional<ColorScheme> theme = ColorScheme::dark;
  FakeAppearance unstated;
  StatusItemController controller(model, settings, dropdown, main, &unstated, [&] { return theme; });
  ASSERT_EQ(controller.drawn()->look, (TrayLook{ColorScheme::dark, false}));
  const QPalette before = QApplication::palette();
  const int redraws = controller.redraws();

  theme = ColorScheme::light;
  QApplication::setPalette(QPalette(QColor(0x20, 0x20, 0x20), QColor(0xf6, 0xf5, 0xf4)));
  EXPECT_EQ(controller.drawn()->look, (TrayLook{ColorScheme::light, false}));
  EXPECT_EQ(controller.redraws(), redraws + 1);

  theme = std::nullopt;  // the theme went: a look that reads on any panel
  QApplication::setPalette(before);
  EXPECT_EQ(controller.drawn()->look, (TrayLook{ColorScheme::dark, true}));

  // A stated scheme still comes first.
  unstated.set({ColorScheme::light, false, true});
  theme = ColorScheme::dark;
  QApplication::setPalette(QPalette(QColor(0xee, 0xee, 0xee), QColor(0x30, 0x30, 0x30)));
  EXPECT_EQ(controller.drawn()->look, (TrayLook{ColorScheme::light, false}));
  QApplication::setPalette(before);
}

TEST_F(StatusItemControllerTest, AClickOpensTheDropdownUnderTheItemAndTheNextClosesIt) {
  StatusItemController controller(model, settings, dropdown, main);
  screens.list = {ScreenInfo{"", "main", {{0, 0}, {1280, 800}}, {{0, 0}, {1280, 776}}, 1}};
  controller.buttonClicked({{{1256, 776}, {24, 24}}, false});
  EXPECT_TRUE(dropdown.isVisible());
  EXPECT_EQ(surface.shownFrame.maxX(), 1272) << "kept 8 points inside the screen";
  controller.buttonClicked({{{1256, 776}, {24, 24}}, false});
  EXPECT_FALSE(dropdown.isVisible());
  EXPECT_FALSE(cards.open);
}

// The pinned model's item: shown while a model is pinned and a comparison is loaded, with the
// latest speed and trend as its title and in words as its tooltip; gone when unpinned, made
// anew when pinned again.
TEST_F(StatusItemControllerTest, ThePinnedModelsItemComesAndGoesWithThePin) {
  testing::LoadedReview loaded(main);
  StatusItemController controller(model, settings, dropdown, main, nullptr, {}, &loaded.review);
  runQueued();
  EXPECT_FALSE(controller.speedItem()) << "nothing pinned";
  loaded.importRates({40, 40, 40, 40, 40, 20});  // five make the warm baseline
  runQueued();
  EXPECT_FALSE(controller.speedItem()) << "a comparison, but nothing pinned";

  loaded.review.pin(true);
  runQueued();
  ASSERT_TRUE(controller.speedItem());
  EXPECT_TRUE(controller.speedItem()->isVisible());
  EXPECT_EQ(controller.speedTitle(), "Rec \u2193 20 tok/s");
  EXPECT_EQ(controller.speedItem()->toolTipText(), "Recorded request 6, 20 tok/s, Below warm range");
  EXPECT_EQ(controller.speedItemTexts()->figure, "20") << "what a square icon shows";

  loaded.review.select(0);  // the pinned model's row is the selected one
  runQueued();
  EXPECT_EQ(controller.speedTitle(), "Rec  40 tok/s") << "no arrow for the baseline";
  EXPECT_EQ(controller.speedItem()->toolTipText(), "Recorded request 1, 40 tok/s, Warm baseline");

  loaded.review.pin(false);
  runQueued();
  EXPECT_FALSE(controller.speedItem());
  loaded.review.pin(true);
  runQueued();
  ASSERT_TRUE(controller.speedItem());
  EXPECT_EQ(controller.speedTitle(), "Rec  40 tok/s") << "a new item shows the title again";

  loaded.review.reset();  // the comparison goes: so does the item
  runQueued();
  EXPECT_FALSE(controller.speedItem());
}

TEST_F(StatusItemControllerTest, TheMockSourceNeverShowsThePinnedModelsItem) {
  AppSettings mock{defaults, {"/usr/bin/vorbel", "-mock"}, "en_US"};
  ASSERT_EQ(mock.dataSource(), DataSource::mock);
  testing::LoadedReview loaded(main);
  StatusItemController controller(model, mock, dropdown, main, nullptr, {}, &loaded.review);
  loaded.importRates({40, 40});
  loaded.review.pin(true);
  runQueued();
  ASSERT_TRUE(loaded.review.isPinned());
  EXPECT_FALSE(controller.speedItem());
}

// A click on the pinned model's item while the dropdown hangs under the strip moves it under
// the item; a second click there closes it.
TEST_F(StatusItemControllerTest, AClickOnThePinnedModelsItemOpensTheDropdownUnderIt) {
  StatusItemController controller(model, settings, dropdown, main);
  screens.list = {ScreenInfo{"", "main", {{0, 0}, {1280, 800}}, {{0, 0}, {1280, 776}}, 1}};
  controller.buttonClicked({{{1256, 776}, {24, 24}}, false});
  ASSERT_TRUE(dropdown.isVisible());
  const Rect underStrip = surface.shownFrame;
  controller.buttonClicked({{{900, 776}, {60, 24}}, false}, StatusItemController::ClickedItem::speed);
  EXPECT_TRUE(dropdown.isVisible());
  EXPECT_NE(surface.shownFrame, underStrip);
  EXPECT_LT(surface.shownFrame.minX(), 930);
  controller.buttonClicked({{{900, 776}, {60, 24}}, false}, StatusItemController::ClickedItem::speed);
  EXPECT_FALSE(dropdown.isVisible());
}

// Whether the picture is covered everywhere inside the highlight's frame, clear of its rounded
// corners: the content alone always leaves bare spots there.
bool backedThroughout(const QImage& picture) {
  const double ratio = picture.devicePixelRatio();
  const Rect frame = highlightFrame({picture.width() / ratio, picture.height() / ratio});
  for (int y = int(std::ceil(frame.minY() * ratio)); y < int(frame.maxY() * ratio); ++y) {
    for (int x = int(std::ceil((frame.minX() + 5) * ratio)); x < int((frame.maxX() - 5) * ratio); ++x) {
      if (picture.pixelColor(x, y).alpha() == 0) return false;
    }
  }
  return true;
}

// The highlight goes on whichever item the dropdown hangs from, moves with it, and goes when
// the dropdown closes, however it closes.
TEST_F(StatusItemControllerTest, TheItemTheDropdownHangsFromIsHighlightedUntilItCloses) {
  testing::LoadedReview loaded(main);
  StatusItemController controller(model, settings, dropdown, main, nullptr, {}, &loaded.review);
  loaded.importRates({40, 40, 40, 40, 40, 20});
  loaded.review.pin(true);
  runQueued();
  ASSERT_TRUE(controller.speedItem());
  screens.list = {ScreenInfo{"", "main", {{0, 0}, {1280, 800}}, {{0, 0}, {1280, 776}}, 1}};
  const StatusItemClick onStrip{{{1256, 776}, {24, 24}}, false}, onSpeed{{{900, 776}, {60, 24}}, false};
  auto highlightedPictures = [&] {
    return std::pair{backedThroughout(controller.picture()), backedThroughout(controller.speedPicture())};
  };
  EXPECT_EQ(highlightedPictures(), std::pair(false, false));

  controller.buttonClicked(onStrip);
  EXPECT_EQ(controller.highlighted(), StatusItemController::ClickedItem::strip);
  EXPECT_EQ(highlightedPictures(), std::pair(true, false));

  controller.buttonClicked(onSpeed, StatusItemController::ClickedItem::speed);
  EXPECT_EQ(controller.highlighted(), StatusItemController::ClickedItem::speed);
  EXPECT_EQ(highlightedPictures(), std::pair(false, true));

  surface.dismiss();
  EXPECT_EQ(controller.highlighted(), std::nullopt);
  EXPECT_EQ(highlightedPictures(), std::pair(false, false));

  // Opened other than by a click, it hangs from the strip.
  dropdown.show(onStrip.anchor);
  EXPECT_EQ(highlightedPictures(), std::pair(true, false));
  const int redraws = controller.redraws();
  dropdown.handleKey({Qt::Key_Escape});
  EXPECT_EQ(highlightedPictures(), std::pair(false, false));
  EXPECT_EQ(controller.redraws(), redraws + 1);
  dropdown.close();  // closing again draws nothing
  EXPECT_EQ(controller.redraws(), redraws + 1);
}

// A tray host keeps the item's tooltip up while the pointer rests on it, over the dropdown that
// hangs below: while the dropdown is open neither item offers one, whichever it hangs from and
// however it closes.
TEST_F(StatusItemControllerTest, NoTooltipCoversTheOpenDropdown) {
  testing::LoadedReview loaded(main);
  StatusItemController controller(model, settings, dropdown, main, nullptr, {}, &loaded.review);
  loaded.importRates({40, 40, 40, 40, 40, 20});
  screens.list = {ScreenInfo{"", "main", {{0, 0}, {1280, 800}}, {{0, 0}, {1280, 776}}, 1}};
  const StatusItemClick onStrip{{{1256, 776}, {24, 24}}, false}, onSpeed{{{900, 776}, {60, 24}}, false};
  auto offered = [&] {
    return std::pair{controller.item().offersToolTip(), controller.speedItem() && controller.speedItem()->offersToolTip()};
  };

  controller.buttonClicked(onStrip);
  EXPECT_FALSE(controller.item().offersToolTip());
  loaded.review.pin(true);  // an item made while the dropdown is open offers none either
  runQueued();
  ASSERT_TRUE(controller.speedItem());
  EXPECT_EQ(offered(), std::pair(false, false));
  controller.buttonClicked(onStrip);
  EXPECT_EQ(offered(), std::pair(true, true));

  controller.buttonClicked(onSpeed, StatusItemController::ClickedItem::speed);
  EXPECT_EQ(offered(), std::pair(false, false));
  surface.dismiss();
  EXPECT_EQ(offered(), std::pair(true, true));
  EXPECT_NE(controller.item().toolTipText(), "") << "the text is kept for when it is offered again";
}

}  // namespace
}  // namespace vorbel
