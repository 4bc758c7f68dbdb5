// The tray item on a real X server: a copy of this program runs on Xvfb with a private session
// bus, where a fake StatusNotifierWatcher sees the item register, change its picture and
// take a click. Every wait is bounded.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QMenu>
#include <QTextDocument>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/Desktop/QtTestSupport.h"
#include "Platform/Desktop/StatusItem/StatusItem.h"
#include "Platform/Desktop/StatusItem/TrayHostWatch.h"
#include "Support/ChildProcess.h"
#include "Support/FakeXEmbedTray.h"
#include "Support/PrivateBus.h"
#include "Support/StatusWatcher.h"

namespace vorbel {
namespace {

using testing::BusPeer;
using testing::FakeXEmbedTray;
using testing::FixtureTree;
using testing::PrivateBus;
using testing::runEventsUntil;
using testing::StatusWatcher;
using testing::XvfbDisplay;

constexpr const char* kChildVariable = "VORBEL_TRAY_TEST_CHILD";
// The tray's slot in device pixels, "WIDTHxHEIGHT"; a width of 0 follows the icon's size hints.
constexpr const char* kSlotVariable = "VORBEL_TRAY_TEST_SLOT";

TEST(StatusToolTipTest, TheSpokenReadingFollowsTheTooltipWhenItSaysMore) {
  EXPECT_EQ(statusToolTip("CPU load, GPU load", "CPU load 12 percent, GPU load 3 percent"),
            "CPU load, GPU load\nCPU load 12 percent, GPU load 3 percent");
  EXPECT_EQ(statusToolTip("Vorbel", "Vorbel"), "Vorbel");
  EXPECT_EQ(statusToolTip("CPU load", ""), "CPU load");
  EXPECT_EQ(statusToolTip("", "This Mac waiting"), "This Mac waiting");
}

const std::string kMarkupName = "<b>Studio</b> & co";

// What Qt's own tooltip shows of a text: like any label, it takes text that looks like markup
// for markup.
std::string shownByQtToolTip(const std::string& text) {
  const QString given = QString::fromStdString(text);
  if (!Qt::mightBeRichText(given)) return text;
  QTextDocument document;
  document.setHtml(given);
  return document.toPlainText().toStdString();
}

TEST(TrayToolTipTest, NamesShowAsWrittenWhoeverDrawsTheTooltip) {
  const std::string texts[] = {kMarkupName, "Studio & co waiting", "a &lt; b", "<i>Lab</i>\nCPU load 12 percent",
                               "CPU load, GPU load\nCPU load 12 percent"};
  for (const std::string& text : texts) {
    EXPECT_EQ(shownByQtToolTip(trayToolTip(text, TrayToolTipReader::qtToolTip)), text);
    EXPECT_EQ(trayToolTip(text, TrayToolTipReader::statusNotifierTitle), text) << "a plain title is sent as it is";
  }
  EXPECT_NE(shownByQtToolTip(kMarkupName), kMarkupName) << "Qt's tooltip would take the name for markup";
}

// ---- the child: runs on X11 with the fake watcher on its session bus ----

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

// The colours of the middle pixel of every picture the item offers.
std::vector<std::uint32_t> middlePixels(BusPeer& peer, const std::string& item) {
  const auto pictures = onWatcher<std::vector<StatusWatcher::Picture>>(
      peer, [&](sd_bus* bus) { return StatusWatcher::pictures(bus, item); });
  std::vector<std::uint32_t> pixels;
  for (const auto& picture : pictures) pixels.push_back(picture.at(picture.width / 2, picture.height / 2));
  return pixels;
}

TEST(StatusItemTrayChild, RegistersChangesItsPictureAndReportsAClick) {
  if (!std::getenv(kChildVariable)) GTEST_SKIP() << "runs inside the X11 test below";
  StatusWatcher watcher(std::getenv("DBUS_SESSION_BUS_ADDRESS"));
  ASSERT_TRUE(StatusItem::hostAvailable());

  StatusItem item;
  std::vector<StatusItemClick> clicks;
  item.setOnClick([&](const StatusItemClick& click) { clicks.push_back(click); });
  item.setImage(filled(Qt::red));
  item.setToolTip("CPU load", "CPU load 12 percent");
  item.show();
  ASSERT_TRUE(runEventsUntil([&] { return !watcher.item().empty(); })) << "the item never registered";
  const std::string name = watcher.item();

  const auto red = middlePixels(watcher.peer(), name);
  ASSERT_FALSE(red.empty());
  for (std::uint32_t pixel : red) EXPECT_EQ(pixel, 0xFFFF0000u);
  EXPECT_EQ(onWatcher<std::string>(watcher.peer(), [&](sd_bus* bus) { return StatusWatcher::toolTipTitle(bus, name); }),
            "CPU load\nCPU load 12 percent");

  // Names from outside reach the host as written: as the tooltip's title, which the protocol
  // keeps plain, with nothing in the description.
  item.setToolTip(kMarkupName + " waiting", "");
  const auto tip = onWatcher<StatusWatcher::ToolTip>(watcher.peer(), [&](sd_bus* bus) { return StatusWatcher::toolTip(bus, name); });
  EXPECT_EQ(tip.title, kMarkupName + " waiting");
  EXPECT_EQ(tip.description, "");
  EXPECT_EQ(item.toolTipText(), kMarkupName + " waiting");

  // Withdrawn (while a dropdown hangs from the item), the host has no tooltip to show over it;
  // offered again, it has the text set meanwhile.
  auto hostsTitle = [&] {
    return onWatcher<std::string>(watcher.peer(), [&](sd_bus* bus) { return StatusWatcher::toolTipTitle(bus, name); });
  };
  item.setToolTipOffered(false);
  EXPECT_EQ(hostsTitle(), "");
  item.setToolTip("CPU load", "CPU load 14 percent");
  EXPECT_EQ(hostsTitle(), "");
  item.setToolTipOffered(true);
  EXPECT_EQ(hostsTitle(), "CPU load\nCPU load 14 percent");

  item.setImage(filled(Qt::blue));
  ASSERT_TRUE(runEventsUntil([&] { return watcher.newIcons() > 0; })) << "no NewIcon signal";
  const auto blue = middlePixels(watcher.peer(), name);
  ASSERT_FALSE(blue.empty());
  for (std::uint32_t pixel : blue) EXPECT_EQ(pixel, 0xFF0000FFu);

  watcher.activate(700, 12);
  ASSERT_TRUE(runEventsUntil([&] { return !clicks.empty(); })) << "the click never arrived";
  EXPECT_TRUE(clicks.front().anchorIsPointer) << "a StatusNotifierItem host does not say where the icon is";
  EXPECT_EQ(clicks.front().anchor.size, (Size{0, 0}));
}

// A host that does not draw the exported menu asks the item to show its own: the menu opens at
// the pointer, and the call is not taken for a click.
TEST(StatusItemContextMenuChild, AHostsContextMenuCallShowsTheItemsMenu) {
  if (!std::getenv(kChildVariable)) GTEST_SKIP() << "runs inside the X11 test below";
  StatusWatcher watcher(std::getenv("DBUS_SESSION_BUS_ADDRESS"));
  StatusItem item;
  int clicks = 0;
  int chosen = 0;
  item.setOnClick([&](const StatusItemClick&) { ++clicks; });
  item.setMenu({{"Open", [&] { ++chosen; }}, {"", {}}, {"Quit", {}}}, ColorScheme::dark);
  item.setImage(filled(Qt::red));
  item.show();
  ASSERT_TRUE(runEventsUntil([&] { return !watcher.item().empty(); })) << "the item never registered";

  watcher.contextMenu(700, 12);
  ASSERT_TRUE(runEventsUntil([] { return QApplication::activePopupWidget() != nullptr; })) << "no menu opened";
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_TRUE(menu);
  ASSERT_EQ(menu->actions().size(), 3);
  EXPECT_EQ(menu->actions().front()->text(), "Open");
  EXPECT_TRUE(menu->geometry().contains(QCursor::pos())) << "the menu opens at the pointer";
  menu->actions().front()->trigger();
  EXPECT_EQ(chosen, 1);
  menu->close();
  EXPECT_EQ(clicks, 0);
}

// Qt's tray asks the watcher, blocking, when the first item is built: a watcher that hangs must
// not stall the start. The item waits for it and reaches the tray once it answers.
TEST(StatusItemHungWatcherChild, TheItemWaitsForAWatcherThatHangsAndRegistersOnceItAnswers) {
  if (!std::getenv(kChildVariable)) GTEST_SKIP() << "runs inside the X11 test below";
  StatusWatcher watcher(std::getenv("DBUS_SESSION_BUS_ADDRESS"));
  watcher.hang();

  StatusItem item;
  item.setImage(filled(Qt::red));
  item.setToolTip("CPU load", "");
  item.show();
  EXPECT_FALSE(StatusItem::boundKind()) << "the kind of tray was settled without the watcher's answer";
  EXPECT_TRUE(item.isVisible());
  bool ran = false;
  QObject context;  // ends the timer with the test, which may stop early
  QTimer::singleShot(10, &context, [&] { ran = true; });
  ASSERT_TRUE(runEventsUntil([&] { return ran; })) << "the main thread is held up";

  watcher.release();
  ASSERT_TRUE(runEventsUntil([&] { return !watcher.item().empty(); })) << "the item never registered";
  EXPECT_EQ(StatusItem::boundKind(), TrayKind::statusNotifier);
  const auto red = middlePixels(watcher.peer(), watcher.item());
  ASSERT_FALSE(red.empty()) << "the picture given while waiting was lost";
  for (std::uint32_t pixel : red) EXPECT_EQ(pixel, 0xFFFF0000u);
}

// A watcher that says a host is registered but does not describe that property: Qt's tray does
// not take it for a host and builds an XEmbed icon, which no tray shows here. The item's kind
// says the same, so whoever waits for a tray to show the item goes on waiting.
TEST(StatusItemUndescribedWatcherChild, TheItemSpeaksTheKindOfTrayQtBuiltIt) {
  if (!std::getenv(kChildVariable)) GTEST_SKIP() << "runs inside the X11 test below";
  StatusWatcher watcher(std::getenv("DBUS_SESSION_BUS_ADDRESS"), StatusWatcher::Description::withoutHostProperty);

  StatusItem item;
  item.setImage(filled(Qt::red));
  item.show();
  ASSERT_TRUE(runEventsUntil([] { return StatusItem::boundKind().has_value(); }));
  EXPECT_EQ(StatusItem::boundKind(), TrayKind::xembed);
  EXPECT_FALSE(StatusItem::hostAvailable()) << "Qt's tray sees a tray for its item after all";
}

// A picture whose every pixel differs from its neighbours, so any resampling shows.
QImage pattern(QSize pixels, double ratio) {
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x * 37 % 256, y * 53 % 256, (x + y) % 2 * 255));
  }
  image.setDevicePixelRatio(ratio);
  return image;
}

