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

#include <map>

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

TEST_F(LiveLevelViewTest, EachMoveKeepsItsOwnPaceAndTheColourSettlesQuickly) {
  struct Step {
    LiveLevelPace pace;
    double shareAfterHalfASecond;  // of the way from the old width to the new
  };
  const Step steps[] = {{LiveLevelPace::flowing, 0.5}, {LiveLevelPace::snappy, 1}, {LiveLevelPace::flowing, 0.5}};
  double target = 0;
  Color colour = kRed;
  view.update({bar("fill", target, colour)}, LiveLevelPace::snappy, false, ColorScheme::dark);
  for (const Step& step : steps) {
    const double from = target;
    target += 40;
    colour = colour == kRed ? kBlue : kRed;
    view.update({bar("fill", target, colour)}, step.pace, false, ColorScheme::dark);
    clock.advance(500ms);
    EXPECT_NEAR(width("fill"), from + 40 * step.shareAfterHalfASecond, 1e-6) << target;
    EXPECT_EQ(view.markLayer("fill")->presentation().backgroundColor, colour) << target;
    clock.advance(1s);
  }
}

TEST_F(LiveLevelViewTest, AMoveEndsOnTheMarksOwnStateWhateverItsColourSpace) {
  // A heat colour is given in Display P3; the move mixes colours in sRGB. Were the mark's own
  // state left in P3, the end of every move would change the layer once more and repaint it.
  const Color heat{.space = ColorSpace::displayP3, .red = 0.9, .green = 0.4, .blue = 0.1};
  view.update({bar("fill", 20)}, LiveLevelPace::snappy, false, ColorScheme::dark);
  view.update({bar("fill", 60, heat)}, LiveLevelPace::snappy, false, ColorScheme::dark);
  const Layer& fill = *view.markLayer("fill");
  clock.advance(500ms);  // the colour has settled
  EXPECT_EQ(fill.presentation().backgroundColor, fill.model().backgroundColor);
  clock.advance(1s);
  EXPECT_EQ(fill.presentation().backgroundColor, heat.toSRGB());
}

// The key paths a move animates: the values that stay (a bar's colour and corners while its
// length changes) show as the model holds them, with nothing worked out at each frame.
std::vector<std::string> movedKeys(const Layer& layer) {
  std::vector<std::string> keys;
  if (const LayerAnimation* move = layer.animation("level"))
    for (const LayerAnimation& part : move->animations) keys.push_back(part.keyPath);
  return keys;
}

TEST_F(LiveLevelViewTest, AMoveAnimatesOnlyTheValuesThatTravel) {
  // A move mixes colours clamped to sRGB's range: holding one beyond it changes it.
  const Color beyond = Color::sRGB(1.25, 0, 0);
  LiveLevelMark bordered = bar("fill", 60);
  bordered.border = LiveLevelMark::Border{kBlue, 1};
  const std::vector<std::string> all{"bounds", "position", "cornerRadius", "backgroundColor"};
  struct Case {
    const char* name;
    LiveLevelMark before;
    LiveLevelMark after;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {"longer", bar("fill", 60), bar("fill", 80), {"bounds", "position"}},
      {"recoloured", bar("fill", 60), bar("fill", 60, kBlue), {"backgroundColor"}},
      {"longer and recoloured", bar("fill", 60), bar("fill", 80, kBlue), {"bounds", "position", "backgroundColor"}},
      {"narrower than its corners", bar("fill", 60), bar("fill", 6), {"bounds", "position", "cornerRadius"}},
      {"longer in a colour beyond sRGB", bar("fill", 60, beyond), bar("fill", 80, beyond),
       {"bounds", "position", "backgroundColor"}},
      {"only a border", bar("fill", 60), bordered, all},
  };
  for (const Case& c : cases) {
    LiveLevelView level;
    level.layer().makeRoot(&engine);
    level.update({c.before}, LiveLevelPace::flowing, false, ColorScheme::dark);
    level.update({c.after}, LiveLevelPace::flowing, false, ColorScheme::dark);
    const Layer& fill = *level.markLayer("fill");
    EXPECT_EQ(movedKeys(fill), c.keys) << c.name;
    clock.advance(1200ms);
    EXPECT_EQ(fill.presentation(), fill.model()) << c.name;  // every move ends on the model
  }
}

