// Layer trees hosted in the view tree: one host view per identity, updates with the
// environment, the layer sized to the view, drawing in place, redrawn only while its layers
// change, clicks passing through, and the probe of live hosts.
#include "Platform/Base/FakeClock.h"
#include "Platform/ViewKit/Controls.h"
#include "Platform/ViewKit/Interaction.h"
#include "Platform/ViewKit/Layers/ContentsColumns.h"
#include "Platform/ViewKit/Layers/LayerHost.h"
#include "Platform/ViewKit/Layers/LayerRenderer.h"
#include "tests/Platform/ViewKit/Layers/DigitRoll.h"
#include "tests/Platform/ViewKit/Layers/SelfMovedHost.h"
#include "Platform/ViewKit/ScrollView.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"
#include "Platform/ViewKit/ViewGraph.h"
#include "Support/RepaintedAsWindow.h"

#include <QPainter>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <gtest/gtest.h>

namespace vorbel {
namespace {

// A bar whose fill grows to `fraction` of the width over a second.
struct GrowingBar : LayerHostView {
  std::shared_ptr<Layer> fill = Layer::make();
  int updates = 0;
  int layouts = 0;
  std::vector<bool> drawsInSight;  // at each drawing, whether its tree was told it shows
  std::optional<ColorScheme> scheme;
  double fraction = 0;