// An XEmbed tray at the scale the parent set. One that sizes its slot from the icon's size hints
// gives a square of its height; one that sizes it itself keeps its size. Either way a picture
// drawn for the room the item reports has the slot's pixels and shows in it unchanged.
TEST(StatusItemXEmbedChild, TheSlotIsASquareOfTheTraysHeightAndShowsThePicturePixelForPixel) {
  if (!std::getenv(kChildVariable)) GTEST_SKIP() << "runs inside the X11 test below";
  int width = 0, height = 0;
  ASSERT_EQ(std::sscanf(std::getenv(kSlotVariable), "%dx%d", &width, &height), 2);
  FakeXEmbedTray tray(height, width > 0 ? std::optional(width) : std::nullopt);
  const QSize slot(width > 0 ? width : height, height);
  const double ratio = qApp->devicePixelRatio();

  StatusItem item;
  QImage given;
  auto draw = [&] {
    const Size room = item.iconRoom().size;
    given = pattern(QSize(int(std::ceil(room.width * ratio - 1e-6)), int(std::ceil(room.height * ratio - 1e-6))), ratio);
    item.setImage(given);
  };
  item.setOnRoomChanged(draw);
  draw();
  item.show();
  ASSERT_TRUE(runEventsUntil([&] {
    tray.serve();
    return tray.iconSize() == slot;
  })) << "the slot is " << tray.iconSize().value_or(QSize()).width() << "x" << tray.iconSize().value_or(QSize()).height();
  ASSERT_TRUE(runEventsUntil([&] {
    tray.serve();
    return tray.iconPixels() == given.convertToFormat(QImage::Format_RGB32);
  })) << "the slot does not show the picture's pixels";
  EXPECT_EQ(given.size(), slot) << "the picture was not drawn for the slot's pixels";

  // A narrower picture is centred on whole pixels, unchanged.
  const QImage narrower = pattern(slot - QSize(5, 0), ratio);
  item.setOnRoomChanged({});
  item.setImage(narrower);
  EXPECT_TRUE(runEventsUntil([&] {
    return tray.iconPixels().copy(QRect(QPoint(2, 0), narrower.size())) == narrower.convertToFormat(QImage::Format_RGB32);
  })) << "the narrower picture is not shown unchanged";
}