TEST_F(LiveLevelViewTest, AMoveHoldsWhatAMarkGrowingInWouldChange) {
  view.update({bar("track", 100)}, LiveLevelPace::snappy, true, ColorScheme::dark);
  view.update({bar("track", 100), bar("fill", 40)}, LiveLevelPace::snappy, true, ColorScheme::dark);
  // At once it shrinks to nothing where it stands on screen; only its corners change. The move
  // holds it there, or the growing in would carry on towards the width it no longer has.
  view.update({bar("track", 100), bar("fill", 0)}, LiveLevelPace::snappy, true, ColorScheme::dark);
  clock.advance(200ms);
  EXPECT_EQ(width("fill"), 0);
  EXPECT_EQ(view.markLayer("fill")->presentation().position.x, 0);
}

TEST_F(LiveLevelViewTest, AMarkThatAppearsTakesItsPlaceAmongTheDistinctIds) {
  view.update({bar("a", 10), bar("a", 20), bar("b", 30)}, LiveLevelPace::snappy, false, ColorScheme::dark);
  view.update({bar("a", 10), bar("a", 20), bar("c", 5), bar("b", 30)}, LiveLevelPace::snappy, false, ColorScheme::dark);
  ASSERT_NE(view.markLayer("c"), nullptr);
  EXPECT_EQ(view.markLayer("c")->model().zPosition, 1);  // over a, under b: a repeated a is not a place
}

// What a second update does to each id: a new layer appears, a kept one moves, a gone one is
// removed; an id left as it was has no entry.
enum class Made { appear, move, remove };
using Changes = std::map<std::string, Made>;

Changes changesMade(LayerEngine& engine, const std::vector<LiveLevelMark>& before,
                    const std::vector<LiveLevelMark>& after) {
  LiveLevelView view;
  view.layer().makeRoot(&engine);
  view.update(before, LiveLevelPace::snappy, false, ColorScheme::dark);
  std::map<std::string, Layer*> was;
  for (const LiveLevelMark& mark : before) was.emplace(mark.id, view.markLayer(mark.id));
  view.update(after, LiveLevelPace::snappy, false, ColorScheme::dark);
  Changes made;
  for (const auto& [id, layer] : was) {
    Layer* now = view.markLayer(id);
    if (!now) {
      made[id] = Made::remove;
    } else if (now != layer) {
      made[id] = Made::appear;  // replaced rather than kept
    } else if (now->animation("level")) {
      made[id] = Made::move;
    }
  }
  for (const LiveLevelMark& mark : after) {
    if (!was.contains(mark.id)) made[mark.id] = Made::appear;
  }
  return made;
}

TEST_F(LiveLevelViewTest, ComparesMarksByIdAndTheFirstMarkOfARepeatedIdWins) {
  LiveLevelMark bordered = bar("a", 10);
  bordered.border = LiveLevelMark::Border{kBlue, 1};
  struct Case {
    const char* name;
    std::vector<LiveLevelMark> before;
    std::vector<LiveLevelMark> after;
    Changes expected;
  };
  const std::vector<LiveLevelMark> three{bar("a", 10), bar("b", 20), bar("c", 30)};
  const Case cases[] = {
      {"unchanged", three, three, {}},
      {"resized, recoloured and new",
       three,
       {bar("a", 10), bar("b", 25), bar("d", 5), bar("c", 30, kBlue)},
       {{"b", Made::move}, {"c", Made::move}, {"d", Made::appear}}},
      {"gone", three, {bar("a", 10)}, {{"b", Made::remove}, {"c", Made::remove}}},
      {"first marks", {}, {bar("a", 1)}, {{"a", Made::appear}}},
      {"only a border", {bar("a", 10)}, {bordered}, {{"a", Made::move}}},
      {"a later repeat is ignored", {bar("a", 10)}, {bar("a", 10), bar("a", 50)}, {}},
      {"a repeat shown before counts by its first", {bar("a", 10), bar("a", 50)}, {bar("a", 50)}, {{"a", Made::move}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(changesMade(engine, c.before, c.after), c.expected) << c.name;
  }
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