  GrowingBar() {
    fill->setBackgroundColor(Color::sRGB(1, 0, 0));
    fill->setAnchorPoint({0, 0});
    layer().addSublayer(fill);
  }
  void show(double f, const EnvironmentValues& env) {
    ++updates;
    scheme = env.colorScheme;
    if (f == fraction) return;
    fraction = f;
    place(size().width > 0);  // the first showing, before any layout, does not animate
  }
  void layout() override {
    ++layouts;
    place(false);
  }
  void willDraw() override { drawsInSight.push_back(layer().sight().shown); }
  void place(bool animated) {
    double before = fill->presentation().bounds.size.width;
    LayerTransaction tx;
    tx.setDisableActions();
    fill->setFrame({{0, 0}, {size().width * fraction, size().height}});
    if (animated) fill->addAnimation(LayerAnimation::basic("bounds.size.width", before, fill->bounds().width(), 1), "level");
  }
};
struct OtherHost : LayerHostView {};

// An environment whose layers run on `engine`, drawn at `displayScale` (0: exact layout).
EnvironmentValues drivenBy(LayerEngine& engine, double displayScale) {
  EnvironmentValues env;
  env.set<LayerEngineKey>(&engine);
  env.displayScale = displayScale;
  return env;
}

View bar(double fraction) {
  return LayerHost<GrowingBar>([] { return std::make_unique<GrowingBar>(); },
                               [fraction](GrowingBar& v, const EnvironmentValues& env) { v.show(fraction, env); });
}

TEST(LayerHost, OneViewPerIdentityUpdatedWithTheEnvironmentAndSizedToTheView) {
  ViewGraph graph;
  graph.update(bar(0.5).frame(FixedFrame{100, 10}));
  graph.layout({200, 50});
  auto hosts = liveLayerHosts(graph);
  ASSERT_EQ(hosts.size(), 1u);
  auto* view = dynamic_cast<GrowingBar*>(hosts[0]);
  EXPECT_EQ(view->size(), (Size{100, 10}));
  EXPECT_EQ(view->layouts, 1);
  EXPECT_EQ(view->fill->bounds().width(), 50);

  EnvironmentValues dark;
  dark.colorScheme = ColorScheme::dark;
  graph.setEnvironment(dark);
  graph.update(bar(0.5).frame(FixedFrame{80, 10}));
  graph.layout({200, 50});
  EXPECT_EQ(liveLayerHosts(graph), hosts);  // the same view, kept
  EXPECT_EQ(view->updates, 2);
  EXPECT_EQ(view->scheme, ColorScheme::dark);
  EXPECT_EQ(view->layouts, 2);
  EXPECT_EQ(view->fill->bounds().width(), 40);
}

TEST(LayerHost, TheProbeCountsLiveHostsOfAKindAsViewsComeAndGo) {
  auto tree = [](bool second) {
    View other = LayerHost<OtherHost>([] { return std::make_unique<OtherHost>(); },
                                      [](OtherHost&, const EnvironmentValues&) {});
    return VStack(ViewList{HStack(ViewList{bar(0.2), Rectangle()}),
                           ZStack(ViewList{IfElse(second, bar(0.3), Text("none"))}), other});
  };
  auto graph = std::make_unique<ViewGraph>();
  graph->update(tree(true));
  EXPECT_EQ(countLiveHosts<GrowingBar>(*graph), 2u);
  EXPECT_EQ(countLiveHosts<OtherHost>(*graph), 1u);
  EXPECT_EQ(countLiveHosts<LayerHostView>(*graph), 3u);
  graph->update(tree(false));
  EXPECT_EQ(countLiveHosts<GrowingBar>(*graph), 1u);
  ViewGraph other;
  EXPECT_EQ(countLiveHosts<GrowingBar>(other), 0u);
  graph.reset();
  EXPECT_EQ(liveLayerHostCount(), 0u);
}

TEST(LayerHost, DrawsItsLayersWhereTheViewIsAtTheEnginesTime) {
  FakeClock clock;
  LayerEngine engine(clock);
  ViewGraph graph(drivenBy(engine, 1));
  auto picture = [&] {
    QImage image(200, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    graph.draw(p);
    return image;
  };
  auto tree = [](double fraction) {
    return HStack(0.0, {View(Color::clear()).frame(FixedFrame{100, 20}), bar(fraction).frame(FixedFrame{100, 20})});
  };
  graph.update(tree(0.5));
  graph.layout({200, 20});
  graph.update(tree(1));
  graph.layout({200, 20});
  auto* view = dynamic_cast<GrowingBar*>(liveLayerHosts(graph)[0]);
  EXPECT_EQ(view->engine(), &engine);
  EXPECT_TRUE(view->fill->hasAnimations());
  clock.advance(std::chrono::milliseconds(500));  // half way from 50 to 100 points
  QImage mid = picture();
  EXPECT_EQ(mid.pixelColor(99, 10).alpha(), 0);    // left of the host: nothing
  EXPECT_EQ(mid.pixelColor(170, 10), QColor(Qt::red));
  EXPECT_EQ(mid.pixelColor(180, 10).alpha(), 0);
  clock.advance(std::chrono::milliseconds(500));
  EXPECT_EQ(picture().pixelColor(195, 10), QColor(Qt::red));
}

TEST(LayerHost, FramesRedrawTheHostOnlyWhileItsLayersChange) {
  FakeClock clock;
  LayerEngine engine(clock);
  ViewGraph graph(drivenBy(engine, 0));
  auto tree = [](double fraction) {
    return HStack(0.0, {View(Color::clear()).frame(FixedFrame{100, 20}), bar(fraction).frame(FixedFrame{100, 20})});
  };
  graph.update(tree(0.5));
  graph.layout({200, 20});
  graph.takeDamage();
  graph.layout({200, 20});
  EXPECT_FALSE(graph.takeDamage());  // still: nothing to draw
  graph.update(tree(0.5));  // evaluated again, with new closures, showing the same
  graph.layout({200, 20});
  EXPECT_FALSE(graph.takeDamage());

  graph.update(tree(1));
  graph.layout({200, 20});
  graph.takeDamage();
  clock.advance(std::chrono::milliseconds(500));  // a frame mid-animation
  graph.layout({200, 20});
  // Only the end of the fill that moved, from where it was drawn to where it reaches now, with
  // a point for its edge.
  EXPECT_EQ(graph.takeDamage(), (Rect{{149, 0}, {27, 20}}));
  clock.advance(std::chrono::milliseconds(600));
  engine.tick();  // the frame that ends the animation
  graph.layout({200, 20});
  EXPECT_TRUE(graph.takeDamage());
  graph.layout({200, 20});
  EXPECT_FALSE(graph.takeDamage());

  // A change made to the layers outside an update is drawn at the next frame, where it shows.
  auto* view = dynamic_cast<GrowingBar*>(liveLayerHosts(graph)[0]);
  {
    LayerTransaction tx;
    tx.setDisableActions();
    view->fill->setBackgroundColor(Color::sRGB(0, 0, 1));
  }
  graph.layout({200, 20});
  EXPECT_EQ(graph.takeDamage(), (Rect{{100, 0}, {100, 20}}));
  {
    LayerTransaction tx;
    tx.setDisableActions();
    view->fill->setFrame({{0, 0}, {40, 20}});
  }
  graph.layout({200, 20});
  EXPECT_EQ(graph.takeDamage(), (Rect{{139, 0}, {61, 20}})) << "from where its end was to where it is";
  struct Change {
    const char* what;
    std::function<void(Layer&)> change;
    std::optional<Rect> damage;
  };
  const Change changes[] = {
      {"rounded: its corners too", [](Layer& fill) { fill.setCornerRadius(5); }, Rect{{100, 0}, {41, 20}}},
      {"its rounded end, with the corners", [](Layer& fill) { fill.setFrame({{0, 0}, {30, 20}}); }, Rect{{124, 0}, {17, 20}}},
      {"moved: where it was and where it is", [](Layer& fill) { fill.setFrame({{10, 0}, {30, 20}}); }, Rect{{100, 0}, {41, 20}}},
      {"its start, with the corners", [](Layer& fill) { fill.setFrame({{0, 0}, {40, 20}}); }, Rect{{100, 0}, {16, 20}}},
      {"square again", [](Layer& fill) { fill.setCornerRadius(0); }, Rect{{100, 0}, {41, 20}}},
      {"faded out: where it was", [](Layer& fill) { fill.setOpacity(0); }, Rect{{100, 0}, {41, 20}}},
      {"changed while unseen: nothing",
       [](Layer& fill) {
         fill.setBackgroundColor(Color::sRGB(0, 0, 1));
         fill.setFrame({{0, 0}, {60, 20}});
       },
       std::nullopt},
      {"hidden while unseen: nothing", [](Layer& fill) { fill.setHidden(true); }, std::nullopt},
      {"shown again: where it was last drawn and where it is",
       [](Layer& fill) {
         fill.setHidden(false);
         fill.setOpacity(1);
       },
       Rect{{100, 0}, {61, 20}}},
      {"narrowed again", [](Layer& fill) { fill.setFrame({{0, 0}, {40, 20}}); }, Rect{{139, 0}, {22, 20}}},
      {"widened and recoloured: all of it, where it was and where it is",
       [](Layer& fill) {
         fill.setFrame({{0, 0}, {50, 20}});
         fill.setBackgroundColor(Color::sRGB(1, 0, 0));
       },
       Rect{{100, 0}, {51, 20}}},
      {"narrowed back: its end", [](Layer& fill) { fill.setFrame({{0, 0}, {40, 20}}); }, Rect{{139, 0}, {12, 20}}},
  };
  for (const Change& c : changes) {
    {
      LayerTransaction tx;
      tx.setDisableActions();
      c.change(*view->fill);
    }
    graph.layout({200, 20});
    EXPECT_EQ(graph.takeDamage(), c.damage) << c.what;
  }
  {
    LayerTransaction tx;
    tx.setDisableActions();
    view->fill->setBackgroundColor(Color::sRGB(0, 1, 0));
  }
  graph.layout({200, 20});
  EXPECT_EQ(graph.takeDamage(), (Rect{{100, 0}, {41, 20}})) << "only the fill that changed, not the whole view";

  // So is an animation added to them outside an update after quiet frames, at every frame it runs.
  graph.layout({200, 20});
  EXPECT_FALSE(graph.takeDamage());
  view->fill->addAnimation(LayerAnimation::basic("opacity", 0.0, 1.0, 1), "fade");
  for (int frame = 0; frame < 3; ++frame) {
    clock.advance(std::chrono::milliseconds(200));
    graph.layout({200, 20});
    EXPECT_TRUE(graph.takeDamage()) << "frame " << frame;
  }
}

// A host whose layers show nothing new is left out of the frames until its tree changes: each
// kind of change, made after still frames, is drawn at the next frame all the same, where it shows.
TEST(LayerHost, AChangeToAHostLeftStillIsDrawnAtTheNextFrame) {
  FakeClock clock;
  LayerEngine engine(clock);
  ViewGraph graph(drivenBy(engine, 1));
  const Size size{200, 20};
  auto tree = [](double width) {
    return HStack(0.0, {View(Color::clear()).frame(FixedFrame{100, 20}), bar(0.5).frame(FixedFrame{width, 20})});
  };
  graph.update(tree(100));
  graph.layout(size);
  auto* view = dynamic_cast<GrowingBar*>(liveLayerHosts(graph)[0]);
  const std::shared_ptr<Layer> mark = Layer::make();
  mark->setBackgroundColor(Color::sRGB(1, 1, 1));
  mark->setFrame({{2, 2}, {6, 6}});
  const auto relaidOut = [&] {
    graph.update(tree(90));
    graph.layout(size);
    (void)graph.takeDamage();
  };
  struct Change {
    const char* what;
    std::function<void()> change;
    bool drawn = true;
    std::function<void()> before = {};  // run ahead of the still frames
  };
  const Change changes[] = {
      {"a layer's colour", [&] { view->fill->setBackgroundColor(Color::sRGB(0, 0, 1)); }},
      {"a layer added inside another", [&] { view->fill->addSublayer(mark); }},
      {"the layer inside changed", [&] { mark->setOpacity(0.5); }},
      {"the layer inside taken away", [&] { mark->removeFromSuperlayer(); }},
      {"the layer taken away changed: nothing", [&] { mark->setOpacity(1); }, false},
      {"a layer changed after the host was laid out anew", [&] { view->fill->setCornerRadius(3); }, true, relaidOut},
      {"the host's own layer", [&] { view->layer().setBackgroundColor(Color::sRGB(0, 1, 0)); }},
      {"an animation added", [&] { view->fill->addAnimation(LayerAnimation::basic("opacity", 0.2, 1.0, 1), "fade"); }},
  };
  for (const Change& c : changes) {
    if (c.before) c.before();
    for (int frame = 0; frame < 2; ++frame) {
      graph.layout(size);
      (void)graph.takeDamage();
    }
    graph.layout(size);
    EXPECT_FALSE(graph.takeDamage()) << "still before: " << c.what;
    {
      LayerTransaction tx;
      tx.setDisableActions();
      c.change();
    }
    graph.layout(size);
    const std::optional<Rect> damage = graph.takeDamage();
    if (!c.drawn) {
      EXPECT_FALSE(damage) << c.what;
      continue;
    }
    ASSERT_TRUE(damage) << c.what;
    EXPECT_GE(damage->minX(), 99) << c.what;
  }
}

// A layer known to show what was drawn is not compared again, and is placed once only while the
// layers around it are placed as they were: inside one that moved by less than the eye tells
// apart, a change is found where it shows now as well as where it was drawn.
TEST(LayerHost, AChangeInsideALayerKnownStillIsFoundWhereTheLayersAroundItAreNow) {
  const auto outer = Layer::make(), inner = Layer::make(), leaf = Layer::make();
  outer->addSublayer(inner);
  inner->addSublayer(leaf);
  auto state = [](Rect frame) {
    LayerState s;
    s.anchorPoint = {0, 0};
    s.setFrame(frame);
    return s;
  };
  LayerState red = state({{5, 5}, {10, 10}});
  red.backgroundColor = Color::sRGB(1, 0, 0);
  LayerState blue = red;
  blue.backgroundColor = Color::sRGB(0, 0, 1);
  const std::vector<LayerState> before{state({{0, 0}, {100, 20}}), state({{10, 0}, {50, 20}}), red};
  const std::vector<LayerState> now{state({{8, 0}, {100, 20}}), before[1], blue};
  // Only a colour tells two states apart here: the outer layer's move passes as unseen.
  const LayerStatesAlike alike = [](const LayerState& a, const LayerState& b, LayerValueSet) {
    return a.backgroundColor == b.backgroundColor;
  };
  const StillLayers still{{0, 0, 0}, {false, true, false}, {LayerValues::all, LayerValues::all, LayerValues::all}};
  std::vector<bool> within;
  const std::optional<DamageRegion> areas = changedLayerAreas(*outer, before, now, alike, within, &still);
  ASSERT_TRUE(areas);
  EXPECT_EQ(within, (std::vector<bool>{false, false, true}));
  // From where it was drawn (15 to 25) to where it is (23 to 33), with a point for its edges.
  EXPECT_EQ(areas->bounds(), (Rect{{14, 4}, {20, 12}}));
}

// Layers known still inside one that moved move with it: each is taken where it was and where
// it is, also where it lies beyond the moved layer's bounds.
TEST(LayerHost, LayersKnownStillInsideOneThatMovedAreTakenWhereTheyWereAndAre) {
  const auto outer = Layer::make(), holder = Layer::make(), leaf = Layer::make();
  outer->addSublayer(holder);
  holder->addSublayer(leaf);
  auto state = [](Rect frame) {
    LayerState s;
    s.anchorPoint = {0, 0};
    s.setFrame(frame);
    s.backgroundColor = Color::sRGB(0, 1, 0);
    return s;
  };
  const std::vector<LayerState> before{state({{0, 0}, {20, 20}}), state({{0, 0}, {20, 20}}), state({{30, 5}, {10, 10}})};
  const std::vector<LayerState> now{state({{8, 0}, {20, 20}}), before[1], before[2]};
  const LayerStatesAlike alike = [](const LayerState& a, const LayerState& b, LayerValueSet) { return a == b; };
  const StillLayers still{{0, 2, 1}, {false, true, true}, {LayerValues::all, LayerValues::all, LayerValues::all}};
  std::vector<bool> within;
  const std::optional<DamageRegion> areas = changedLayerAreas(*outer, before, now, alike, within, &still);
  ASSERT_TRUE(areas);
  EXPECT_EQ(within, (std::vector<bool>{true, true, true}));
  // From the outer layer where it was (0 to 20) to the leaf where it is (38 to 48), with a point
  // for the edges.
  EXPECT_EQ(areas->bounds(), (Rect{{-1, -1}, {50, 22}}));
}

// A rounded bar whose end creeps, drawn again frame by frame only where it damaged, shows what
// drawing all of it shows, at both scales.
TEST(LayerHost, ABarDrawnAgainOnlyWhereItsEndMovedLooksDrawnWhole) {
  for (double scale : {1.0, 2.0}) {
    FakeClock clock;
    LayerEngine engine(clock);
    ViewGraph graph(drivenBy(engine, scale));
    const Size size{200, 8};
    auto tree = [&](double fraction) { return View(bar(fraction)).frame(FixedFrame{size.width, size.height}); };
    auto paint = [&](QImage& image, const std::optional<Rect>& area) {
      QPainter p(&image);
      p.scale(scale, scale);
      if (area) p.setClipRect(QRectF(area->minX(), area->minY(), area->width(), area->height()));
      p.setCompositionMode(QPainter::CompositionMode_Source);
      p.fillRect(QRectF(0, 0, size.width, size.height), Qt::transparent);
      p.setCompositionMode(QPainter::CompositionMode_SourceOver);
      graph.draw(p, area);
    };
    graph.update(tree(0.9));
    graph.layout(size);
    dynamic_cast<GrowingBar*>(liveLayerHosts(graph)[0])->fill->setCornerRadius(4);
    QImage shown(int(size.width * scale), int(size.height * scale), QImage::Format_ARGB32_Premultiplied);
    graph.layout(size);
    (void)graph.takeDamage();
    paint(shown, std::nullopt);
    for (double fraction : {0.33, 0.61}) {
      graph.update(tree(fraction));
      graph.layout(size);
      for (int frame = 0; frame < 12; ++frame) {
        clock.advance(std::chrono::milliseconds(97));
        engine.tick();
        graph.layout(size);
        if (const auto damage = graph.takeDamage()) paint(shown, damage);
        QImage whole(shown.size(), shown.format());
        paint(whole, std::nullopt);
        ASSERT_EQ(shown, whole) << "scale " << scale << ", to " << fraction << ", frame " << frame;
      }
    }
  }
}

// A host scrolled out of sight adds no damage while its layers move, and once scrolled partly
// back it is told before it is drawn, and redraws the part that shows, whole at first, then
// where its layers change.
TEST(LayerHost, FramesOutOfSightDrawNothingAndFramesInPartDrawOnlyThePartShown) {
  FakeClock clock;
  LayerEngine engine(clock);
  ViewGraph graph(drivenBy(engine, 0));
  auto position = std::make_shared<ScrollPosition>();
  const Size size{100, 20};
  auto tree = [&](double fraction) {
    return ScrollView(VStack(0, {View(Color::clear()).frame(FixedFrame{100, 40}), bar(fraction).frame(FixedFrame{100, 20})}),
                      {.showsIndicators = false, .position = position});
  };
  graph.update(tree(0.5));
  graph.layout(size);
  graph.update(tree(1));  // animates over a second, below the visible part
  graph.layout(size);
  graph.takeDamage();
  const double end = engine.mediaTime() + 1;
  for (int frame = 0; frame < 3; ++frame) {
    clock.advance(std::chrono::milliseconds(100));
    engine.tick();
    graph.layout(size);
    EXPECT_FALSE(graph.takeDamage()) << "frame " << frame;
  }
  // Nor does it ask the engine for frames, not even at its animation's end: nothing waits on it.
  EXPECT_FALSE(engine.nextFrameTime(engine.mediaTime()));

  position->scrollTo(30);  // the bar's top half shows, at 10 to 20
  graph.layout(size);
  graph.takeDamage();
  QImage window(100, 20, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&window);
  auto* host = static_cast<GrowingBar*>(liveLayerHosts(graph).at(0));
  EXPECT_FALSE(host->layer().sight().shown);
  host->drawsInSight.clear();
  graph.draw(painter);  // the scroll's repaint
  EXPECT_EQ(host->drawsInSight, std::vector<bool>{true}) << "told before its layers are drawn, and that they show";
  EXPECT_LT(engine.nextFrameTime(engine.mediaTime()).value_or(end), end) << "its frames come again";
  const Rect shownPart{{0, 10}, {100, 10}};
  clock.advance(std::chrono::milliseconds(100));
  engine.tick();
  graph.layout(size);
  EXPECT_EQ(graph.takeDamage(), shownPart) << "the frames it missed, drawn at once";
  clock.advance(std::chrono::milliseconds(100));
  engine.tick();
  graph.layout(size);
  const std::optional<Rect> damage = graph.takeDamage();
  ASSERT_TRUE(damage);
  EXPECT_EQ(damage->intersectionWith(shownPart), *damage) << "only the fill's change, where it shows";
  EXPECT_LT(damage->width(), 100);
}

// Frames mid-animation compare what they would show with a tolerance the eye cannot tell
// apart in one frame; anything else that differs is always new. The pace of an animation
// counts only a move of a whole device pixel.
TEST(LayerHost, AFrameInMotionLooksAlikeOnlyWithinWhatTheEyeCannotTell) {
  LayerState base;
  base.position = {10, 10};
  base.opacity = 0.5;
  base.blurRadius = 1.0;
  base.backgroundColor = Color::sRGB(0.5, 0.5, 0.5);
  base.strokeColor = Color::sRGB(0.2, 0.2, 0.2);
  struct Case {
    const char* what;
    std::function<void(LayerState&)> change;
    double pixelsPerPoint;
    bool alike;
    bool alikeAtPace;
  };
  std::vector<Case> cases{
      {"a third of a pixel down", [](LayerState& s) { s.position.y += 0.3; }, 1, true, true},
      {"half a pixel down", [](LayerState& s) { s.position.y += 0.5; }, 1, false, true},
      {"a pixel down", [](LayerState& s) { s.position.y += 1; }, 1, false, false},
      {"a third of a point on a double-density screen", [](LayerState& s) { s.position.y += 0.3; }, 2, false, true},
      {"half a point on a double-density screen", [](LayerState& s) { s.position.y += 0.5; }, 2, false, false},
      {"a translation of a fifth of a pixel", [](LayerState& s) { s.transform.translationY = 0.2; }, 1, true, true},
      {"a translation of a pixel", [](LayerState& s) { s.transform.translationY = 1; }, 1, false, false},
      {"two levels more opaque", [](LayerState& s) { s.opacity += 2.0 / 255; }, 1, true, true},
      {"five levels more opaque", [](LayerState& s) { s.opacity += 5.0 / 255; }, 1, false, false},
      {"a blur of the same half pixel", [](LayerState& s) { s.blurRadius = 1.2; }, 1, true, true},
      {"a blur of the next half pixel", [](LayerState& s) { s.blurRadius = 1.3; }, 1, false, false},
      {"no blur", [](LayerState& s) { s.blurRadius.reset(); }, 1, false, false},
      {"a tenth of a point wider", [](LayerState& s) { s.bounds.size.width += 0.1; }, 1, true, true},
      {"half a point taller", [](LayerState& s) { s.bounds.size.height += 0.5; }, 1, false, true},
      {"a tenth of a point wider on a triple-density screen", [](LayerState& s) { s.bounds.size.width += 0.15; }, 3, false, true},
      {"a corner a fifth of a point rounder", [](LayerState& s) { s.cornerRadius += 0.2; }, 1, true, true},
      {"a background a level redder", [](LayerState& s) { s.backgroundColor = Color::sRGB(0.5 + 1.0 / 255, 0.5, 0.5); }, 1, true, true},
      {"a background five levels redder", [](LayerState& s) { s.backgroundColor = Color::sRGB(0.5 + 5.0 / 255, 0.5, 0.5); }, 1, false, false},
      {"another background", [](LayerState& s) { s.backgroundColor = Color::sRGB(1, 0, 0); }, 1, false, false},
      {"no background", [](LayerState& s) { s.backgroundColor.reset(); }, 1, false, false},
      {"a stroke a level bluer", [](LayerState& s) { s.strokeColor = Color::sRGB(0.2, 0.2, 0.2 + 1.0 / 255); }, 1, true, true},
  };
  // Anything else that changes along with an unseen move is new.
  const std::vector<std::pair<const char*, std::function<void(LayerState&)>>> others{
      {"another anchor", [](LayerState& s) { s.anchorPoint = {0, 0}; }},
      {"raised", [](LayerState& s) { s.zPosition = 1; }},
      {"turned", [](LayerState& s) { s.transform.rotationZ = 0.01; }},
      {"wider by its scale", [](LayerState& s) { s.transform.scaleX = 1.01; }},
      {"taller by its scale", [](LayerState& s) { s.transform.scaleY = 1.01; }},
      {"hidden", [](LayerState& s) { s.hidden = true; }},
      {"masking", [](LayerState& s) { s.masksToBounds = true; }},
      {"bordered", [](LayerState& s) { s.borderWidth = 1; }},
      {"a border colour", [](LayerState& s) { s.borderColor = Color::sRGB(0, 0, 0); }},
      {"contents", [](LayerState& s) { s.contents = std::make_shared<const QImage>(); }},
      {"another contents scale", [](LayerState& s) { s.contentsScale = 2; }},
      {"another gravity", [](LayerState& s) { s.contentsGravity = ContentsGravity::center; }},
      {"contents on whole pixels", [](LayerState& s) { s.contentsOnWholePixels = true; }},
      {"a path", [](LayerState& s) { s.path = std::make_shared<const Path>(); }},
      {"a fill", [](LayerState& s) { s.fillColor = Color::sRGB(0, 0, 0); }},
      {"a wider line", [](LayerState& s) { s.lineWidth = 2; }},
      {"round caps", [](LayerState& s) { s.lineCap = LineCap::round; }},
      {"round joins", [](LayerState& s) { s.lineJoin = LineJoin::round; }},
      {"a stroke starting later", [](LayerState& s) { s.strokeStart = 0.1; }},
      {"a stroke ending sooner", [](LayerState& s) { s.strokeEnd = 0.9; }},
      {"a fade from a picture", [](LayerState& s) { s.fadeFrom = std::make_shared<const QImage>(); }},
      {"a fade under way", [](LayerState& s) { s.fadeProgress = 0.5; }},
  };
  for (const auto& [what, change] : others) {
    cases.push_back({what, [change](LayerState& s) { s.position.y += 0.3; change(s); }, 1, false, false});
  }
  for (const Case& c : cases) {
    LayerState other = base;
    c.change(other);
    EXPECT_EQ(other.looksAlikeInMotion(base, c.pixelsPerPoint), c.alike) << c.what;
    EXPECT_EQ(base.looksAlikeInMotion(other, c.pixelsPerPoint), c.alike) << c.what << ", the other way";
    EXPECT_EQ(other.looksAlikeAtPace(base, c.pixelsPerPoint), c.alikeAtPace) << c.what << ", at pace";
  }
}

// A mark that creeps one point down over a second.
struct CreepingMark : LayerHostView {
  std::shared_ptr<Layer> mark = Layer::make();
  CreepingMark() {
    mark->setBackgroundColor(Color::sRGB(1, 0, 0));
    mark->setFrame({{0, 0}, {10, 10}});
    layer().addSublayer(mark);
  }
  void creep() {
    LayerTransaction tx;
    tx.setDisableActions();
    mark->setPosition({5, 6});
    mark->addAnimation(LayerAnimation::basic("position", Point{5, 5}, Point{5, 6}, 1), "creep");
  }
};

// The damage of each tenth of the second after `move`, given to a shown host of `V` at scale 1.
template <class V>
std::vector<std::optional<Rect>> damageOverTheSecondAfter(void (V::*move)(), Size size) {
  FakeClock clock;
  LayerEngine engine(clock);
  ViewGraph graph(drivenBy(engine, 1));
  graph.update(selfMovedHost<V>().frame(FixedFrame{size.width, size.height}));
  graph.layout(size);
  graph.takeDamage();
  (dynamic_cast<V*>(liveLayerHosts(graph)[0])->*move)();
  graph.layout(size);
  EXPECT_TRUE(graph.takeDamage());  // the animation's start
  std::vector<std::optional<Rect>> tenths;
  for (int tenth = 1; tenth <= 10; ++tenth) {
    clock.advance(std::chrono::milliseconds(100));
    graph.layout(size);
    tenths.push_back(graph.takeDamage());
  }
  return tenths;
}

// Its frames are drawn once it has moved enough to be seen, and its end exactly.
TEST(LayerHost, AnAnimationCreepingByFractionsOfAPixelDrawsOnlyTheFramesThatShowIt) {
  const auto tenths = damageOverTheSecondAfter(&CreepingMark::creep, {20, 20});
  std::vector<int> drawn;
  for (int tenth = 1; tenth <= 10; ++tenth) {
    if (tenths[tenth - 1]) drawn.push_back(tenth);
  }
  EXPECT_EQ(drawn, (std::vector<int>{4, 8, 10}));
}

// Beside it, a mark that drops ten points over the same second, drawn at every frame.
struct CreepingAndDroppingMarks : CreepingMark {
  std::shared_ptr<Layer> dropping = Layer::make();
  CreepingAndDroppingMarks() {
    dropping->setBackgroundColor(Color::sRGB(0, 0, 1));
    dropping->setFrame({{50, 0}, {10, 10}});
    layer().addSublayer(dropping);
  }
  void move() {
    creep();
    LayerTransaction tx;
    tx.setDisableActions();
    dropping->setPosition({55, 15});
    dropping->addAnimation(LayerAnimation::basic("position", Point{55, 5}, Point{55, 15}, 1), "drop");
  }
};

// Frames draw the dropping mark alone, and the creeping one only once it has moved enough from
// where it was last drawn, not from where it was at the last frame.
TEST(LayerHost, AFrameDrawsOnlyTheMarksThatShowSomethingNew) {
  const auto tenths = damageOverTheSecondAfter(&CreepingAndDroppingMarks::move, {80, 30});
  std::vector<int> creepingDrawn;
  for (int tenth = 1; tenth <= 10; ++tenth) {
    const std::optional<Rect>& damage = tenths[tenth - 1];
    ASSERT_TRUE(damage) << "tenth " << tenth;
    EXPECT_GE(damage->maxX(), 60) << "the dropping mark, tenth " << tenth;
    if (damage->minX() < 20) creepingDrawn.push_back(tenth);
  }
  EXPECT_EQ(creepingDrawn, (std::vector<int>{4, 8, 10}));
}

// Three marks: one grows and one changes colour briefly, one slides far for longer.
struct ThreeMovingMarks : LayerHostView {
  std::vector<std::shared_ptr<Layer>> marks{Layer::make(), Layer::make(), Layer::make()};
  ThreeMovingMarks() {
    for (std::size_t i = 0; i < marks.size(); ++i) {
      marks[i]->setBackgroundColor(Color::sRGB(0.2, 0.4, 0.8));
      marks[i]->setCornerRadius(3);
      marks[i]->setFrame({{4 + 26.0 * double(i), 4}, {20, 10}});
      layer().addSublayer(marks[i]);
    }
  }
  void move() {
    LayerTransaction tx;
    tx.setDisableActions();
    const Rect grown{{4, 4}, {20, 21.3}};
    marks[0]->addAnimation(LayerAnimation::basic("bounds", marks[0]->bounds(), Rect{{0, 0}, grown.size}, 0.3), "grow");
    marks[0]->setFrame(grown);
    marks[1]->addAnimation(LayerAnimation::basic("position", marks[1]->position(), Point{68.6, 17.2}, 1.2), "slide");
    marks[1]->setPosition({68.6, 17.2});
    marks[2]->addAnimation(LayerAnimation::basic("backgroundColor", Color::sRGB(0.2, 0.4, 0.8), Color::sRGB(0.9, 0.3, 0.1), 0.4),
                           "tint");
    marks[2]->setBackgroundColor(Color::sRGB(0.9, 0.3, 0.1));
  }
};

// A wide still cell between two small ones at the ends of a row, which grow taller over a second.
struct EndsGrowAroundAStillCell : LayerHostView {
  std::shared_ptr<Layer> left = Layer::make(), middle = Layer::make(), right = Layer::make();
  EndsGrowAroundAStillCell() {
    const std::pair<std::shared_ptr<Layer>, Rect> cells[] = {
        {left, {{4, 4}, {20, 10}}}, {middle, {{30, 4}, {340, 10}}}, {right, {{376, 4}, {20, 10}}}};
    for (const auto& [cell, frame] : cells) {
      cell->setBackgroundColor(Color::sRGB(0.2, 0.4, 0.8));
      cell->setCornerRadius(3);
      cell->setFrame(frame);
      layer().addSublayer(cell);
    }
  }
  void move() {
    for (Layer* end : {left.get(), right.get()}) {
      LayerTransaction tx;
      tx.setDisableActions();
      const Rect before = end->frame();
      end->addAnimation(LayerAnimation::basic("bounds", end->bounds(), Rect{{0, 0}, {20, 30}}, 1), "grow");
      end->setFrame({before.origin, {20, 30}});
    }
  }
};

// Two pictures taking turns in a pane, as a filling chart slides: each a band that changes
// colour at an edge drawn as a slant, with a stripe across, its columns told. A little after the
// move begins the second takes the first one's turn, itself a step right of its place and its
// edge two steps further left in it (the chart moved a step, its history grew by one), then
// glides to its place in whole device pixels. With `ownKeys` the second is told under keys of its
// own: nothing is known alike between the two.
template <bool ownKeys>
struct TurningPictures : LayerHostView {
  static constexpr double step = 7.7, edge = 61.3, lead = 2.1, left = -0.3 - step;
  std::shared_ptr<Layer> pane = Layer::make();
  std::shared_ptr<Layer> pictures[2] = {Layer::make(), Layer::make()};

  TurningPictures() {
    pane->setAnchorPoint({0, 0});
    pane->setMasksToBounds(true);
    layer().addSublayer(pane);
    for (const auto& picture : pictures) {
      picture->setAnchorPoint({0, 0});
      picture->setContentsOnWholePixels(true);
      pane->addSublayer(picture);
    }
    pictures[1]->setOpacity(0);
  }
  // A picture `width` wide with its edge at `at`, and what its columns show.
  static std::pair<LayerImage, std::shared_ptr<const ContentsColumns>> picture(Size size, double at, double scale,
                                                                               std::uint64_t keys) {
    auto image = std::make_shared<QImage>(int(std::ceil(size.width * scale)), int(std::ceil(size.height * scale)),
                                          QImage::Format_ARGB32_Premultiplied);
    image->fill(Qt::transparent);
    QPainter p(image.get());
    p.scale(scale, scale);
    p.fillRect(QRectF(0, 0, at, size.height), QColor(40, 60, 160));
    p.fillRect(QRectF(at + 3, 0, size.width - at - 3, size.height), QColor(220, 120, 30));
    p.fillRect(QRectF(0, 10.25, size.width, 2.25), QColor(255, 255, 255, 160));
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 1));
    p.drawLine(QPointF(at, 0), QPointF(at + 3, size.height));
    auto columns = std::make_shared<ContentsColumns>();
    columns->stretches = {{0, at - 0.6, keys}, {at + 3.6, size.width, keys + 1}};
    return {std::move(image), std::move(columns)};
  }
  void move() {
    const double scale = layer().sight().pixelsPerPoint;
    const Size room{size().width + 2 * step + lead, size().height};
    LayerTransaction tx;
    tx.setDisableActions();
    pane->setFrame({{0, 0}, size()});
    const auto [first, firstColumns] = picture(room, edge, scale, 10);
    pictures[0]->setFrame({{left, 0}, room});
    pictures[0]->setContents(withColumns(first, firstColumns), scale);
    const auto [second, secondColumns] = picture(room, edge - 2 * step + lead, scale, ownKeys ? 20 : 10);
    pictures[1]->setFrame({{left - lead, 0}, room});
    pictures[1]->setContents(withColumns(second, secondColumns), scale);
    const double t0 = pane->currentTime(), turn = 0.2;
    pictures[0]->setOpacity(0);
    pictures[1]->setOpacity(1);
    pictures[0]->addAnimation(LayerAnimation::basic("opacity", 1.0, 1.0, turn).beginning(t0), "turn");
    pictures[1]->addAnimation(LayerAnimation::basic("opacity", 0.0, 0.0, turn).beginning(t0), "turn");
    pictures[1]->addAnimation(LayerAnimation::basic("transform.translation.x", step, 0.0, 1)
                                  .beginning(t0 + turn)
                                  .filling(FillMode::backwards)
                                  .steppedAlong({step, 0, 0, 1}),
                              "slide");
  }
};

// Shows a host of `V` in `graph`, then sets it moving and lays out the move's start: the
// frames that follow are the move's.
template <class V>
void showAndSetMoving(ViewGraph& graph, Size size) {
  graph.update(selfMovedHost<V>().frame(FixedFrame{size.width, size.height}));
  graph.layout(size);
  graph.takeDamage();
  dynamic_cast<V*>(liveLayerHosts(graph)[0])->move();
  graph.layout(size);
}

// Frames damage each moving cell apart: the still one between them is not drawn again.
TEST(LayerHost, TwoMovingCellsWithAStillOneBetweenDamageTwoAreas) {
  FakeClock clock;
  LayerEngine engine(clock);
  ViewGraph graph(drivenBy(engine, 1));
  const Size size{400, 40};
  showAndSetMoving<EndsGrowAroundAStillCell>(graph, size);
  graph.takeDamage();
  const Rect still = Rect{{30, 4}, {340, 10}}.insetBy(2, 0);
  for (int frame = 1; frame <= 3; ++frame) {
    clock.advance(std::chrono::milliseconds(200));
    graph.layout(size);
    const std::vector<Rect> areas = graph.takeDamagedAreas();
    ASSERT_EQ(areas.size(), 2u) << "frame " << frame;
    for (const Rect& area : areas) {
      EXPECT_FALSE(area.intersects(still)) << "frame " << frame;
    }
  }
}

// A rolling figure beside a row of still cells, each cell with a mark inside: the roll's strip
// of digits slides up by one digit over a second, its digits still within it.
struct RollBesideStillCells : LayerHostView {
  static constexpr int kCells = 8;
  DigitRoll roll{{{86, 2}, {8, 12}}, 12, 10, [](Layer& digit, int d) {
    digit.setBackgroundColor(Color::sRGB(0.1 * d, 0.5, 0.9 - 0.08 * d));
    digit.setFrame({{1, 12.0 * d + 1}, {6, 10}});
  }};
  RollBesideStillCells() {
    for (int i = 0; i < kCells; ++i) {
      auto cell = Layer::make();
      cell->setBackgroundColor(Color::sRGB(0.2, 0.3, 0.4));
      cell->setCornerRadius(2);
      cell->setFrame({{4 + 10.0 * i, 4}, {8, 8}});
      auto mark = Layer::make();
      mark->setBackgroundColor(Color::sRGB(0.9, 0.8, 0.1));
      mark->setFrame({{2, 2}, {4, 4}});
      cell->addSublayer(mark);
      layer().addSublayer(cell);
    }
    layer().addSublayer(roll.window);
  }
  void move() { roll.rollByOne(); }
};

// A frame of a tree that did not change works out only the layers that animate: the strip,
// not its digits (they ride along with it) nor the still cells beside it, and it draws only
// where the strip is.
TEST(LayerHost, FramesOfARunningRollWorkOutOnlyTheLayersThatMove) {
  FakeClock clock;
  LayerEngine engine(clock);
  ViewGraph graph(drivenBy(engine, 2));
  const Size size{100, 20};
  showAndSetMoving<RollBesideStillCells>(graph, size);  // the move's start looks at every layer
  ASSERT_TRUE(graph.takeDamage());
  for (int frame = 1; frame < 10; ++frame) {
    clock.advance(std::chrono::milliseconds(100));
    const std::uint64_t before = layerStatesWorkedOutByFrames();
    graph.layout(size);
    EXPECT_EQ(layerStatesWorkedOutByFrames() - before, 1u) << "frame " << frame;
    const std::optional<Rect> damage = graph.takeDamage();
    ASSERT_TRUE(damage) << "frame " << frame;
    EXPECT_GE(damage->minX(), 84) << "frame " << frame;
  }
}

// Draws frame by frame a host of `V` that `move` set going, each frame only in the areas it
// damaged, and expects the picture at every frame to be the one drawn whole.
template <class V>
void expectFramesDrawnWhereDamagedShowTheWhole(Size size, std::initializer_list<double> scales = {1.0, 2.0}) {
  for (double scale : scales) {
    FakeClock clock;
    LayerEngine engine(clock);
    ViewGraph graph(drivenBy(engine, scale));
    graph.update(selfMovedHost<V>().frame(FixedFrame{size.width, size.height}));
    auto picture = [&] {
      QImage image(int(size.width * scale), int(size.height * scale), QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::transparent);
      return image;
    };
    auto whole = [&] {
      QImage image = picture();
      QPainter p(&image);
      p.scale(scale, scale);
      graph.draw(p);
      return image;
    };
    QImage kept = picture();
    graph.layout(size);
    graph.takeDamage();
    kept = whole();
    dynamic_cast<V*>(liveLayerHosts(graph)[0])->move();
    for (int frame = 0; frame < 20; ++frame) {
      graph.layout(size);
      for (const Rect& damage : graph.takeDamagedAreas()) testing::repaintAsWindow(kept, graph, damage, scale);
      EXPECT_TRUE(kept == whole()) << "frame " << frame << " at scale " << scale;
      clock.advance(std::chrono::microseconds(66'667));
      engine.tick();
    }
  }
}

// A mark that grows and changes colour by one group of animations, as a live level moves, its
// colour settling sooner than its size.
struct MarkMovedByAGroup : LayerHostView {
  std::shared_ptr<Layer> mark = Layer::make();
  MarkMovedByAGroup() {
    mark->setBackgroundColor(Color::sRGB(0.2, 0.4, 0.8));
    mark->setCornerRadius(3);
    mark->setFrame({{4, 4}, {10, 20}});
    layer().addSublayer(mark);
  }
  void move() {
    LayerTransaction tx;
    tx.setDisableActions();
    const LayerState before = mark->model();
    mark->setFrame({{4, 4}, {50, 20}});
    mark->setBackgroundColor(Color::sRGB(0.9, 0.3, 0.1));
    const LayerState& after = mark->model();
    mark->addAnimation(LayerAnimation::group({LayerAnimation::basic("bounds", before.bounds, after.bounds, 1),
                                              LayerAnimation::basic("position", before.position, after.position, 1),
                                              LayerAnimation::basic("backgroundColor", *before.backgroundColor,
                                                                    *after.backgroundColor, 0.4)},
                                             1),
                       "level");
  }
};

// A picture that cross-fades to another over a second.
struct FadingPicture : LayerHostView {
  std::shared_ptr<Layer> picture = Layer::make();
  static LayerImage filled(QColor colour) {
    auto image = std::make_shared<QImage>(20, 10, QImage::Format_ARGB32_Premultiplied);
    image->fill(colour);
    return image;
  }
  FadingPicture() {
    picture->setFrame({{4, 4}, {20, 10}});
    picture->setContents(filled(Qt::red), 1);
    layer().addSublayer(picture);
  }
  void move() {
    LayerTransaction tx;
    tx.setDisableActions();
    picture->setContents(filled(Qt::blue), 1);
    picture->addAnimation(LayerAnimation::fade(1), "fade");
  }
};

// Every mark moves by more than the eye's tolerance from frame to frame; a roll's strip moves
// beside cells that keep still; a group moves a mark's size and colour, each at its pace; a
// picture fades into another.
TEST(LayerHost, FramesDrawnWhereDamagedShowWhatTheWholePictureDoes) {
  expectFramesDrawnWhereDamagedShowTheWhole<ThreeMovingMarks>({90, 30});
  expectFramesDrawnWhereDamagedShowTheWhole<RollBesideStillCells>({100, 20});
  expectFramesDrawnWhereDamagedShowTheWhole<EndsGrowAroundAStillCell>({400, 40});
  expectFramesDrawnWhereDamagedShowTheWhole<MarkMovedByAGroup>({60, 30});
  expectFramesDrawnWhereDamagedShowTheWhole<FadingPicture>({30, 20});
}

// Pictures whose columns are told, taking turns and sliding by whole device pixels from places
// between them: each frame, drawn again only where it damaged, shows what the whole does.
TEST(LayerHost, PicturesTellingTheirColumnsAreDrawnAgainWhereTheyDiffer) {
  expectFramesDrawnWhereDamagedShowTheWhole<TurningPictures<false>>({120, 30}, {1.0, 1.5, 2.0});
  expectFramesDrawnWhereDamagedShowTheWhole<TurningPictures<true>>({120, 30}, {1.0, 1.5, 2.0});
}

// The most a frame of the move of a host of `V` damages across, in points, at scale 1.5.
template <class V>
double widestFrameOfTheMove(Size size) {
  FakeClock clock;
  LayerEngine engine(clock);
  ViewGraph graph(drivenBy(engine, 1.5));
  graph.update(selfMovedHost<V>().frame(FixedFrame{size.width, size.height}));
  graph.layout(size);
  QImage image(int(size.width * 1.5), int(size.height * 1.5), QImage::Format_ARGB32_Premultiplied);
  QPainter p(&image);
  graph.draw(p);  // tells the host the scale it shows at
  dynamic_cast<V*>(liveLayerHosts(graph)[0])->move();
  graph.layout(size);
  graph.takeDamage();
  double widest = 0;
  for (int frame = 0; frame < 20; ++frame) {
    clock.advance(std::chrono::microseconds(66'667));
    graph.layout(size);
    double width = 0;
    for (const Rect& area : graph.takeDamagedAreas()) width += area.width();
    widest = std::max(widest, width);
  }
  return widest;
}

// Pictures drawn alike but for an edge damage, at their turn and as one slides, only the columns
// around the edge and the end of the pictures; told apart, the turn damages them whole.
TEST(LayerHost, PicturesTellingTheirColumnsDamageOnlyTheColumnsThatDiffer) {
  EXPECT_LT(widestFrameOfTheMove<TurningPictures<false>>({120, 30}), 30);
  EXPECT_GT(widestFrameOfTheMove<TurningPictures<true>>({120, 30}), 110);
}

// A picture clear but for a band across it, drawn again in place at each step as a chart's
// strip is: every picture handed to the layer shows the pixels of one canvas, so the picture on
// screen holds the new band before the frame that shows it. `shift`: how far down the layer
// moves at each step too; `density`: the picture's pixels per point.
struct BandDrawnInPlace : LayerHostView {
  std::shared_ptr<Layer> picture = Layer::make();
  QImage canvas;
  void show(std::optional<std::pair<double, double>> band, double shift, double density) {
    if (canvas.isNull()) {
      canvas = QImage(int(40 * density), int(30 * density), QImage::Format_ARGB32_Premultiplied);
      picture->setFrame({{5, 3}, {40, 30}});
      layer().addSublayer(picture);
    }
    canvas.fill(Qt::transparent);
    if (band) {
      QPainter p(&canvas);
      p.scale(density, density);
      p.setRenderHint(QPainter::Antialiasing);
      p.fillRect(QRectF(0, band->first, 40, band->second - band->first), QColor(30, 140, 90, 200));
      p.setPen(QPen(Qt::white, 0.7));
      p.drawLine(QPointF(2, band->first + 0.3), QPointF(38, band->second - 0.4));
    }
    const QImage& c = canvas;
    LayerTransaction tx;
    tx.setDisableActions();
    picture->setContents(std::make_shared<const QImage>(c.constBits(), c.width(), c.height(), c.bytesPerLine(), c.format()),
                         density);
    picture->setPosition({picture->position().x, picture->position().y + shift});
  }
};

// Each step of a band drawn in place, repainted only where it damaged, shows what the whole
// picture does: rows the band leaves are cleared, rows it reaches are drawn, also where the
// picture is scaled and smoothed.
TEST(LayerHost, APictureDrawnInPlaceIsDrawnAgainWhereItPaintedAndPaints) {
  using Band = std::optional<std::pair<double, double>>;
  struct Case {
    const char* name;
    std::vector<Band> bands;
    double shift;
    double density = 0;  // 0: the display's
  };
  const Case cases[] = {
      {"grows", {{{12, 14.5}}, {{5.25, 25}}, {{0, 30}}}, 0},
      {"shrinks", {{{0, 30}}, {{5.25, 25}}, {{12, 14.5}}}, 0},
      {"moves down and up", {{{4, 8.5}}, {{20.5, 24}}, {{1, 3}}}, 0},
      {"clears and comes back", {{{4, 8.5}}, std::nullopt, {{20, 22}}}, 0},
      {"moves while the layer moves", {{{4, 8.5}}, {{20.5, 24}}, {{10, 12}}}, 1.5},
      {"moves, drawn at a third of the display's pixels", {{{4, 8.5}}, {{21, 24}}, {{12, 15}}}, 0, 1.0 / 3},
      {"moves, drawn at thrice the display's pixels", {{{4, 8.5}}, {{21, 24}}, {{12, 15}}}, 0, 3},
  };
  for (const Case& c : cases) {
    for (double scale : {1.0, 2.0}) {
      FakeClock clock;
      LayerEngine engine(clock);
      ViewGraph graph(drivenBy(engine, scale));
      const Size size{60, 40};
      graph.update(selfMovedHost<BandDrawnInPlace>().frame(FixedFrame{size.width, size.height}));
      auto& host = dynamic_cast<BandDrawnInPlace&>(*liveLayerHosts(graph)[0]);
      auto whole = [&] {
        QImage image(int(size.width * scale), int(size.height * scale), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.scale(scale, scale);
        graph.draw(p);
        return image;
      };
      const double density = c.density > 0 ? c.density * scale : scale;
      host.show(c.bands.front(), 0, density);
      graph.layout(size);
      QImage kept = whole();  // tells the host it shows: the frame after is drawn whole
      host.show(c.bands.front(), 0, density);
      graph.layout(size);
      graph.takeDamage();
      kept = whole();
      for (std::size_t step = 1; step < c.bands.size(); ++step) {
        host.show(c.bands[step], c.shift, density);
        graph.layout(size);
        for (const Rect& damage : graph.takeDamagedAreas()) testing::repaintAsWindow(kept, graph, damage, scale);
        EXPECT_TRUE(kept == whole()) << c.name << ", step " << step << " at scale " << scale;
      }
    }
  }
}

// A band that moves within a picture damages the rows it left and those it reaches, not the
// clear rows around them.
TEST(LayerHost, APictureDrawnAgainDamagesOnlyTheRowsItPaintedAndPaints) {
  FakeClock clock;
  LayerEngine engine(clock);
  ViewGraph graph(drivenBy(engine, 1));
  const Size size{60, 40};
  graph.update(selfMovedHost<BandDrawnInPlace>().frame(FixedFrame{size.width, size.height}));
  auto& host = dynamic_cast<BandDrawnInPlace&>(*liveLayerHosts(graph)[0]);
  host.show({{10, 12}}, 0, 1);
  graph.layout(size);
  QImage image(int(size.width), int(size.height), QImage::Format_ARGB32_Premultiplied);
  QPainter p(&image);
  graph.draw(p);  // tells the host it shows: the frame after is drawn whole
  host.show({{10, 12}}, 0, 1);
  graph.layout(size);
  graph.takeDamage();
  for (const auto& [from, to] : {std::pair{10.0, 12.0}, {14.0, 16.0}, {2.0, 4.0}}) {
    host.show({{from, to}}, 0, 1);
    graph.layout(size);
    const std::optional<Rect> damage = graph.takeDamage();
    ASSERT_TRUE(damage) << "to " << from;
    EXPECT_GT(damage->height(), 0) << "to " << from;
    EXPECT_LT(damage->height(), 30 - 8) << "to " << from << ": the picture is 30 high, its band moved within 6 of it";
  }
}

TEST(LayerHost, ClicksPassThroughToTheViewsBeneath) {
  int taps = 0;
  ViewGraph graph;
  graph.update(ZStack({Button(View(Color::gray(0.5)).frame(FixedFrame{100, 20}), [&] { ++taps; }).buttonStyle(ButtonStyle::plain),
                       bar(1).frame(FixedFrame{100, 20})}));
  graph.layout({100, 20});
  graph.handlePointer({.kind = PointerEvent::Kind::press, .location = {50, 10}});
  graph.handlePointer({.kind = PointerEvent::Kind::release, .location = {50, 10}});
  EXPECT_EQ(taps, 1);
}

}  // namespace
}  // namespace vorbel
