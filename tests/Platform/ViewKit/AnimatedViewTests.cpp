// Animated view changes on a layer engine with a fake clock: moves when a value changes or
// inside withAnimation (updates, state and observed models written inside it), moves along with
// a container, sizes, reduce motion, and insertion and removal transitions.
#include "Platform/Base/FakeClock.h"
#include "Platform/Base/Observable.h"
#include "Platform/ViewKit/AnimatedViews.h"
#include "Platform/ViewKit/Interaction.h"
#include "Platform/ViewKit/Layers/LayerHost.h"
#include "Platform/ViewKit/ScrollView.h"
#include "Platform/ViewKit/ViewGraph.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace vorbel {
namespace {

using std::chrono::milliseconds;

View square() { return View(Color::sRGB(1, 0, 0)).frame(FixedFrame{10, 10}); }
// A view below a gap of `gap` points.
View column(double gap, View marked) {
  return VStack(HorizontalAlignment::leading, 0.0, {View(Color::clear()).frame(FixedFrame{10, gap}), std::move(marked), Spacer(0)});
}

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
  // The window at the clock's time, laid out and drawn as a window's frame is.
  QImage frame() {
    graph->layout({20, 40});
    QImage image(20, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    graph->draw(p);
    return image;
  }
  // The first row (from the top) where the red square is drawn.
  int redTop() {
    QImage image = frame();
    for (int y = 0; y < 40; ++y) {
      if (image.pixelColor(5, y).red() > 200) return y;
    }
    return -1;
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
  auto alphaAt = [&](int x, int y) { return frame().pixelColor(x, y).alpha(); };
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

// A model the views read, as the app's models are.
struct GapModel : Observable {
  Observed<double> gap{registrar(), 0};
};

// A view keeping the gap as its own state; `handle` lets the test write it.
struct GapColumn {
  std::shared_ptr<GapModel> model;
  std::shared_ptr<std::optional<State<double>>> handle;
  bool operator==(const GapColumn& o) const { return model == o.model && handle == o.handle; }
  View body(BodyContext& cx) const {
    auto gap = cx.state(0.0);
    *handle = gap;
    return column(*gap + model->gap.get(), square().animatesMoves());
  }
};

TEST_F(AnimatedViews, ChangesWrittenInsideWithAnimationAnimateWhenTakenIn) {
  struct Case {
    const char* name;
    std::function<void(GapColumn&, double)> write;
  };
  for (const auto& c : {Case{"state", [](GapColumn& v, double gap) { (*v.handle)->set(gap); }},
                        Case{"observed model", [](GapColumn& v, double gap) { v.model->gap = gap; }}}) {
    makeGraph(false);
    GapColumn view{std::make_shared<GapModel>(), std::make_shared<std::optional<State<double>>>()};
    show(view);
    withAnimation(Animation::linear(1), [&] { c.write(view, 20); });
    graph->refresh();  // as the window does on its next turn, outside withAnimation
    EXPECT_EQ(redTop(), 0) << c.name;
    clock.advance(milliseconds(250));
    EXPECT_EQ(redTop(), 5) << c.name;
    EXPECT_TRUE(graph->isAnimating()) << c.name;
    clock.advance(milliseconds(750));
    EXPECT_EQ(redTop(), 20) << c.name;
    EXPECT_FALSE(graph->isAnimating()) << c.name;
    // A later change outside withAnimation jumps.
    c.write(view, 0);
    graph->refresh();
    EXPECT_EQ(redTop(), 0) << c.name;
  }
}

TEST_F(AnimatedViews, ViewsMovedWithTheirContainerAnimate) {
  // The row keeps its view and size, so the layout only moves it: the marked square inside
  // still goes from where it was shown.
  auto tree = [](double gap) {
    return column(gap, HStack(0, {square().animatesMoves(), View(Color::clear()).frame(FixedFrame{10, 10})}));
  };
  show(tree(0));
  withAnimation(Animation::linear(1), [&] { show(tree(20)); });
  EXPECT_EQ(redTop(), 0);
  clock.advance(milliseconds(250));
  EXPECT_EQ(redTop(), 5);
  clock.advance(milliseconds(750));
  EXPECT_EQ(redTop(), 20);
}

TEST_F(AnimatedViews, AResizedViewIsLaidOutAtTheSizeShown) {
  auto bar = [](double width) {
    return VStack(HorizontalAlignment::leading, 0, {
        View(Color::sRGB(1, 0, 0)).accessibilityIdentifier("bar").animatesMoves().frame(FixedFrame{width, 10}), Spacer(0)});
  };
  show(bar(10));
  withAnimation(Animation::linear(1), [&] { show(bar(30)); });
  clock.advance(milliseconds(500));
  graph->layout({20, 40});
  EXPECT_DOUBLE_EQ(graph->frameOf("bar")->width(), 20);
  clock.advance(milliseconds(500));
  graph->layout({20, 40});
  EXPECT_DOUBLE_EQ(graph->frameOf("bar")->width(), 30);
}

TEST_F(AnimatedViews, ARemovedViewRunsItsTransitionBeforeItGoes) {
  int disappeared = 0;
  auto tree = [&](bool shown) {
    return column(0, IfElse(shown, square().transition(ViewTransition::opacity()).accessibilityIdentifier("square").onDisappear([&] {
      ++disappeared;
    })));
  };
  auto alpha = [&] { return frame().pixelColor(5, 5).alpha(); };
  show(tree(true));
  withAnimation(Animation::linear(1), [&] { show(tree(false)); });
  // Still drawn, fading; but no longer there for the screen reader or the layout.
  clock.advance(milliseconds(500));
  EXPECT_NEAR(alpha(), 128, 2);
  EXPECT_FALSE(graph->frameOf("square"));
  EXPECT_EQ(disappeared, 0);
  clock.advance(milliseconds(500));
  EXPECT_EQ(alpha(), 0);
  EXPECT_EQ(disappeared, 1);
  EXPECT_FALSE(graph->isAnimating());

  // Removed without animation: gone at once.
  show(tree(true));
  show(tree(false));
  EXPECT_EQ(alpha(), 0);
  EXPECT_EQ(disappeared, 2);
}

TEST_F(AnimatedViews, AnimatedScrollingGoesFromWhereItIsShown) {
  std::optional<ScrollViewProxy> proxy;
  double offset = 0;
  View list = ScrollViewReader([&](ScrollViewProxy p) {
    proxy = p;
    return ScrollView(LazyVStack(HorizontalAlignment::leading, 0,
                                 {ForEach(0, 100, [](int i) { return View(Color::gray(0.5)).frame(FixedFrame{.height = 20}).id(i); })}),
                      {.onOffsetChange = [&](Point o) { offset = o.y; }});
  });
  auto frame = [&](milliseconds step) {
    clock.advance(step);
    graph->layout({200, 100});
    return offset;
  };
  struct Case {
    const char* name;
    std::function<void()> scroll;
    milliseconds midway;
    double shown;  // midway
  };
  for (const auto& c : {
           // The standard animation eases in and out over 0.35 s: half way at half the time.
           Case{"animated", [&] { proxy->scrollTo(50, UnitPoint::top(), true); }, milliseconds(175), 500},
           Case{"inside withAnimation", [&] { withAnimation(Animation::linear(1), [&] { proxy->scrollTo(50, UnitPoint::top()); }); },
                milliseconds(250), 250},
       }) {
    makeGraph(false);
    graph->update(list);
    graph->layout({200, 100});
    c.scroll();
    EXPECT_EQ(frame(milliseconds(0)), 0) << c.name;
    EXPECT_NEAR(frame(c.midway), c.shown, 1e-6) << c.name;
    EXPECT_EQ(frame(milliseconds(1000)), 1000) << c.name;
    EXPECT_FALSE(graph->isAnimating()) << c.name;
  }

  // The wheel takes over a running scroll where it is shown.
  makeGraph(false);
  graph->update(list);
  graph->layout({200, 100});
  withAnimation(Animation::linear(1), [&] { proxy->scrollTo(50, UnitPoint::top()); });
  frame(milliseconds(0));
  frame(milliseconds(500));
  graph->handlePointer({.kind = PointerEvent::Kind::scroll, .location = {50, 50}, .scrollDelta = {0, 40}});
  EXPECT_EQ(frame(milliseconds(0)), 540);
  EXPECT_EQ(frame(milliseconds(500)), 540);

  // With reduce motion it jumps.
  makeGraph(true);
  graph->update(list);
  graph->layout({200, 100});
  proxy->scrollTo(50, UnitPoint::top(), true);
  EXPECT_EQ(frame(milliseconds(0)), 1000);
}

}  // namespace
}  // namespace vorbel
