// The frame driver on a fake clock and a fake timer: frames only while something moves, at
// the rate the animations ask for, and no timer at all when still.
#include "Platform/Base/FakeClock.h"
#include "Platform/ViewKit/Layers/FrameDriver.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vorbel {
namespace {

class FrameDriving : public ::testing::Test {
 protected:
  FakeClock clock;
  LayerEngine engine{clock};
  FakeTimerSource timer;
  std::shared_ptr<Layer> root = engine.makeRootLayer();
  std::shared_ptr<Layer> bar = Layer::make();
  FrameDriver driver{engine, timer};
  int drawn = 0;

  void SetUp() override {
    driver.setFrameHandler([this] { ++drawn; });
    LayerTransaction tx;
    tx.setDisableActions();
    root->addSublayer(bar);
    runUntilIdle();
  }
  // Lets the armed wake-up happen: time moves to it and it fires. False when none is armed.
  bool step() {
    if (!timer.isArmed()) return false;
    clock.advance(*timer.delay());
    return timer.fire();
  }
  int runUntilIdle(int limit = 1000) {
    int frames = 0;
    while (frames < limit && step()) ++frames;
    return frames;
  }
  void animate(double rate, double duration, double beginIn = 0) {
    auto a = LayerAnimation::basic("position.x", 0.0, 100.0, duration).framed({rate / 2, rate, rate});
    if (beginIn > 0) a = a.beginning(engine.mediaTime() + beginIn);
    bar->addAnimation(a, "move" + std::to_string(rate));
  }
};

TEST_F(FrameDriving, AStillTreeArmsNoTimerAndDrawsNothing) {
  int before = drawn;
  EXPECT_TRUE(driver.isIdle());
  EXPECT_FALSE(timer.isArmed());
  clock.advance(std::chrono::hours(1));
  EXPECT_EQ(runUntilIdle(), 0);
  EXPECT_EQ(drawn, before);
}

// Frames at 0, 1/15, ..., 15/15 s: the last one draws the end and finds nothing left, also
// when the animation's completion changes the tree (a rolled-out digit taken away): the end's
// frame draws that too, and no frame follows to draw it again.
TEST_F(FrameDriving, AnAnimationIsDrawnAtItsFrameRateUntilItEnds) {
  enum class Completion { none, removesALayer, changesALayer };
  for (const Completion completion : {Completion::none, Completion::removesALayer, Completion::changesALayer}) {
    auto leaving = Layer::make();
    {
      LayerTransaction tx;
      tx.setDisableActions();
      root->addSublayer(leaving);
    }
    runUntilIdle();
    clock.advance(std::chrono::seconds(1));
    {
      LayerTransaction tx;
      tx.setCompletion([&] {
        LayerTransaction inner;
        inner.setDisableActions();
        if (completion == Completion::removesALayer) leaving->removeFromSuperlayer();
        if (completion == Completion::changesALayer) leaving->setOpacity(0);
      });
      animate(15, 1.0);
    }
    ASSERT_TRUE(timer.isArmed());
    EXPECT_EQ(*timer.delay(), Duration::zero());  // the first frame at once
    EXPECT_EQ(runUntilIdle(), 16) << int(completion);
    EXPECT_TRUE(driver.isIdle());
    EXPECT_FALSE(bar->hasAnimations());
    leaving->removeFromSuperlayer();
  }
}

// A host that drew the start of an animation itself (with the change that began it) gets the
// next frame one frame later, not at once; the animation still runs to its end.
TEST_F(FrameDriving, AFrameDrawnByTheHostKeepsThePace) {
  clock.advance(std::chrono::seconds(1));
  animate(15, 1.0);
  driver.drawnOutsideFrame();
  ASSERT_TRUE(timer.isArmed());
  EXPECT_NEAR(seconds(*timer.delay()), 1.0 / 15, 1e-6);
  EXPECT_EQ(runUntilIdle(), 15);
  EXPECT_FALSE(bar->hasAnimations());
  driver.drawnOutsideFrame();  // with nothing moving, still no timer
  EXPECT_FALSE(timer.isArmed());
}

TEST_F(FrameDriving, TheFastestRunningAnimationSetsThePaceWithinTheCap) {
  animate(15, 1.0);
  animate(30, 0.5);
  step();
  EXPECT_NEAR(seconds(*timer.delay()), 1.0 / 30, 1e-6);
  for (int i = 0; i < 16; ++i) step();  // past the 30 fps animation's end
  EXPECT_NEAR(seconds(*timer.delay()), 1.0 / 15, 1e-6);

  engine.setMaximumFrameRate(10);
  step();
  EXPECT_NEAR(seconds(*timer.delay()), 1.0 / 10, 1e-6);
}

// A frame that showed nothing new (an animation creeping by less than the eye tells apart)
// slows the pace to the least rate the animation allows, until a frame shows something again.
TEST_F(FrameDriving, AFrameThatShowedNothingNewSlowsThePaceToTheLeastRate) {
  bool quiet = false;
  driver.setFrameHandler([&] {
    ++drawn;
    if (quiet) driver.showedNothingNew();
  });
  clock.advance(std::chrono::seconds(1));
  animate(30, 1.0);
  step();
  EXPECT_NEAR(seconds(*timer.delay()), 1.0 / 30, 1e-6);
  quiet = true;
  step();
  EXPECT_NEAR(seconds(*timer.delay()), 1.0 / 15, 1e-6);
  quiet = false;
  step();
  EXPECT_NEAR(seconds(*timer.delay()), 1.0 / 30, 1e-6);
  driver.showedNothingNew();  // outside a frame it says nothing
  timer.stop();
  driver.reschedule();
  EXPECT_NEAR(seconds(*timer.delay()), 1.0 / 30, 1e-6);
}

// A tree in sight at a known scale is drawn at the frames (at the animation's pace) where it
// has moved a whole device pixel since the last one, and at its end; at an unknown scale at
// every frame it asks for.
TEST_F(FrameDriving, AnAnimationMovingLessThanAPixelAFrameIsDrawnWhereItMovedOne) {
  struct Case {
    double distance;  // points over a second, at 15 frames a second
    double pixelsPerPoint;
    int frames;
  };
  const Case cases[]{
      {100, 1, 16},  // seven pixels a frame: every frame
      {10, 2, 16},   // a pixel and a third a frame
      {10, 1, 9},    // two thirds of a pixel a frame: every other one, and the end
      {1, 1, 2},     // its start and its end
      {1, 0, 16},    // at a scale not known, every frame
  };
  for (const Case& c : cases) {
    root->setSight({.shown = true, .pixelsPerPoint = c.pixelsPerPoint});
    clock.advance(std::chrono::seconds(1));
    bar->addAnimation(LayerAnimation::basic("position.x", 0.0, c.distance, 1).framed({7.5, 15, 15}), "move");
    EXPECT_EQ(runUntilIdle(), c.frames) << c.distance << " points at " << c.pixelsPerPoint;
    EXPECT_FALSE(bar->hasAnimations());
  }
}

// Working out when the next frame is due looks at a creeping animation's frames ahead only up
// to the frame another animation is due: a bar creeping by half a pixel a second beside one that
// moves pixels at every frame costs a look or two, not a second of its frames.
TEST_F(FrameDriving, ACreepingAnimationIsLookedAheadOnlyUntilAnotherFrameIsDue) {
  auto creeping = Layer::make();
  {
    LayerTransaction tx;
    tx.setDisableActions();
    root->addSublayer(creeping);
  }
  root->setSight({.shown = true, .pixelsPerPoint = 1});
  clock.advance(std::chrono::seconds(1));
  bar->addAnimation(LayerAnimation::basic("position.x", 0.0, 100.0, 1).framed({7.5, 15, 15}), "move");
  creeping->addAnimation(LayerAnimation::basic("position.x", 0.0, 0.5, 1).framed({15, 30, 30}), "creep");
  ASSERT_TRUE(step());  // the first frame
  const std::uint64_t looked = engine.statesLookedAhead();
  const std::optional<double> due = engine.nextFrameTime(driver.lastFrameTime());
  EXPECT_LE(engine.statesLookedAhead() - looked, 3u);
  ASSERT_TRUE(due);
  EXPECT_NEAR(*due, *driver.lastFrameTime() + 1.0 / 15, 1e-9);  // the moving bar's next frame
  runUntilIdle();
}

// Bars in a row under `root`, gliding over a second at the same pace by their `distances`
// (points), set going now: those with far to go move pixels at every frame, the others creep.
void glideBars(Layer& root, const std::vector<double>& distances) {
  for (const double distance : distances) {
    auto bar = Layer::make();
    {
      LayerTransaction tx;
      tx.setDisableActions();
      root.addSublayer(bar);
    }
    bar->addAnimation(LayerAnimation::basic("position.x", 0.0, distance, 1).framed({7.5, 15, 15}), "glide");
  }
}

// A change to be drawn asks for a frame at the cap's pace, sooner only for an animation yet to
// begin then, on a layer still in the tree: one added before the last frame or after it, asked
// about again, but not one begun by then or on a layer taken away.
TEST_F(FrameDriving, AChangeIsDueAtTheCapsPaceUnlessAnAnimationBeginsSooner) {
  const double cap = 1.0 / engine.maximumFrameRate();
  struct Case {
    const char* name;
    std::optional<double> beginsIn;  // after the frame
    bool addedBeforeTheFrame;
    double changedIn;  // after the frame
    bool takenAway;
    double dueIn;
  };
  const Case cases[] = {
      {"nothing waits", std::nullopt, false, 0, false, cap},
      {"one begins sooner, added after the frame", 0.004, false, 0, false, 0.004},
      {"one begins sooner, added before the frame", 0.004, true, 0, false, 0.004},
      {"one begins later than the cap's pace", 0.5, true, 0, false, cap},
      {"one begun by the change", 0.004, true, 0.006, false, cap},
      {"one begins sooner on a layer taken away", 0.004, true, 0, true, cap},
      {"one begins sooner, added after one had begun", 0.008, false, 0.002, false, 0.008},
  };
  for (const Case& c : cases) {
    clock.advance(std::chrono::seconds(1));
    animate(15, 1.0);
    auto other = Layer::make();
    {
      LayerTransaction tx;
      tx.setDisableActions();
      root->addSublayer(other);
    }
    const double frameAt = engine.mediaTime();
    const auto wait = [&] {
      other->addAnimation(LayerAnimation::basic("opacity", 0.0, 1.0, 0.5).beginning(frameAt + *c.beginsIn), "wait");
    };
    if (c.beginsIn && c.addedBeforeTheFrame) wait();
    ASSERT_TRUE(step()) << c.name;
    ASSERT_EQ(driver.lastFrameTime(), frameAt) << c.name;
    if (c.beginsIn && !c.addedBeforeTheFrame) wait();
    clock.advance(std::chrono::nanoseconds(std::llround(c.changedIn * 1e9)));
    if (c.takenAway) other->removeFromSuperlayer();
    {
      LayerTransaction tx;
      tx.setDisableActions();
      bar->setCornerRadius(bar->model().cornerRadius + 1);
    }
    ASSERT_TRUE(engine.needsDisplay()) << c.name;
    for (int asked = 0; asked < 2; ++asked) {
      const std::optional<double> due = engine.nextFrameTime(driver.lastFrameTime());
      ASSERT_TRUE(due) << c.name;
      EXPECT_NEAR(*due, frameAt + c.dueIn, 1e-9) << c.name << ", asked " << asked + 1 << " times";
    }
    other->removeFromSuperlayer();
    runUntilIdle();
  }
}

// At every frame the next one is due where a look ahead of a window that never drew a frame
// before finds it: what the engine keeps from frame to frame changes only the cost.
TEST_F(FrameDriving, TheNextFrameIsWhereAFreshLookAheadFindsIt) {
  const std::vector<double> rows[] = {
      {100, 3, 2, 1, 0.5, 4, 3},  // one bar far ahead of creeping ones
      {0.5, 0.7, 1.5, 2},         // creeping bars only
      {40, 60, 10, 100, 25},      // all moving, the farthest changing
      {100, 0.5},
  };
  for (const auto& distances : rows) {
    root->setSight({.shown = true, .pixelsPerPoint = 1});
    clock.advance(std::chrono::seconds(1));
    const Instant start = clock.now();
    glideBars(*root, distances);
    for (int frame = 0; step(); ++frame) {
      const std::optional<double> due = engine.nextFrameTime(driver.lastFrameTime());
      FakeClock freshClock;
      freshClock.set(start);
      LayerEngine fresh{freshClock};
      const std::shared_ptr<Layer> freshRoot = fresh.makeRootLayer();
      freshRoot->setSight({.shown = true, .pixelsPerPoint = 1});
      glideBars(*freshRoot, distances);
      freshClock.set(clock.now());
      fresh.tick();  // as at a frame: what ended is taken away, and the change is drawn
      fresh.clearNeedsDisplay();
      EXPECT_EQ(due, fresh.nextFrameTime(driver.lastFrameTime())) << distances.size() << " bars, frame " << frame;
    }
    LayerTransaction tx;
    tx.setDisableActions();
    for (const auto& bar : std::vector(root->sublayers().begin() + 1, root->sublayers().end())) bar->removeFromSuperlayer();
  }
}

// A layer under `root`, added without animating.
std::shared_ptr<Layer> addLayer(Layer& root) {
  auto layer = Layer::make();
  LayerTransaction tx;
  tx.setDisableActions();
  layer->setBounds({{0, 0}, {10, 10}});
  root.addSublayer(layer);
  return layer;
}

// An animation that shows nothing new before it ends is due at its end, also when that falls
// between two frames of its pace and other animations creep beside it: at one pace with it
// (their frames fall together) or at another, and sooner only where one of them moves a pixel.
TEST_F(FrameDriving, AnEndBetweenTwoFramesIsDueAtTheEnd) {
  struct Beside {
    double distance;  // points over two seconds
    double rate;
  };
  struct Case {
    const char* name;
    std::vector<Beside> beside;
    double dueIn;  // after the first frame
  };
  const Case cases[] = {
      {"alone", {}, 0.45},
      {"beside creeping ones at its pace", {{0.4, 15}, {0.6, 15}}, 0.45},
      {"beside a creeping one at another pace", {{0.4, 10}}, 0.45},
      {"beside one at its pace that moves a pixel first", {{0.4, 15}, {12, 15}}, 3.0 / 15},
      {"beside one at another pace that moves a pixel first", {{12, 10}}, 0.2},
      // 4.2 points a second: past a pixel at 0.24 s, found so at the next frame of its own pace.
      {"beside one at a slower pace that moves a pixel first", {{0.4, 15}, {8.4, 10}}, 0.3},
      {"beside one at its pace that moves a pixel first, and one at another", {{8.4, 15}, {0.4, 10}}, 4.0 / 15},
  };
  root->setSight({.shown = true, .pixelsPerPoint = 1});
  for (const Case& c : cases) {
    clock.advance(std::chrono::seconds(1));
    const double start = engine.mediaTime();
    // A third of a point over 0.45 s: its end falls between the sixth and seventh frames.
    bar->addAnimation(LayerAnimation::basic("position.x", 0.0, 0.3, 0.45).framed({7.5, 15, 15}), "end");
    std::vector<std::shared_ptr<Layer>> others;
    for (const Beside& b : c.beside) {
      others.push_back(addLayer(*root));
      others.back()->addAnimation(
          LayerAnimation::basic("position.x", 0.0, b.distance, 2).framed({b.rate / 2, b.rate, b.rate}), "creep");
    }
    ASSERT_TRUE(step()) << c.name;  // the first frame
    ASSERT_EQ(driver.lastFrameTime(), start) << c.name;
    const std::optional<double> due = engine.nextFrameTime(driver.lastFrameTime());
    ASSERT_TRUE(due) << c.name;
    EXPECT_NEAR(*due, start + c.dueIn, 1e-9) << c.name;
    LayerTransaction tx;
    tx.setDisableActions();
    for (const auto& other : others) other->removeFromSuperlayer();
    bar->removeAllAnimations();
    runUntilIdle();
  }
}

constexpr FrameRateRange kPaced{7.5, 15, 15};

// A bar's level as a card moves it: size, place, corners and colour together, eased.
LayerAnimation levelGroup(double growBy) {
  const Color from = Color::sRGB(0.2, 0.6, 0.2), to = Color::sRGB(0.25, 0.6, 0.2);
  return LayerAnimation::group({LayerAnimation::basic("bounds", Rect{{0, 0}, {10, 10}}, Rect{{0, 0}, {10, 10 + growBy}}),
                                LayerAnimation::basic("position", Point{5, 5}, Point{5, 5 + growBy / 2}),
                                LayerAnimation::basic("cornerRadius", 2.0, 2.0 + growBy / 4),
                                LayerAnimation::basic("backgroundColor", from, to, 0.3).timed(TimingCurve::easeOut())},
                               0.8)
      .timed(TimingCurve::easeInOut())
      .framed(kPaced);
}

// A window's layers set going at once, some of them changed again after its third frame.
struct Scene {
  const char* name;
  std::function<void(Layer& root, double now)> start;
  std::function<void(Layer& root)> midway = nullptr;
};

LayerAnimation glide(double distance, double duration = 1) {
  return LayerAnimation::basic("position.x", 0.0, distance, duration).framed(kPaced);
}

// Each frame of a window drawn as a host draws it (each layer's presentation worked out at the
// frame's time, and kept) is followed by the frame a look ahead of a window that never drew one
// finds: what drawing keeps changes only the cost.
TEST_F(FrameDriving, TheNextFrameOfADrawnWindowIsWhereAFreshLookAheadFindsIt) {
  const Scene scenes[] = {
      {"creeping levels beside a rising one",
       [](Layer& root, double) {
         addLayer(root)->addAnimation(levelGroup(0.6), "level");
         addLayer(root)->addAnimation(levelGroup(1.4), "level");
         addLayer(root)->addAnimation(levelGroup(30), "level");
       }},
      {"springs settling",
       [](Layer& root, double now) {
         addLayer(root)->addAnimation(
             LayerAnimation::fromAnimation(Animation::spring(), "position.y", 0.0, 2.0, now).framed(kPaced), "spring");
         addLayer(root)->addAnimation(
             LayerAnimation::fromAnimation(Animation::spring(0.3, 0.6), "position.y", 0.0, 0.7, now).framed(kPaced),
             "spring");
       }},
      {"a creeping layer held dimmed until it dims further",
       [](Layer& root, double now) {
         const auto layer = addLayer(root);
         layer->addAnimation(glide(2), "glide");
         layer->addAnimation(
             LayerAnimation::basic("opacity", 0.5, 0.4, 0.3).beginning(now + 0.6).filling(FillMode::both).framed(kPaced),
             "dim");
         addLayer(root)->addAnimation(glide(0.6), "glide");
       }},
      {"a slow cross-fade beside a creep",
       [](Layer& root, double) {
         const auto layer = addLayer(root);
         auto picture = std::make_shared<QImage>(4, 4, QImage::Format_ARGB32_Premultiplied);
         picture->fill(Qt::red);
         {
           LayerTransaction tx;
           tx.setDisableActions();
           layer->setContents(picture, 1);
           layer->setContents(std::make_shared<QImage>(picture->copy()), 1);
         }
         layer->addAnimation(LayerAnimation::fade(4).framed(kPaced), "swap");
         addLayer(root)->addAnimation(glide(3), "glide");
       }},
      {"the farthest bar stopped mid-way",
       [](Layer& root, double) {
         addLayer(root)->addAnimation(glide(0.8), "glide");
         addLayer(root)->addAnimation(glide(1.5), "glide");
         addLayer(root)->addAnimation(glide(100), "glide");
       },
       [](Layer& root) { root.sublayers().back()->removeAnimation("glide"); }},
  };
  root->setSight({.shown = true, .pixelsPerPoint = 1});
  driver.setFrameHandler([this] { root->treePresentationAt(engine.mediaTime()); });
  for (const Scene& scene : scenes) {
    clock.advance(std::chrono::seconds(1));
    const Instant start = clock.now();
    scene.start(*root, engine.mediaTime());
    std::optional<Instant> changedAt;
    for (int frame = 0; step(); ++frame) {
      FakeClock freshClock;
      freshClock.set(start);
      LayerEngine fresh{freshClock};
      const std::shared_ptr<Layer> freshRoot = fresh.makeRootLayer();
      freshRoot->setSight({.shown = true, .pixelsPerPoint = 1});
      scene.start(*freshRoot, fresh.mediaTime());
      if (changedAt) {
        freshClock.set(*changedAt);
        scene.midway(*freshRoot);
      }
      freshClock.set(clock.now());
      fresh.tick();
      fresh.clearNeedsDisplay();
      EXPECT_EQ(driver.wakeTime(), fresh.nextFrameTime(driver.lastFrameTime())) << scene.name << ", frame " << frame;
      if (frame == 2 && scene.midway) {
        changedAt = clock.now();
        scene.midway(*root);
      }
    }
    LayerTransaction tx;
    tx.setDisableActions();
    for (const auto& layer : std::vector(root->sublayers().begin() + 1, root->sublayers().end())) layer->removeFromSuperlayer();
  }
}

// Among frames due at the same time, the bar that moved at the last frame is looked at first:
// once it moves again, the creeping bars beside it are not looked at.
TEST_F(FrameDriving, TheBarThatMovedLastIsLookedAtFirst) {
  root->setSight({.shown = true, .pixelsPerPoint = 1});
  clock.advance(std::chrono::seconds(1));
  std::vector<double> distances(11, 2.0);
  distances.insert(distances.begin() + 5, 100);
  glideBars(*root, distances);
  ASSERT_TRUE(step());
  ASSERT_TRUE(step());
  for (int frame = 2; frame < 10; ++frame) {
    const std::uint64_t looked = engine.statesLookedAhead();
    ASSERT_TRUE(step());
    EXPECT_LE(engine.statesLookedAhead() - looked, 2u) << "frame " << frame;
  }
  runUntilIdle();
}

// An animation moving in whole device pixels (a live chart's slide of a step a second) is drawn
// where its travel reaches the next whole pixel: a slide of N pixels in at most N + 1 frames, its
// first among them, and no frame for its end when that shows what its last pixel did.
TEST_F(FrameDriving, AnAnimationMovingInWholePixelsIsDrawnOnlyWhereAPixelChanges) {
  struct Case {
    double distance;  // points over a second, back to the model's place
    double pixelsPerPoint;
    int frames;
  };
  const Case cases[]{
      {2.6, 1, 4},   // three whole pixels from its start (rounded up)
      {2.6, 2, 6},   // five
      {1.3, 1, 2},   // one
      {0.3, 1, 1},   // none: only its start
      {100, 1, 16},  // faster than the pace: at the pace, to its end
      {2.6, 0, 16},  // at a scale not known, every frame at the pace
  };
  std::vector<double> shown;
  driver.setFrameHandler([&] { shown.push_back(bar->presentation().transform.translationX); });
  for (const Case& c : cases) {
    root->setSight({.shown = true, .pixelsPerPoint = c.pixelsPerPoint});
    clock.advance(std::chrono::seconds(1));
    bar->removeAllAnimations();
    runUntilIdle();
    shown.clear();
    bar->addAnimation(LayerAnimation::basic("transform.translation.x", c.distance, 0.0, 1)
                          .framed({7.5, 15, 15})
                          .steppedAlong({c.distance, 0, 0, 1}),
                      "slide");
    EXPECT_EQ(runUntilIdle(), c.frames) << c.distance << " points at " << c.pixelsPerPoint;
    EXPECT_TRUE(driver.isIdle());
    if (c.pixelsPerPoint > 0) {
      for (std::size_t i = 0; i < shown.size(); ++i) {
        const double pixels = shown[i] * c.pixelsPerPoint;
        EXPECT_NEAR(pixels, std::round(pixels), 1e-9) << c.distance << " frame " << i;
        if (i > 0) {
          EXPECT_NE(shown[i], shown[i - 1]) << c.distance << " frame " << i;
        }
      }
      EXPECT_EQ(shown.back(), 0) << c.distance;  // landed, as the model
    }
    clock.advance(std::chrono::seconds(5));
    EXPECT_EQ(runUntilIdle(), 0) << c.distance;  // landed, nothing until something else changes
  }
}

// Out of sight, a tree's animations ask for no frames but the ends that a completion waits on
// (a tile's slide below the window's edge ends every second and shows nothing); shown again,
// the frames come at their pace at once.
TEST_F(FrameDriving, ATreeOutOfSightIsDrawnOnlyAtTheEndsACompletionWaitsOn) {
  struct Case {
    bool completion;
    int frames;  // after the change itself
  };
  for (const Case c : {Case{false, 0}, Case{true, 1}}) {
    clock.advance(std::chrono::seconds(1));
    root->setSight({.shown = false, .pixelsPerPoint = 1});
    bool completed = false;
    {
      LayerTransaction tx;
      if (c.completion) tx.setCompletion([&] { completed = true; });
      animate(15, 1.0);
    }
    step();  // the change itself
    ASSERT_EQ(timer.isArmed(), c.completion);
    if (c.completion) {
      EXPECT_NEAR(seconds(*timer.delay()), 1.0, 1e-6);
    }
    EXPECT_EQ(runUntilIdle(), c.frames) << c.completion;
    clock.advance(std::chrono::seconds(1));
    step();
    EXPECT_EQ(completed, c.completion);

    animate(15, 1.0);
    step();
    clock.advance(std::chrono::milliseconds(300));
    root->setSight({.shown = true, .pixelsPerPoint = 1});
    ASSERT_TRUE(timer.isArmed());
    EXPECT_EQ(*timer.delay(), Duration::zero());
    runUntilIdle();
    EXPECT_FALSE(bar->hasAnimations()) << c.completion;
  }
}

TEST_F(FrameDriving, AWaitingAnimationSleepsUntilItBegins) {
  clock.advance(std::chrono::seconds(1));
  animate(15, 0.5, 0.8);
  step();  // the change itself is drawn once
  ASSERT_TRUE(timer.isArmed());
  EXPECT_NEAR(seconds(*timer.delay()), 0.8, 1e-6);
  int frames = runUntilIdle();
  EXPECT_EQ(frames, 1 + int(std::ceil(0.5 * 15)));
}

TEST_F(FrameDriving, AModelChangeIsDrawnOnceAndThenTheDriverSleeps) {
  int before = drawn;
  {
    LayerTransaction tx;
    tx.setDisableActions();
    bar->setFrame({{0, 0}, {10, 10}});
    bar->setOpacity(0.5);
  }
  EXPECT_EQ(runUntilIdle(), 1);
  EXPECT_EQ(drawn, before + 1);
}

TEST_F(FrameDriving, ACompletionThatStartsAnotherAnimationKeepsTheFramesComing) {
  {
    LayerTransaction tx;
    tx.setCompletion([this] { animate(30, 0.2); });
    animate(15, 0.2);
  }
  runUntilIdle();
  EXPECT_TRUE(driver.isIdle());
  EXPECT_FALSE(bar->hasAnimations());
  // 0.2 s at 15 fps then 0.2 s at 30 fps.
  EXPECT_GE(driver.frameCount(), 4u + 6u);
}

TEST_F(FrameDriving, RemovingTheLastAnimationDrawsTheModelOnceAndStops) {
  animate(15, 5);
  step();
  step();
  bar->removeAllAnimations();
  EXPECT_EQ(runUntilIdle(), 1);
  EXPECT_TRUE(driver.isIdle());
}

}  // namespace
}  // namespace vorbel
