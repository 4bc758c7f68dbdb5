// Animated view changes on a layer engine with a fake clock: moves when a value changes or
// inside withAnimation, reduce motion, and insertion transitions.
#include "Platform/Base/FakeClock.h"
#include "Platform/ViewKit/AnimatedViews.h"
#include "Platform/ViewKit/Layers/LayerHost.h"
#include "Platform/ViewKit/ViewGraph.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace vorbel {
namespace {

using std::chrono::milliseconds;

class AnimatedViews : public ::testing::Test {
 protected:
  FakeClock clock;
  LayerEngine engine{clock};
  std::unique_ptr<ViewGraph> graph;

  void SetUp() override { makeGraph(false); }
  void makeGraph(bool reduceMotion) {
    EnvironmentValues env;
    env.set<LayerEngineKey>(&engine);
    env.reduceMotion = reduceMotion;
    graph = std::make_unique<ViewGraph>(env);
  }
  void show(const View& v) {
    graph->update(v);
    graph->layout({20, 40});
  }
  // The first row (from the top) where the red square is drawn, at the clock's time.
  int redTop() {
    QImage image(20, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    graph->draw(p);
    p.end();
    for (int y = 0; y < 40; ++y) {
      if (image.pixelColor(5, y).red() > 200) return y;
    }
    return -1;
  }
  static View square() { return View(Color::sRGB(1, 0, 0)).frame(FixedFrame{10, 10}); }
  // A square below a gap of `gap` points.
  static View column(double gap, View marked) {
    return VStack(HorizontalAlignment::leading, 0.0,
                  {View(Color::clear()).frame(FixedFrame{10, gap}), std::move(marked), Spacer(0)});
  }
};

TEST_F(AnimatedViews, AChangedValueMovesTheViewFromWhereItWasDrawn) {
  show(column(0, animation(square(), Animation::linear(1), 0)));
  EXPECT_EQ(redTop(), 0);
  show(column(20, animation(square(), Animation::linear(1), 20)));
  EXPECT_EQ(redTop(), 0);
  clock.advance(milliseconds(500));
  EXPECT_EQ(redTop(), 10);
  // A new value mid-flight starts from the drawn place.
  show(column(0, animation(square(), Animation::linear(1), 0)));
  EXPECT_EQ(redTop(), 10);
  clock.advance(milliseconds(500));
  EXPECT_EQ(redTop(), 5);
  clock.advance(milliseconds(500));
  EXPECT_EQ(redTop(), 0);
}

TEST_F(AnimatedViews, AnEqualValueOrNoAnimationJumps) {
  show(column(0, animation(square(), Animation::linear(1), 7)));
  show(column(20, animation(square(), Animation::linear(1), 7)));  // moved, but its value did not change
  EXPECT_EQ(redTop(), 20);
  show(column(0, animatesMoves(square())));
  EXPECT_EQ(redTop(), 0);
}

TEST_F(AnimatedViews, WithAnimationMovesTheMarkedViews) {
  show(column(0, animatesMoves(square())));
  withAnimation(Animation::linear(1), [&] { show(column(20, animatesMoves(square()))); });
  clock.advance(milliseconds(250));
  EXPECT_EQ(redTop(), 5);
  // A spring, through the same engine.
  withAnimation(Animation::spring(0.5, 1.0), [&] { show(column(0, animatesMoves(square()))); });
  clock.advance(milliseconds(100));
  int top = redTop();
  EXPECT_GT(top, 0);
  EXPECT_LT(top, 20);
  clock.advance(std::chrono::seconds(2));
  EXPECT_EQ(redTop(), 0);
}

TEST_F(AnimatedViews, ReduceMotionJumps) {
  makeGraph(true);
  show(column(0, animation(square(), Animation::linear(1), 0)));
  withAnimation(Animation::linear(1), [&] { show(column(20, animation(square(), Animation::linear(1), 20))); });
  EXPECT_EQ(redTop(), 20);
}

TEST_F(AnimatedViews, TransitionsBringInViewsInsertedByAnimatedChanges) {
  auto alphaAt = [&](int x, int y) {
    QImage image(20, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    graph->draw(p);
    p.end();
    return image.pixelColor(x, y).alpha();
  };
  auto tree = [](bool shown, ViewTransition t) {
    return column(0, IfElse(shown, transition(square(), t), View(Color::clear()).frame(FixedFrame{10, 10})));
  };
  show(tree(false, ViewTransition::opacity()));
  withAnimation(Animation::linear(1), [&] { show(tree(true, ViewTransition::opacity())); });
  clock.advance(milliseconds(500));
  EXPECT_NEAR(alphaAt(5, 5), 128, 2);

  show(tree(false, ViewTransition::move(Edge::leading)));
  withAnimation(Animation::linear(1), [&] { show(tree(true, ViewTransition::move(Edge::leading))); });
  clock.advance(milliseconds(500));
  EXPECT_EQ(alphaAt(2, 5), 255);  // half way in from the left: covering 0...5
  EXPECT_EQ(alphaAt(7, 5), 0);

  show(tree(false, ViewTransition::opacity()));
  show(tree(true, ViewTransition::opacity()));  // not animated: there at once
  EXPECT_EQ(alphaAt(5, 5), 255);
}

}  // namespace
}  // namespace vorbel
