// What a compositor reads of our windows and what we read of it, on a real X server (Xvfb, no
// window manager): a copy of this program runs there as the child.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Desktop/Windows/Compositor.h"
#include "Platform/Desktop/Windows/CompositorWatch.h"
#include "Platform/Desktop/Windows/Panel.h"
#include "Platform/Desktop/Windows/ShadowWindow.h"
#include "Platform/Desktop/Windows/X11Selections.h"
#include "Support/ChildProcess.h"
#include "Support/FixtureTree.h"
#include "Support/X11Properties.h"

namespace vorbel {
namespace {

using testing::FixtureTree;
using testing::XvfbDisplay;

constexpr const char* kX11Child = "VORBEL_COMPOSITOR_TEST_CHILD";

xcb_window_t idOf(QWidget& window) { return static_cast<xcb_window_t>(window.winId()); }

// A compositor casts its own shadow under every window it is not told to leave alone: around
// the shadow window's rectangle and the panels' square bounds, a second, hard-edged shadow.
TEST(CompositorHintsX11Child, TheShadowWindowAndThePanelsRefuseTheCompositorsShadow) {
  if (!std::getenv(kX11Child)) GTEST_SKIP() << "runs inside the X11 test below";
  xcb_connection_t* connection = x11Connection();
  ASSERT_TRUE(connection);
  ShadowWindow shadow({30, 24, 0.5, 14});
  shadow.place({{100, 100}, {408, 300}});
  shadow.show();
  Panel dropdown(PanelKind::dropdown), floating(PanelKind::floating);
  for (Panel* panel : {&dropdown, &floating}) {
    panel->setFrame({{100, 100}, {408, 300}});
    panel->show();
  }
  const std::vector<std::uint32_t> noShadow{0};
  EXPECT_EQ(testing::x11Property(connection, idOf(*shadow.widget()), "_COMPTON_SHADOW"), noShadow) << "the shadow window";
  EXPECT_EQ(testing::x11Property(connection, idOf(*shadow.widget()), "_NET_WM_WINDOW_TYPE"),
            std::vector<std::uint32_t>{x11Atom(connection, "_NET_WM_WINDOW_TYPE_DND")})
      << "a type common shadow rules leave out";
  EXPECT_EQ(testing::x11Property(connection, idOf(*dropdown.widget()), "_COMPTON_SHADOW"), noShadow) << "the dropdown";
  EXPECT_EQ(testing::x11Property(connection, idOf(*floating.widget()), "_COMPTON_SHADOW"), noShadow) << "the floating panel";
  dropdown.hide();
}

// The depth of a window's pixels on the server: 32 with an alpha channel, else the screen's 24.
int windowDepth(xcb_connection_t* connection, xcb_window_t window) {
  const std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr), &std::free);
  return geometry ? geometry->depth : 0;
}

// A panel has an alpha channel only while asked to be translucent: its window is made anew with
// the other kind of pixels when that changes, hidden or shown (a compositor may start or end
// while the floating panel shows), and shown again by its owner.
TEST(CompositorHintsX11Child, APanelsWindowHasAnAlphaChannelOnlyWhileTranslucent) {
  if (!std::getenv(kX11Child)) GTEST_SKIP() << "runs inside the X11 test below";
  xcb_connection_t* connection = x11Connection();
  ASSERT_TRUE(connection);
  const struct {
    const char* name;
    bool translucent;
    bool hiddenFirst;
  } steps[] = {
      {"translucent, as made", true, true},
      {"opaque, while hidden", false, true},
      {"opaque again", false, false},
      {"translucent, while shown", true, false},
      {"opaque, while shown", false, false},
  };
  for (PanelKind kind : {PanelKind::dropdown, PanelKind::floating}) {
    Panel panel(kind);
    panel.setContent(new QWidget);
    panel.setFrame({{100, 100}, {408, 300}});
    for (const auto& step : steps) {
      SCOPED_TRACE(std::string(panelWindowKind(kind)) + ": " + step.name);
      if (step.hiddenFirst) panel.hide();
      panel.setTranslucent(step.translucent);
      panel.show();
      EXPECT_EQ(panel.isTranslucent(), step.translucent);
      EXPECT_TRUE(panel.isVisible());
      EXPECT_EQ(windowDepth(connection, idOf(*panel.widget())), step.translucent ? 32 : 24);
    }
    panel.hide();
  }
}