// The tray resizes the slot after docking: the item's room follows each new size, told by the
// display rather than by a paint, so it also follows a resize Qt's rounded size in points does
// not show (28 to 27 pixels is 22 points either way at scale 1.25) and one that exposes nothing.
TEST(StatusItemXEmbedResizeChild, TheRoomFollowsEverySizeTheTrayGivesTheSlot) {
  if (!std::getenv(kChildVariable)) GTEST_SKIP() << "runs inside the X11 test below";
  FakeXEmbedTray tray(22, 28);
  const double ratio = qApp->devicePixelRatio();
  StatusItem item;
  QImage given;
  item.setOnRoomChanged([&] {
    const Size room = item.iconRoom().size;
    given = pattern(QSize(int(std::ceil(room.width * ratio - 1e-6)), int(std::ceil(room.height * ratio - 1e-6))), ratio);
    item.setImage(given);
  });
  item.setImage(pattern(QSize(28, 22), ratio));
  item.show();
  ASSERT_TRUE(runEventsUntil([&] {
    tray.serve();
    return given.size() == QSize(28, 22);
  })) << "the first slot was never told";

  const QSize slots[] = {{27, 22}, {40, 30}, {28, 22}, {28, 24}};
  for (const QSize& slot : slots) {
    SCOPED_TRACE(std::to_string(slot.width()) + "x" + std::to_string(slot.height()));
    tray.resizeSlot(slot);
    EXPECT_TRUE(runEventsUntil([&] {
      tray.serve();
      return given.size() == slot && item.iconRoom().size == (Size{slot.width() / ratio, slot.height() / ratio});
    })) << "the room stayed " << given.width() << "x" << given.height();
    EXPECT_TRUE(runEventsUntil([&] { return tray.iconPixels() == given.convertToFormat(QImage::Format_RGB32); }))
        << "the slot does not show the picture drawn for it";
  }
}

