// Explicit and implicit layer animations on a fake clock: values mid-flight, begin times, fill,
// replacement by key, transaction completions and reduce motion.
#include "Platform/Base/FakeClock.h"
#include "Platform/Base/Log.h"
#include "Platform/ViewKit/Animation/Interpolation.h"
#include "Platform/ViewKit/Layers/LayerEngine.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorbel {
namespace {

using std::chrono::milliseconds;

class LayerAnimations : public ::testing::Test {
 protected:
  FakeClock clock;
  LayerEngine engine{clock};
  std::shared_ptr<Layer> root = engine.makeRootLayer();
  std::shared_ptr<Layer> layer = Layer::make();

  void SetUp() override {
    root->addSublayer(layer);
    LayerTransaction tx;
    tx.setDisableActions();
    layer->setFrame({{0, 0}, {100, 20}});
  }
  // Rounded to whole nanoseconds, so that sums of steps land exactly on an end time.
  void advance(double s) { clock.advance(std::chrono::nanoseconds(std::llround(s * 1e9))); }
  double x() const { return layer->presentation().position.x; }
};

TEST_F(LayerAnimations, BasicAnimationShowsItsCurveMidFlightAndEndsAtTheModel) {
  LayerTransaction tx;
  tx.setDisableActions();
  layer->setPosition({150, 10});
  auto snappy = TimingCurve::cubicBezier(0.2, 0.9, 0.25, 1.0);
  layer->addAnimation(LayerAnimation::basic("position.x", 50.0, 150.0, 0.45).timed(snappy), "slide");
  EXPECT_DOUBLE_EQ(x(), 50);
  EXPECT_EQ(layer->model().position.x, 150);  // the model is already where it ends
  advance(0.225);
  EXPECT_NEAR(x(), 50 + 100 * snappy.value(0.5), 1e-9);
  advance(0.225);
  EXPECT_DOUBLE_EQ(x(), 150);
  engine.tick();
  EXPECT_FALSE(layer->hasAnimations());
}

TEST_F(LayerAnimations, BeginTimesAreLayerTimeAndFillBackwardsHoldsTheFirstValue) {
  double now = layer->currentTime();
  LayerTransaction tx;
  tx.setDisableActions();
  layer->setPosition({0, 10});
  layer->addAnimation(LayerAnimation::basic("transform.translation.x", 40.0, 0.0, 1).beginning(now + 0.5), "late");
  layer->addAnimation(
      LayerAnimation::basic("opacity", 0.0, 1.0, 1).beginning(now + 0.5).filling(FillMode::backwards), "held");
  advance(0.25);
  LayerState s = layer->presentation();
  EXPECT_EQ(s.transform.translationX, 0);  // not begun, no fill: the model shows
  EXPECT_EQ(s.opacity, 0);                 // not begun, filling backwards: its first value shows
  advance(0.75);
  s = layer->presentation();
  EXPECT_DOUBLE_EQ(s.transform.translationX, 20);
  EXPECT_DOUBLE_EQ(s.opacity, 0.5);
  EXPECT_EQ(layer->animation("late")->beginTime, now + 0.5);
}

TEST_F(LayerAnimations, KeyframesFollowTheirKeyTimes) {
  layer->addAnimation(LayerAnimation::keyframe("position.y", {0.0, 10.0, 10.0, 40.0}, {0, 0.2, 0.5, 1}, 2), "ride");
  struct Case {
    double at;
    double y;
  };
  for (auto c : {Case{0, 0}, Case{0.2, 5}, Case{0.4, 10}, Case{0.8, 10}, Case{1.5, 25}, Case{1.9, 37}}) {
    EXPECT_NEAR(layer->presentationAt(layer->currentTime() + c.at).position.y, c.y, 1e-9) << "at " << c.at;
  }
}

TEST_F(LayerAnimations, GroupChildrenRunInTheGroupsTimeWithTheirOwnDurations) {
  // The live level's move at the flowing pace: geometry over 1 s, colour over 0.45 s.
  LayerTransaction tx;
  tx.setDisableActions();
  layer->setBackgroundColor(Color::white());
  layer->addAnimation(LayerAnimation::group({LayerAnimation::basic("bounds.size.width", 0.0, 100.0, 1.0),
                                             LayerAnimation::basic("backgroundColor", Color::black(), Color::white(), 0.45),
                                             LayerAnimation::basic("opacity", 0.0, 1.0)},
                                            1.0),
                      "level");
  advance(0.45);
  LayerState s = layer->presentation();
  EXPECT_NEAR(s.bounds.size.width, 45, 1e-9);
  EXPECT_EQ(s.backgroundColor, Color::white());  // the colour has settled already
  EXPECT_NEAR(s.opacity, 0.45, 1e-9);            // a child without a duration takes the group's

  // The group's curve warps the time its children see.
  layer->addAnimation(LayerAnimation::group({LayerAnimation::basic("opacity", 0.0, 1.0)}, 1).timed(TimingCurve::easeIn()),
                      "level");
  advance(0.5);
  EXPECT_NEAR(layer->presentation().opacity, TimingCurve::easeIn().value(0.5), 1e-9);
}

// Each child of a group follows its own timing in the group's time: its curve, duration, begin,
// fill and whole-pixel steps, whatever the child beside it follows.
TEST_F(LayerAnimations, GroupChildrenEachFollowTheirOwnTiming) {
  const TimingCurve curve = TimingCurve::cubicBezier(0.2, 0.9, 0.25, 1.0);
  const auto width = LayerAnimation::basic("bounds.size.width", 0.0, 100.0, 1.0).timed(curve);
  const auto fade = LayerAnimation::basic("opacity", 0.0, 1.0, 1.0).timed(curve);
  struct Case {
    const char* name;
    LayerAnimation second;
    double opacity;  // at 0.3 s into the group
  };
  const Case cases[] = {
      {"same timing", fade, curve.value(0.3)},
      {"another curve", fade.timed(TimingCurve::easeIn()), TimingCurve::easeIn().value(0.3)},
      {"another duration", [&] { auto a = fade; a.duration = 0.6; return a; }(), curve.value(0.5)},
      {"the group's duration", [&] { auto a = fade; a.duration = 0; return a; }(), curve.value(0.15)},
      {"a later begin", fade.beginning(0.1), curve.value(0.2)},
      {"a begin not reached, held", fade.beginning(0.5).filling(FillMode::backwards), 0},
      {"a begin not reached", fade.beginning(0.5), 1},  // shows nothing: the model
      // 2.1 pixels along at one pixel a point: it shows the moment it stood on the second.
      {"stepped in whole pixels", fade.steppedAlong({0, 7, 0, 1}), curve.value(2.0 / 7)},
  };
  for (const Case& c : cases) {
    LayerState model;
    model.bounds = {{0, 0}, {100, 20}};
    LayerState s = model;
    LayerAnimation group = LayerAnimation::group({width, c.second}, 2.0);
    detail::parseKeyPaths(group);
    detail::applyAnimation(group, 10, 2.0, 10.3, model, s, 1);  // one device pixel a point
    EXPECT_NEAR(s.bounds.size.width, 100 * curve.value(0.3), 1e-9) << c.name;
    EXPECT_NEAR(s.opacity, c.opacity, 1e-9) << c.name;
  }
}

// A live level's move is worked out at every frame: the names of the properties it moves are
// read when it is made and added, not again at each frame. One whose key path was set on its own since
// still moves the property it names.
TEST_F(LayerAnimations, KeyPathsAreNotReadAgainAtEachFrame) {
  LayerAnimation move = LayerAnimation::group({LayerAnimation::basic("bounds.size.width", 0.0, 100.0),
                                               LayerAnimation::basic("opacity", 0.0, 1.0)},
                                              1.0);
  layer->addAnimation(move, "level");
  const std::uint64_t parsed = LayerKeyPath::parsedNames();
  for (int frame = 0; frame < 10; ++frame) {
    advance(0.05);
    layer->presentation();
  }
  EXPECT_EQ(LayerKeyPath::parsedNames() - parsed, 0u);
  EXPECT_NEAR(layer->presentation().bounds.size.width, 50, 1e-9);

  LayerAnimation renamed = LayerAnimation::basic("opacity", 0.0, 1.0, 1.0);
  renamed.keyPath = "cornerRadius";
  layer->addAnimation(renamed, "renamed");
  advance(0.25);
  EXPECT_NEAR(layer->presentation().cornerRadius, 0.25, 1e-9);
  EXPECT_NEAR(layer->presentation().opacity, 0.75, 1e-9);  // still the group's
}

// A frame works out what a moving layer shows once and draws it band by band at the same time:
// asked again for that time, it is not worked out again, until anything it depends on changes.
TEST_F(LayerAnimations, APresentationIsWorkedOutOnceForATimeUntilTheLayerChanges) {
  LayerTransaction tx;
  tx.setDisableActions();
  const auto slide = [](double from, double to) {
    return LayerAnimation::basic("position.x", from, to, 1).timed(TimingCurve::linear());
  };
  layer->addAnimation(slide(0, 100), "slide");
  advance(0.5);
  struct Step {
    std::string name;
    std::function<void()> change;
    double x;       // shown after the change
    bool workedOut;  // whether showing it took working out again
  };
  const Step steps[] = {
      {"the first look", [] {}, 50, true},
      {"a second look at the same time", [] {}, 50, false},
      {"a later time", [&] { advance(0.25); }, 75, true},
      {"a change of the model", [&] { layer->setOpacity(0.5); }, 75, true},
      {"an animation added", [&] { layer->addAnimation(slide(0, 10), "slide"); }, 0, true},
      {"the animation removed", [&] { layer->removeAnimation("slide"); }, 50, false},
      {"another look without animations", [] {}, 50, false},
  };
  for (const Step& step : steps) {
    step.change();
    const std::uint64_t before = Layer::presentationsWorkedOut();
    EXPECT_DOUBLE_EQ(x(), step.x) << step.name;
    EXPECT_EQ(Layer::presentationsWorkedOut() - before, step.workedOut ? 1u : 0u) << step.name;
  }
}

// A presentation worked out after others at other times shows what one worked out afresh does:
// a value an animation showed at an earlier time is gone at a time it shows nothing.
TEST_F(LayerAnimations, APresentationShowsTheSameWhateverTimesWereWorkedOutBefore) {
  const double start = layer->currentTime();
  const Color black = Color::sRGB(0, 0, 0), white = Color::sRGB(1, 1, 1);
  struct Case {
    const char* name;
    LayerAnimation animation;
  };
  const Case cases[] = {
      {"a move that ends without holding", LayerAnimation::basic("position", Point{0, 0}, Point{50, 50}, 1)},
      {"a group of a size and a colour",
       LayerAnimation::group({LayerAnimation::basic("bounds", Rect{{0, 0}, {10, 10}}, Rect{{0, 0}, {90, 30}}),
                              LayerAnimation::basic("backgroundColor", black, white, 0.5)},
                             1)},
      {"a fade in that begins later", LayerAnimation::basic("opacity", 0.0, 0.5, 0.5).beginning(start + 0.5)},
      {"a scale on both axes held at its end",
       LayerAnimation::basic("transform.scale", 1.0, 2.0, 1).filling(FillMode::forwards)},
      {"keyframes of a corner", LayerAnimation::keyframe("cornerRadius", {0.0, 8.0, 2.0}, {}, 1)},
      {"a cross-fade", LayerAnimation::fade(1)},
  };
  for (const Case& c : cases) {
    auto moving = Layer::make();
    root->addSublayer(moving);
    moving->addAnimation(c.animation.beginning(c.animation.beginTime > 0 ? c.animation.beginTime : start), "moving");
    for (double at : {0.25, 0.75, 1.25, 0.5, 1.5, 0.1, 0.6}) {
      auto afresh = Layer::make();
      root->addSublayer(afresh);
      afresh->addAnimation(*moving->animation("moving"), "moving");
      EXPECT_EQ(moving->presentationAt(start + at), afresh->presentationAt(start + at)) << c.name << " at " << at;
      afresh->removeFromSuperlayer();
    }
  }
}

// Heat colours are Display P3 and levels move many at once: the frames of a colour's move do not
// convert its ends again, and show the colours mixed from them.
TEST_F(LayerAnimations, ColourEndsAreConvertedOnceNotAtEachFrame) {
  const Color from = Color::displayP3(0.9, 0.3, 0.2, 0.8), to = Color::displayP3(0.2, 0.7, 1.0);
  std::vector<Color> mixed;
  for (double f : {0.0, 0.25, 0.5, 0.75}) mixed.push_back(interpolate(from, to, f));
  layer->addAnimation(LayerAnimation::basic("backgroundColor", from, to, 1.0), "colour");
  const std::uint64_t converted = Color::displayP3Conversions();
  for (const Color& expected : mixed) {
    const Color shown = *layer->presentation().backgroundColor;
    EXPECT_EQ(shown.space, ColorSpace::sRGB);
    for (auto channel : {&Color::red, &Color::green, &Color::blue, &Color::opacity})
      EXPECT_NEAR(shown.*channel, expected.*channel, 1e-9);
    advance(0.25);
  }
  EXPECT_EQ(Color::displayP3Conversions(), converted);
}

TEST_F(LayerAnimations, ANewAnimationUnderAKeyReplacesTheRunningOne) {
  std::vector<std::string> done;
  {
    LayerTransaction tx;
    tx.setCompletion([&] { done.push_back("first"); });
    layer->addAnimation(LayerAnimation::basic("position.x", 0.0, 100.0, 1), "slide");
  }
  advance(0.5);
  EXPECT_DOUBLE_EQ(x(), 50);
  // Start the new one from where the layer is on screen.
  layer->addAnimation(LayerAnimation::basic("position.x", x(), 200.0, 1), "slide");
  EXPECT_EQ(done, std::vector<std::string>{"first"});  // its only animation is gone
  EXPECT_EQ(layer->animationKeys(), std::vector<std::string>{"slide"});
  advance(0.5);
  EXPECT_DOUBLE_EQ(x(), 125);
}

TEST_F(LayerAnimations, CompletionsRunInTheOrderTheirAnimationsEnd) {
  std::vector<std::string> done;
  auto other = Layer::make();
  root->addSublayer(other);
  auto animate = [&](const std::string& name, Layer& l, double duration, const std::string& key) {
    LayerTransaction tx;
    tx.setCompletion([&done, name] { done.push_back(name); });
    l.addAnimation(LayerAnimation::basic("opacity", 0.0, 1.0, duration), key);
  };
  animate("long", *layer, 1.0, "a");
  animate("short", *other, 0.5, "b");
  animate("tie", *layer, 0.5, "c");  // ends with "short", committed after it
  {
    LayerTransaction tx;
    tx.setCompletion([&] { done.push_back("nothing to wait for"); });
  }
  EXPECT_EQ(done, std::vector<std::string>{"nothing to wait for"});
  advance(0.6);
  engine.tick();
  EXPECT_EQ(done, (std::vector<std::string>{"nothing to wait for", "short", "tie"}));
  advance(1);
  engine.tick();
  EXPECT_EQ(done.back(), "long");
}

// Ticks between the ends of animations end none; one added later, or one that begins only as
// its layer joins the tree, still ends at its own time, before those running already.
TEST_F(LayerAnimations, AnimationsAddedBetweenTicksEndAtTheirOwnTime) {
  auto other = Layer::make();
  root->addSublayer(other);
  auto loose = Layer::make();
  layer->addAnimation(LayerAnimation::basic("opacity", 0.0, 1.0, 1), "long");
  advance(0.1);
  engine.tick();
  other->addAnimation(LayerAnimation::basic("opacity", 0.0, 1.0, 0.2), "short");
  loose->addAnimation(LayerAnimation::basic("opacity", 0.0, 1.0, 0.1), "joining");
  advance(0.15);
  engine.tick();
  EXPECT_TRUE(other->hasAnimations()) << "not ended yet";
  advance(0.1);
  engine.tick();
  EXPECT_FALSE(other->hasAnimations());
  EXPECT_TRUE(layer->hasAnimations());
  root->addSublayer(loose);
  advance(0.05);
  engine.tick();
  EXPECT_TRUE(loose->hasAnimations()) << "begun as it joined";
  advance(0.06);
  engine.tick();
  EXPECT_FALSE(loose->hasAnimations());
  EXPECT_TRUE(layer->hasAnimations());
  advance(0.6);
  engine.tick();
  EXPECT_FALSE(engine.isAnimating());
}

TEST_F(LayerAnimations, ACompletionWaitsForEveryAnimationOfNestedTransactions) {
  int done = 0;
  {
    LayerTransaction outer;
    outer.setCompletion([&] { ++done; });
    layer->addAnimation(LayerAnimation::basic("opacity", 0.0, 1.0, 0.2), "a");
    LayerTransaction inner;
    layer->addAnimation(LayerAnimation::basic("position.x", 0.0, 1.0, 0.4), "b");
  }
  advance(0.3);
  engine.tick();
  EXPECT_EQ(done, 0);
  advance(0.2);
  engine.tick();
  EXPECT_EQ(done, 1);
}

TEST_F(LayerAnimations, ACompletionMayRemoveItsOwnLayer) {
  {
    LayerTransaction tx;
    tx.setCompletion([l = layer] { l->removeFromSuperlayer(); });
    layer->addAnimation(LayerAnimation::basic("opacity", 1.0, 0.0, 0.45), "roll");
  }
  layer.reset();  // only the tree (and the completion) hold it now
  advance(0.5);
  engine.tick();
  EXPECT_TRUE(root->sublayers().empty());
  EXPECT_FALSE(engine.isAnimating());
}

TEST_F(LayerAnimations, ImplicitAnimationsRunOnlyWhileActionsAreEnabled) {
  layer->setOpacity(0);  // no transaction: actions are on
  EXPECT_EQ(layer->animationKeys(), std::vector<std::string>{"opacity"});
  EXPECT_EQ(layer->presentation().opacity, 1);
  advance(LayerAnimation::kDefaultDuration);
  EXPECT_EQ(layer->presentation().opacity, 0);

  layer->removeAllAnimations();
  {
    LayerTransaction tx;
    tx.setDisableActions();
    LayerTransaction nested;  // inherits the setting
    layer->setPosition({300, 300});
  }
  EXPECT_FALSE(layer->hasAnimations());
  {
    LayerTransaction tx;
    tx.setAnimationDuration(1);
    layer->setPosition({0, 0});
  }
  EXPECT_EQ(layer->animation("position")->duration, 1);
  root->setOpacity(0.5);  // roots never animate implicitly
  EXPECT_FALSE(root->hasAnimations());
}

// A setter given the value the layer has changes nothing: the tree is not to be drawn again and
// no animation starts or ends. A new value is marked, and animates from what is on screen.
TEST_F(LayerAnimations, SettingTheValueALayerHasChangesNothing) {
  const LayerImage image = std::make_shared<const QImage>(4, 4, QImage::Format_ARGB32_Premultiplied);
  struct Case {
    const char* what;
    std::function<bool(Layer&)> set;  // to a value other than the layer's first
  };
  const std::vector<Case> cases{
      {"frame", [](Layer& l) { return l.setFrame({{5, 6}, {50, 10}}); }},
      {"bounds", [](Layer& l) { return l.setBounds({{1, 1}, {30, 30}}); }},
      {"position", [](Layer& l) { return l.setPosition({7, 8}); }},
      {"anchor point", [](Layer& l) { return l.setAnchorPoint({0, 0}); }},
      {"z position", [](Layer& l) { return l.setZPosition(2); }},
      {"transform", [](Layer& l) { return l.setTransform(LayerTransform::rotation(1)); }},
      {"opacity", [](Layer& l) { return l.setOpacity(0.5); }},
      {"hidden", [](Layer& l) { return l.setHidden(true); }},
      {"corner radius", [](Layer& l) { return l.setCornerRadius(4); }},
      {"masks to bounds", [](Layer& l) { return l.setMasksToBounds(true); }},
      {"background colour", [](Layer& l) { return l.setBackgroundColor(Color::white()); }},
      {"border", [](Layer& l) { return l.setBorder(2, Color::black()); }},
      {"contents", [&](Layer& l) { return l.setContents(image, 2); }},
      {"contents gravity", [](Layer& l) { return l.setContentsGravity(ContentsGravity::center); }},
      {"contents on whole pixels", [](Layer& l) { return l.setContentsOnWholePixels(true); }},
      {"blur radius", [](Layer& l) { return l.setBlurRadius(3.0); }},
  };
  for (const Case& c : cases) {
    {
      LayerTransaction tx;
      tx.setDisableActions();
      EXPECT_TRUE(c.set(*layer)) << c.what;
    }
    EXPECT_TRUE(root->takeTreeChanges()) << c.what;
    const LayerState before = layer->model();
    // Actions are on: a change would animate.
    EXPECT_FALSE(c.set(*layer)) << c.what;
    EXPECT_FALSE(root->takeTreeChanges()) << c.what;
    EXPECT_FALSE(layer->hasAnimations()) << c.what;
    EXPECT_EQ(layer->model(), before) << c.what;
  }
}

TEST_F(LayerAnimations, AValueSetAgainMidFlightLeavesItsAnimationAndANewOneStartsFromTheScreen) {
  layer->setOpacity(0);
  advance(LayerAnimation::kDefaultDuration / 2);
  const double midway = layer->presentation().opacity;
  ASSERT_GT(midway, 0);
  ASSERT_LT(midway, 1);
  root->takeTreeChanges();
  EXPECT_FALSE(layer->setOpacity(0));
  EXPECT_FALSE(root->takeTreeChanges());
  EXPECT_EQ(layer->presentation().opacity, midway);  // the running animation goes on

  EXPECT_TRUE(layer->setOpacity(1));
  ASSERT_NE(layer->animation("opacity"), nullptr);
  EXPECT_EQ(layer->animation("opacity")->fromValue, LayerValue(midway));
  EXPECT_EQ(layer->presentation().opacity, midway);
}

TEST_F(LayerAnimations, ReduceMotionEndsAnimationsAtOnce) {
  int done = 0;
  {
    LayerTransaction tx;
    tx.setCompletion([&] { ++done; });
    layer->addAnimation(LayerAnimation::basic("position.x", 0.0, 100.0, 1), "slide");
  }
  engine.setReduceMotion(true);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(layer->hasAnimations());
  EXPECT_EQ(x(), layer->model().position.x);
  {
    LayerTransaction tx;
    tx.setCompletion([&] { ++done; });
    layer->addAnimation(LayerAnimation::basic("position.x", 0.0, 100.0, 1), "slide");
    layer->setOpacity(0.3);  // and no implicit animation either
  }
  EXPECT_EQ(done, 2);
  EXPECT_FALSE(layer->hasAnimations());
}

TEST_F(LayerAnimations, AnimationsOnALayerOutsideATreeBeginWhenItJoinsOne) {
  auto loose = Layer::make();
  loose->addAnimation(LayerAnimation::basic("opacity", 0.0, 1.0, 1), "in");
  advance(5);
  EXPECT_EQ(loose->presentation().opacity, 1);  // no time yet: the model shows
  root->addSublayer(loose);
  EXPECT_EQ(loose->presentation().opacity, 0);
  advance(0.5);
  EXPECT_DOUBLE_EQ(loose->presentation().opacity, 0.5);
}

TEST_F(LayerAnimations, UnknownKeyPathsAndMismatchedValuesChangeNothing) {
  LogCapture capture;
  layer->addAnimation(LayerAnimation::basic("transform.skew", 0.0, 1.0, 1), "odd");
  layer->addAnimation(LayerAnimation::basic("position", 5.0, 9.0, 1), "wrong kind");
  advance(0.5);
  EXPECT_EQ(layer->presentation().position, layer->model().position);
  EXPECT_TRUE(capture.contains("layers", "transform.skew"));
  layer->addAnimation(LayerAnimation::group({LayerAnimation::basic("opacity", 0.0, 1.0),
                                             LayerAnimation::basic("transform.shear", 0.0, 1.0)}),
                      "grouped");
  EXPECT_TRUE(capture.contains("layers", "transform.shear"));
}

// Every key path shows, halfway, the value halfway between its animation's ends; ends of two
// kinds show the first until the end, and ends of a kind the property does not take show the model.
TEST(LayerKeyPaths, EachShowsTheValueBetweenItsEndsInItsOwnProperty) {
  const Color black = Color::sRGB(0, 0, 0), white = Color::sRGB(1, 1, 1), grey = Color::sRGB(0.5, 0.5, 0.5);
  struct Case {
    const char* key;
    LayerValue from, to, halfway;
  };
  const Case cases[] = {
      {"bounds", Rect{{0, 0}, {10, 10}}, Rect{{10, 20}, {30, 40}}, Rect{{5, 10}, {20, 25}}},
      {"bounds.origin", Point{0, 0}, Point{10, 20}, Point{5, 10}},
      {"bounds.size", Size{0, 0}, Size{10, 20}, Size{5, 10}},
      {"bounds.origin.x", 0.0, 10.0, 5.0},
      {"bounds.origin.y", 0.0, 10.0, 5.0},
      {"bounds.size.width", 0.0, 10.0, 5.0},
      {"bounds.size.height", 0.0, 10.0, 5.0},
      {"position", Point{0, 0}, Point{10, 20}, Point{5, 10}},
      {"position.x", 0.0, 10.0, 5.0},
      {"position.y", 0.0, 10.0, 5.0},
      {"anchorPoint", Point{0, 0}, Point{1, 0.5}, Point{0.5, 0.25}},
      {"zPosition", 0.0, 10.0, 5.0},
      {"opacity", 0.0, 1.0, 0.5},
      {"cornerRadius", 0.0, 10.0, 5.0},
      {"backgroundColor", black, white, grey},
      {"borderWidth", 0.0, 10.0, 5.0},
      {"borderColor", black, white, grey},
      {"transform.translation.x", 0.0, 10.0, 5.0},
      {"transform.translation.y", 0.0, 10.0, 5.0},
      {"transform.rotation.z", 0.0, 1.0, 0.5},
      {"transform.rotation", 0.0, 1.0, 0.5},
      {"transform.scale.x", 1.0, 2.0, 1.5},
      {"transform.scale.y", 1.0, 2.0, 1.5},
      {"transform.scale", 1.0, 2.0, 1.5},
      {"filters.blur.inputRadius", 0.0, 10.0, 5.0},
      {"strokeStart", 0.0, 0.5, 0.25},
      {"strokeEnd", 0.5, 1.0, 0.75},
      {"strokeColor", black, white, grey},
      {"fillColor", black, white, grey},
      {"lineWidth", 0.0, 10.0, 5.0},
      {"position", Point{1, 2}, 5.0, Point{1, 2}},  // two kinds: the first until the end
      {"position", 5.0, Point{1, 2}, Point{3, 4}},  // the model's
      {"opacity", Point{1, 2}, Point{3, 4}, 1.0},   // the model's
  };
  for (const Case& c : cases) {
    LayerState model;
    model.position = {3, 4};
    model.blurRadius = 1;
    model.backgroundColor = model.borderColor = model.strokeColor = model.fillColor = black;
    LayerState shown = model;
    LayerAnimation move = LayerAnimation::basic(c.key, c.from, c.to, 2);
    detail::applyAnimation(move, 10, 2, 11, model, shown);
    const std::optional<LayerKeyPath> key = LayerKeyPath::parse(c.key);
    ASSERT_TRUE(key) << c.key;
    EXPECT_EQ(key->read(shown), c.halfway) << c.key;
    // Nothing but the property moved.
    LayerState others = shown;
    key->write(others, key->read(model));
    if (std::string_view(c.key) == "transform.scale") others.transform.scaleY = model.transform.scaleY;
    EXPECT_EQ(others, model) << c.key;
  }
}

TEST_F(LayerAnimations, BlurAnimatesOnlyOnALayerWithTheBlurFilter) {
  auto blur = LayerAnimation::basic("filters.blur.inputRadius", 6.0, 0.0, 1);
  layer->addAnimation(blur, "roll");
  advance(0.5);
  EXPECT_FALSE(layer->presentation().blurRadius);
  {
    LayerTransaction tx;
    tx.setDisableActions();
    layer->setBlurRadius(0);
  }
  layer->addAnimation(blur, "roll");
  advance(0.25);
  EXPECT_DOUBLE_EQ(*layer->presentation().blurRadius, 4.5);
}

TEST_F(LayerAnimations, AFadeCrossFadesFromTheContentsShownBefore) {
  auto picture = [](QColor c) {
    auto image = std::make_shared<QImage>(4, 4, QImage::Format_ARGB32_Premultiplied);
    image->fill(c);
    return LayerImage(image);
  };
  LayerImage red = picture(Qt::red), blue = picture(Qt::blue);
  LayerTransaction tx;
  tx.setDisableActions();
  layer->setContents(red, 2);
  layer->setContents(blue, 2);
  layer->setContents(blue, 2);  // the same again: the contents before are still the red
  layer->addAnimation(LayerAnimation::fade(0.3), "swap");
  clock.advance(milliseconds(150));
  LayerState s = layer->presentation();
  EXPECT_EQ(s.fadeFrom, red);
  EXPECT_EQ(s.contents, blue);
  EXPECT_NEAR(s.fadeProgress, 0.5, 1e-9);
  clock.advance(milliseconds(150));
  EXPECT_FALSE(layer->presentation().fadeFrom);
}

}  // namespace
}  // namespace vorbel
