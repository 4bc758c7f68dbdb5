// Levels that move: one layer per mark, animated from what is on screen, on a fake clock.
#include "MonitorUI/Charts/GraphMotion.h"
#include "MonitorUI/Charts/LiveBar.h"
#include "MonitorUI/Charts/LiveLevel.h"
#include "MonitorUI/Charts/LiveLevelMotion.h"
#include "MonitorUI/Charts/LiveLevelView.h"
#include "MonitorUI/Theme/LibraryEnvironment.h"
#include "Platform/Base/FakeClock.h"
#include "Platform/ViewKit/ViewGraph.h"

#include <gtest/gtest.h>

namespace vorbel {
namespace {

using namespace std::chrono_literals;
const Color kRed = Color::sRGB(1, 0, 0);
const Color kBlue = Color::sRGB(0, 0, 1);

LiveLevelMark bar(std::string id, double width, Color color = kRed) {
  return {.id = std::move(id), .frame = {{0, 0}, {width, 8}}, .radius = 4, .color = color};
}

class LiveLevelViewTest : public ::testing::Test {
 protected:
  LiveLevelViewTest() { view.layer().makeRoot(&engine); }
  double width(const std::string& id) { return view.markLayer(id)->presentation().bounds.width(); }

  FakeClock clock;
  LayerEngine engine{clock};
  LiveLevelView view;
};

TEST_F(LiveLevelViewTest, FirstMarksShowWithoutMotionAndEqualUpdatesTouchNothing) {
  view.update({bar("track", 80), bar("fill", 20)}, LiveLevelPace::snappy, true, ColorScheme::dark);
  ASSERT_NE(view.markLayer("fill"), nullptr);
  EXPECT_FALSE(view.markLayer("fill")->hasAnimations());
  EXPECT_EQ(width("fill"), 20);
  Layer* before = view.markLayer("fill");
  view.update({bar("track", 80), bar("fill", 20)}, LiveLevelPace::snappy, true, ColorScheme::dark);
  EXPECT_EQ(view.markLayer("fill"), before);
  EXPECT_FALSE(engine.isAnimating());
}

TEST_F(LiveLevelViewTest, AChangeStartsFromWhereTheMarkIsOnScreen) {
  view.update({bar("fill", 20)}, LiveLevelPace::flowing, false, ColorScheme::dark);
  view.update({bar("fill", 60, kBlue)}, LiveLevelPace::flowing, false, ColorScheme::dark);
  const Layer& fill = *view.markLayer("fill");
  EXPECT_EQ(fill.model().bounds.width(), 60);  // the model jumps, the animation shows the way
  ASSERT_NE(fill.animation("level"), nullptr);
  EXPECT_EQ(fill.animation("level")->frameRateRange, kLiveFrameRates);
  clock.advance(500ms);  // flowing: linear over 1 s
  EXPECT_NEAR(width("fill"), 40, 1e-6);
  EXPECT_EQ(fill.presentation().backgroundColor, kBlue);  // the colour settles after 0.45 s

  view.update({bar("fill", 0)}, LiveLevelPace::flowing, false, ColorScheme::dark);
  EXPECT_NEAR(width("fill"), 40, 1e-6);  // from the presentation, not from the last target
  clock.advance(1s);
  EXPECT_EQ(width("fill"), 0);
}

TEST_F(LiveLevelViewTest, NewMarksGrowInFromTheirLeftEdgeAndGoneMarksLeaveAtOnce) {
  const LiveLevelMark::Clip clip{{{0, 0}, {100, 8}}, 4};
  LiveLevelMark clipped = bar("segment 1", 40);
  clipped.frame.origin.x = 50;
  clipped.clip = clip;
  view.update({bar("track", 100)}, LiveLevelPace::snappy, true, ColorScheme::dark);
  view.update({bar("track", 100), clipped}, LiveLevelPace::snappy, true, ColorScheme::dark);
  Layer* segment = view.markLayer("segment 1");
  ASSERT_NE(segment, nullptr);
  ASSERT_NE(view.clipLayer("segment 1"), nullptr);
  EXPECT_EQ(segment->superlayer(), view.clipLayer("segment 1"));
  EXPECT_EQ(segment->frame(), (Rect{{50, 0}, {40, 8}}));  // in the container's coordinates
  EXPECT_EQ(segment->presentation().bounds.width(), 0);
  EXPECT_EQ(segment->presentation().position.x, 50);  // the left edge stays put
  clock.advance(450ms);
  EXPECT_EQ(segment->presentation().bounds.width(), 40);

  view.update({bar("track", 100)}, LiveLevelPace::snappy, true, ColorScheme::dark);
  EXPECT_EQ(view.markLayer("segment 1"), nullptr);
  EXPECT_EQ(view.clipLayer("segment 1"), nullptr);
  EXPECT_EQ(view.layer().sublayers().size(), 1u);
}

TEST_F(LiveLevelViewTest, RepeatedIdsKeepOneLayer) {
  view.update({bar("a", 10), bar("a", 30)}, LiveLevelPace::snappy, true, ColorScheme::dark);
  view.update({bar("a", 10), bar("a", 50)}, LiveLevelPace::snappy, true, ColorScheme::dark);
  EXPECT_EQ(view.layer().sublayers().size(), 1u);
  EXPECT_EQ(width("a"), 10);
  view.update({}, LiveLevelPace::snappy, true, ColorScheme::dark);
  EXPECT_TRUE(view.layer().sublayers().empty());
}

TEST(LiveLevelHosting, MovingLevelsAreLayerViewsAndStillOnesAreNot) {
  FakeClock clock;
  LayerEngine engine(clock);
  EnvironmentValues env;
  env.set<LayerEngineKey>(&engine);
  ViewGraph graph(env);
  const auto tree = [](bool moves) {
    return VStack(ViewList{View(LiveBar{.fill = 0.5, .color = kRed, .track = kBlue, .radius = 4, .moves = moves})
                               .frame(FixedFrame{80, 8}),
                           View(LiveLevel{.marks = {bar("a", 10)}, .moves = moves})});
  };
  graph.update(tree(true));
  graph.layout({100, 40});
  EXPECT_EQ(LiveLevelProbe::count(graph), 2u);
  Layer* fill = nullptr;
  for (LayerHostView* host : liveLayerHosts(graph)) {
    if (auto* level = dynamic_cast<LiveLevelView*>(host); level && level->markLayer("fill")) fill = level->markLayer("fill");
  }
  ASSERT_NE(fill, nullptr);
  EXPECT_EQ(fill->frame(), (Rect{{0, 0}, {40, 8}}));
  graph.update(tree(false));
  graph.layout({100, 40});  // what a level's geometry reader shows is made when it is placed
  EXPECT_EQ(LiveLevelProbe::count(graph), 0u);

  // The gate of a live machine with every switch on moves; charts that are not live do not.
  const MachineEntry live{.status = MachineStatus::live, .lastHeardAt = clock.now()};
  EXPECT_EQ(liveLevelMoves(env, live), GraphMotion::isOn());
  env.set<ChartsLiveKey>(false);
  EXPECT_FALSE(liveLevelMoves(env, live));
  env.set<ChartsLiveKey>(true);
  env.reduceMotion = true;
  EXPECT_FALSE(liveLevelMoves(env, live));
}

}  // namespace
}  // namespace vorbel