// ---- the parent: starts Xvfb and the bus, runs a child, bounded ----

// Runs the child tests `filter` on a fresh Xvfb with a private session bus: the kind of tray is
// chosen once per process.
void runChildUnderX11(const std::string& filter, const std::vector<std::string>& more = {}) {
  if (std::getenv(kChildVariable)) GTEST_SKIP() << "this is the child";
  if (!XvfbDisplay::installed()) GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";
  FixtureTree folder;
  PrivateBus bus(folder);

  XvfbDisplay xvfb(folder.root());
  ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start:\n" << xvfb.log();

  std::vector<std::string> environment =
      testing::environmentWithout({"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "QT_QPA_PLATFORMTHEME",
                          "DBUS_SESSION_BUS_ADDRESS", "XDG_CURRENT_DESKTOP", "QT_SCALE_FACTOR", kChildVariable});
  environment.push_back("DISPLAY=" + xvfb.display());
  environment.push_back("QT_QPA_PLATFORM=xcb");
  environment.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus.address());
  environment.push_back(std::string(kChildVariable) + "=1");
  environment.insert(environment.end(), more.begin(), more.end());
  testing::expectChildPasses(folder.root(), filter, environment);
}

TEST(StatusItemUnderX11Test, ATrayHostSeesTheItemRegisterChangeItsPictureAndTakeAClick) {
  runChildUnderX11("StatusItemTrayChild.*");
}

TEST(StatusItemUnderX11Test, AHostThatAsksForTheItemsOwnMenuGetsIt) {
  runChildUnderX11("StatusItemContextMenuChild.*");
}

TEST(StatusItemUnderX11Test, AWatcherThatHangsDoesNotStallTheItem) { runChildUnderX11("StatusItemHungWatcherChild.*"); }

TEST(StatusItemUnderX11Test, AWatcherThatDoesNotDescribeItsHostGetsAnXEmbedItem) {
  runChildUnderX11("StatusItemUndescribedWatcherChild.*");
}

TEST(StatusItemUnderX11Test, AnXEmbedItemsRoomFollowsTheSlotWhenTheTrayResizesIt) {
  runChildUnderX11("StatusItemXEmbedResizeChild.*", {"QT_SCALE_FACTOR=1.25"});
}

// Qt's scale and the tray's slot in device pixels: heights as on panels of 24, 32 and 48
// pixels, widths from the icon's hints (0) or fixed by the tray, as Qt's own 22 points make them.
TEST(StatusItemUnderX11Test, AnXEmbedTrayGivesASquareSlotThatShowsThePicturePixelForPixel) {
  const struct {
    const char* scale;
    const char* slot;
  } cases[] = {{"1", "0x22"}, {"1", "0x46"},    {"1.25", "0x22"},  {"1.25", "0x30"},
               {"2", "0x22"}, {"2", "0x46"},    {"1.25", "28x22"}, {"1.5", "33x22"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("scale ") + c.scale + ", slot " + c.slot);
    runChildUnderX11("StatusItemXEmbedChild.*",
                     {std::string("QT_SCALE_FACTOR=") + c.scale, std::string(kSlotVariable) + "=" + c.slot});
  }
}

}  // namespace
}  // namespace vorbel
