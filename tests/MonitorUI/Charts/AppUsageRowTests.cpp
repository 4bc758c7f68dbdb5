// The app usage row: what identifies the app part, when a live row swaps it, and what a screen
// reader hears.
#include "MonitorUI/Charts/AppUsageRow.h"
#include "MonitorUI/Charts/LiveSwap.h"
#include "MonitorUI/Theme/LibraryEnvironment.h"
#include "Platform/Base/FakeClock.h"
#include "Platform/ViewKit/Rendering.h"
#include "Platform/ViewKit/ViewGraph.h"

#include <gtest/gtest.h>

#include <functional>

namespace vorbel {
namespace {

// Only name, fill and value vary; the spoken label stays "Safari, 12 percent" whatever is passed,
// so a test that shows another app must not expect the label to follow.
AppUsageRow row(std::string name, double fill, std::string value) {
  return AppUsageRow{.placeholderSymbol = "app.dashed",
                     .name = std::move(name),
                     .nameWidth = 98,
                     .fill = fill,
                     .barColor = Color::sRGB(0.3, 0.6, 1),
                     .barShape = AppUsageRow::BarShape::capsule(),
                     .value = ValueText(StatText{std::move(value), "%"}, 14, 11, FontWeight::semibold,
                                        FontWeight::medium, Color::white(), std::nullopt, 2),
                     .valueWidth = 52,
                     .spokenLabel = "Safari, 12 percent"};
}

TEST(AppUsageRowKey, NamesTheAppPartOnly) {
  const auto icon = std::make_shared<const QImage>(4, 4, QImage::Format_ARGB32);
  AppUsageRow a = row("Safari", 0.2, "12");
  a.icon = icon;
  AppUsageRow b = row("Safari", 0.9, "80");
  b.icon = icon;
  EXPECT_EQ(a.key(), b.key());  // fill and value are not part of it
  b.icon = std::make_shared<const QImage>(*icon);
  EXPECT_FALSE(a.key() == b.key());  // the same picture in a new object is a new icon
  b.icon = icon;
  b.detail = "2 windows";
  EXPECT_FALSE(a.key() == b.key());
  // Cleared first, so that the next check differs from a in the name width alone.
  b.detail.reset();
  b.nameWidth = 90;
  EXPECT_FALSE(a.key() == b.key());

  // 0.0 and -0.0 compare equal although their bits differ. Keys that are equal must also hash
  // alike, or a hashed container could miss an entry it holds, so a hash over the raw bytes would
  // fail here.
  AppUsageRow::AppKey zero = a.key(), negativeZero = a.key();
  zero.nameWidth = 0.0;
  negativeZero.nameWidth = -0.0;
  EXPECT_EQ(zero, negativeZero);
  EXPECT_EQ(std::hash<AppUsageRow::AppKey>{}(zero), std::hash<AppUsageRow::AppKey>{}(negativeZero));
}

TEST(AppUsageRow, ReadsAsOneElementWithItsSpokenLabel) {
  const AccessibilityNode tree = accessibilityTree(View(row("Safari", 0.2, "12")), {.size = Size{360, 34}});
  const auto leaves = tree.leaves();
  ASSERT_EQ(leaves.size(), 1u);
  EXPECT_EQ(leaves[0]->label, "Safari, 12 percent");
}

TEST(AppUsageRow, ALiveRowSwapsTheAppPartOnlyForAnotherApp) {
  FakeClock clock;
  LayerEngine engine(clock);
  EnvironmentValues env;
  env.set<LayerEngineKey>(&engine);
  env.set<ContinuousClockKey>(&clock);
  ViewGraph graph(env);
  // The row comes by value, so setting moves leaves the caller's row alone. Each call updates the
  // same graph, which makes the second and third rows changes to a live row and not new ones.
  const auto show = [&](AppUsageRow r) {
    r.moves = true;
    graph.update(View(r));
    graph.layout({360, 34});
  };
  // Null when no live host is a LiveSwapView, hence the assertion before the first use.
  const auto swap = [&]() -> LiveSwapView* {
    for (LayerHostView* host : liveLayerHosts(graph)) {
      if (auto* v = dynamic_cast<LiveSwapView*>(host)) return v;
    }
    return nullptr;
  };
  show(row("Safari", 0.2, "12"));
  ASSERT_NE(swap(), nullptr);
  const LayerImage first = swap()->picture().model().contents;
  ASSERT_NE(first, nullptr);
  show(row("Safari", 0.6, "40"));
  EXPECT_EQ(swap()->picture().model().contents, first);
  show(row("Mail", 0.6, "40"));
  EXPECT_NE(swap()->picture().model().contents, first);
  // New contents alone would also result from an abrupt change; the animation under this name
  // shows that the picture is animated.
  EXPECT_NE(swap()->picture().animation("swap"), nullptr);
}

}  // namespace
}  // namespace vorbel