// Whether the display composites follows the compositor's selection; whether it blurs behind
// windows follows the property KWin's blur effect puts on the root window.
TEST(CompositorHintsX11Child, TheDisplaysCompositingAndBlurAreReadFromTheServer) {
  if (!std::getenv(kX11Child)) GTEST_SKIP() << "runs inside the X11 test below";
  xcb_connection_t* connection = x11Connection();
  ASSERT_TRUE(connection);
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  // A window of our own stands in for a compositing manager.
  const xcb_window_t manager = xcb_generate_id(connection);
  xcb_create_window(connection, XCB_COPY_FROM_PARENT, manager, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                    XCB_COPY_FROM_PARENT, 0, nullptr);
  const xcb_atom_t selection = x11Atom(connection, compositorSelection(displayScreen()));
  const xcb_atom_t blur = x11Atom(connection, kBlurBehindProperty);
  const struct {
    const char* name;
    bool managed;
    bool blurAnnounced;
    Compositing expected;
  } displays[] = {
      {"nothing composites", false, false, {false, false}},
      {"a compositor without blur", true, false, {true, false}},
      {"a compositor that blurs", true, true, {true, true}},
      {"the blur announced, but nothing composites", false, true, {false, false}},
  };
  for (const auto& display : displays) {
    SCOPED_TRACE(display.name);
    xcb_set_selection_owner(connection, display.managed ? manager : xcb_window_t{XCB_WINDOW_NONE}, selection, XCB_CURRENT_TIME);
    if (display.blurAnnounced) {
      xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, blur, XCB_ATOM_CARDINAL, 32, 0, nullptr);
    } else {
      xcb_delete_property(connection, root, blur);
    }
    xcb_flush(connection);
    EXPECT_EQ(displayCompositing(), display.expected);
    EXPECT_EQ(displayComposites(), display.expected.composites);
  }
  xcb_delete_property(connection, root, blur);
  xcb_destroy_window(connection, manager);
  xcb_flush(connection);
}

// Runs the event loop until `done` holds, for at most ten seconds: the X server answers in
// its own time.
bool waitFor(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done() && std::chrono::steady_clock::now() < deadline) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  return done();
}

// A compositor that starts or ends while the app runs is reported (once per change), and a
// change of another selection (text selected elsewhere) is not.
TEST(CompositorHintsX11Child, ACompositorStartingOrEndingIsReported) {
  if (!std::getenv(kX11Child)) GTEST_SKIP() << "runs inside the X11 test below";
  xcb_connection_t* connection = x11Connection();
  ASSERT_TRUE(connection);
  int changes = 0;
  CompositorWatch watch([&changes] { ++changes; });
  ASSERT_TRUE(watch.watches());
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  const xcb_window_t manager = xcb_generate_id(connection);
  xcb_create_window(connection, XCB_COPY_FROM_PARENT, manager, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                    XCB_COPY_FROM_PARENT, 0, nullptr);
  const auto own = [&](const std::string& selection, xcb_window_t owner) {
    xcb_set_selection_owner(connection, owner, x11Atom(connection, selection), XCB_CURRENT_TIME);
    xcb_flush(connection);
  };
  own("PRIMARY", manager);
  own(compositorSelection(displayScreen()), manager);
  EXPECT_TRUE(waitFor([&] { return changes >= 1; })) << "a compositor started";
  EXPECT_EQ(changes, 1) << "the other selection's change came first and was not reported";
  EXPECT_TRUE(displayComposites());
  xcb_destroy_window(connection, manager);  // the compositor ends without a word
  xcb_flush(connection);
  EXPECT_TRUE(waitFor([&] { return changes >= 2; })) << "the compositor ended";
  EXPECT_FALSE(displayComposites());
}

void runChildUnderX11(const std::string& filter) {
  if (std::getenv(kX11Child)) GTEST_SKIP() << "this is the child";
  if (!XvfbDisplay::installed()) GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";
  FixtureTree folder;
  XvfbDisplay xvfb(folder.root());
  ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start:\n" << xvfb.log();
  std::vector<std::string> environment =
      testing::environmentWithout({"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", kX11Child});
  environment.push_back("DISPLAY=" + xvfb.display());
  environment.push_back("QT_QPA_PLATFORM=xcb");
  environment.push_back(std::string(kX11Child) + "=1");
  testing::expectChildPasses(folder.root(), filter, environment);
}

TEST(CompositorHintsUnderX11Test, TheShadowWindowAndThePanelsRefuseTheCompositorsShadow) {
  runChildUnderX11("CompositorHintsX11Child.TheShadowWindowAndThePanelsRefuseTheCompositorsShadow");
}

TEST(CompositorHintsUnderX11Test, APanelsWindowHasAnAlphaChannelOnlyWhileTranslucent) {
  runChildUnderX11("CompositorHintsX11Child.APanelsWindowHasAnAlphaChannelOnlyWhileTranslucent");
}

TEST(CompositorHintsUnderX11Test, TheDisplaysCompositingAndBlurAreReadFromTheServer) {
  runChildUnderX11("CompositorHintsX11Child.TheDisplaysCompositingAndBlurAreReadFromTheServer");
}

TEST(CompositorHintsUnderX11Test, ACompositorStartingOrEndingIsReported) {
  runChildUnderX11("CompositorHintsX11Child.ACompositorStartingOrEndingIsReported");
}

}  // namespace
}  // namespace vorbel
