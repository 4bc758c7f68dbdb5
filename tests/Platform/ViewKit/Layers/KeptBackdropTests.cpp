// Frames of a window whose layer host moves start from the picture kept of what lies beneath the
// host: the views under it are not drawn again, and every frame shows what drawing the whole
// window at that moment shows.
#include "Platform/Base/FakeClock.h"
#include "Platform/ViewKit/Canvas.h"
#include "Platform/ViewKit/Layers/LayerHost.h"
#include "Platform/ViewKit/Internal/KeptBackdrops.h"
#include "Platform/ViewKit/Layers/LayerRenderer.h"
#include "tests/Platform/ViewKit/Layers/DigitRoll.h"
#include "tests/Platform/ViewKit/Layers/SelfMovedHost.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"
#include "Platform/ViewKit/ViewGraph.h"

#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>
#include <gtest/gtest.h>

namespace vorbel {
namespace {

// A window of strips, each cell a translucent tint, that slide one cell left over a second
// within the host's bounds, as a live chart slides.
struct SlidingStrip : LayerHostView {
  std::shared_ptr<Layer> strip = Layer::make();
  SlidingStrip() {
    layer().setMasksToBounds(true);
    strip->setAnchorPoint({0, 0});
    strip->setFrame({{0, 0}, {130, 40}});
    for (int i = 0; i < 13; ++i) {
      auto cell = Layer::make();
      cell->setBackgroundColor(Color::sRGB(0.1 + 0.06 * i, 0.5, 0.8).withOpacity(0.55));
      cell->setFrame({{10.0 * i + 1, 40 - 3.0 * i - 2}, {8, 3.0 * i + 2}});
      strip->addSublayer(cell);
    }
    layer().addSublayer(strip);
  }
  void move() {
    LayerTransaction tx;
    tx.setDisableActions();
    strip->addAnimation(LayerAnimation::basic("position", Point{0, 0}, Point{-10, 0}, 1), "slide");
    strip->setPosition({-10, 0});
  }
};

// A figure's digits rolling up by one within a small window, as a number rolls.
struct RollingDigits : LayerHostView {
  DigitRoll roll{{{40, 10}, {12, 16}}, 16, 10, [](Layer& digit, int d) {
    digit.setBackgroundColor(Color::sRGB(0.1 * d, 0.4, 0.9 - 0.08 * d).withOpacity(0.7));
    digit.setCornerRadius(2);
    digit.setFrame({{1, 16.0 * d + 1}, {10, 14}});
  }};
  RollingDigits() { layer().addSublayer(roll.window); }
  void move() { roll.rollByOne(); }
};

// A figure's digits rolling up by one in a rounded window over a grid of still rounded cells of
// the same host, as a card's cells lie under its rolling figures. `lidAbove`: a still rounded
// layer lies over the roll too; `recolourAt`: a cell under the roll changes colour at that frame;
// `tintAt`: a cell under the roll is given a tint at that frame that begins a few frames later.
template <bool lidAbove, int recolourAt = -1, int tintAt = -1>
struct RollOverStillCells : LayerHostView {
  // Narrower than the tile's other hosts: what the window keeps of it and within it fits within
  // the window's area from the first frame.
  static constexpr double hostWidth = 56;
  std::vector<std::shared_ptr<Layer>> cells;
  DigitRoll roll{{{10, 8}, {24, 24}}, 24, 10, [](Layer& digit, int d) {
    digit.setBackgroundColor(Color::sRGB(0.9 - 0.08 * d, 0.5, 0.1 * d).withOpacity(0.7));
    digit.setCornerRadius(2);
    digit.setFrame({{2, 24.0 * d + 2}, {20, 20}});
  }};
  RollOverStillCells() {
    for (int i = 0; i < 12; ++i) {
      auto cell = Layer::make();
      cell->setBackgroundColor(Color::sRGB(0.2 + 0.05 * i, 0.3, 0.6).withOpacity(0.6));
      cell->setCornerRadius(1.5);
      cell->setFrame({{10.0 + 6 * (i % 4), 8.0 + 8 * (i / 4)}, {5, 7}});
      layer().addSublayer(cell);
      cells.push_back(cell);
    }
    roll.window->setCornerRadius(5);
    layer().addSublayer(roll.window);
    if (lidAbove) {
      auto lid = Layer::make();
      lid->setBackgroundColor(Color::sRGB(1, 1, 1).withOpacity(0.3));
      lid->setCornerRadius(4);
      lid->setFrame({{6, 17}, {36, 8}});
      layer().addSublayer(lid);
    }
  }
  void move() { roll.rollByOne(); }
  void atFrame(int frame) {
    if (frame == tintAt) {
      const Color from = *cells[5]->model().backgroundColor, to = Color::sRGB(0.9, 0.2, 0.3).withOpacity(0.9);
      cells[5]->addAnimation(LayerAnimation::basic("backgroundColor", from, to, 0.3).beginning(cells[5]->currentTime() + 0.25),
                             "tint");
    }
    if (frame != recolourAt) return;
    LayerTransaction tx;
    tx.setDisableActions();
    cells[5]->setBackgroundColor(Color::sRGB(0.1, 0.8, 0.3).withOpacity(0.8));
  }
};

// What a tile shows besides its moving host.
// A graph that keeps pictures, its layers on an engine driven by a fake clock.
struct KeptGraph {
  FakeClock clock;
  LayerEngine engine{clock};
  ViewGraph graph;
  explicit KeptGraph(double scale) : graph(environment(engine, scale)) { graph.setKeepsPictures(true); }
  static EnvironmentValues environment(LayerEngine& engine, double scale) {
    EnvironmentValues env;
    env.set<LayerEngineKey>(&engine);
    env.displayScale = scale;
    return env;
  }
};

struct Around {
  std::optional<double> hoverX;  // a hover guide above the host, where the pointer is
  bool rollAbove = false;         // a rolling figure above the host, moving too
};

// A tile: an opaque ground, a well and a label beneath the host (drawn by a canvas that keeps no
// picture, as it draws text, and counts its drawings), and a label above it.
template <class V>
constexpr double hostWidthOf() {
  if constexpr (requires { V::hostWidth; }) return V::hostWidth;
  return 100;
}

template <class V>
View tile(std::shared_ptr<int> beneathDrawn, Around around) {
  View beneath = Canvas([beneathDrawn](GraphicsContext& g, Size size) {
    ++*beneathDrawn;
    Path well;
    well.addRoundedRect({{6, 6}, {size.width - 12, size.height - 12}}, 5);
    g.fill(well, Shading(Color::sRGB(0.3, 0.3, 0.35).withOpacity(0.6)));
    g.draw(Text("Load"), {14, 12});
  });
  std::vector<View> above{Text("42%").padding(4)};
  if (around.rollAbove) above.push_back(selfMovedHost<RollingDigits>().frame(FixedFrame{.width = 100, .height = 40}));
  if (around.hoverX)
    above.push_back(Rectangle()
                        .fill(Color::sRGB(1, 1, 1).withOpacity(0.5))
                        .frame(FixedFrame{.width = 1, .height = 40})
                        .offset(*around.hoverX, 0));
  return ZStack(Alignment::topLeading(),
                {Rectangle().fill(Color::sRGB(0.12, 0.13, 0.15)), beneath,
                 selfMovedHost<V>().frame(FixedFrame{.width = hostWidthOf<V>(), .height = 40}).offset(10, 12),
                 ZStack(Alignment::topLeading(), ViewList(std::move(above))).offset(10, 12)})
      .frame(FixedFrame{.width = 120, .height = 64});
}

// Draws the frames of a tile whose host of `V` (and any host above it) moves, each where it was
// damaged, as a window does; expects every frame to show what drawing the whole tile shows, and
// the views beneath the host to be drawn only to be kept and again after the hover at
// `hoverFrame` (if any) changed what lies there. Returns the layers each frame drew, at scale 1
// then 2.
template <class V>
std::vector<std::uint64_t> expectFramesFromKeptPicturesShowTheWhole(Around around,
                                                                    std::optional<int> hoverFrame = std::nullopt) {
  std::vector<std::uint64_t> layersDrawn;
  const Size size{120, 64};
  for (double scale : {1.0, 2.0}) {
    SCOPED_TRACE("scale " + std::to_string(scale));
    KeptGraph kept(scale);
    FakeClock& clock = kept.clock;
    LayerEngine& engine = kept.engine;
    ViewGraph& graph = kept.graph;
    auto beneathDrawn = std::make_shared<int>(0);
    graph.update(tile<V>(beneathDrawn, around));
    graph.layout(size);
    graph.takeDamagedAreas();
    const auto blank = [&] {
      QImage image(int(size.width * scale), int(size.height * scale), QImage::Format_ARGB32_Premultiplied);
      image.setDevicePixelRatio(scale);
      image.fill(Qt::transparent);
      return image;
    };
    QImage window = blank();
    // As a window repaints: each damaged area grown by a point, on whole device pixels.
    const auto paint = [&](const Rect& area) {
      const QRect pixels = QRectF((area.minX() - 1) * scale, (area.minY() - 1) * scale, (area.width() + 2) * scale,
                                  (area.height() + 2) * scale)
                               .toAlignedRect()
                               .intersected(window.rect());
      QPainter p(&window);
      graph.draw(p, Rect{{pixels.x() / scale, pixels.y() / scale}, {pixels.width() / scale, pixels.height() / scale}});
    };
    const auto whole = [&] {
      QImage image = blank();
      QPainter p(&image);
      graph.draw(p);
      p.end();
      return image;
    };
    paint({{0, 0}, size});
    dynamic_cast<V*>(liveLayerHosts(graph)[0])->move();
    if (around.rollAbove) dynamic_cast<RollingDigits*>(liveLayerHosts(graph)[1])->move();
    std::vector<int> beneathDrawnAt;
    for (int frame = 0; frame < 15; ++frame) {
      if (frame == hoverFrame) {
        around.hoverX = 37.5;
        graph.update(tile<V>(beneathDrawn, around));
      }
      if constexpr (requires(V& v) { v.atFrame(frame); }) dynamic_cast<V*>(liveLayerHosts(graph)[0])->atFrame(frame);
      const int drawnBefore = *beneathDrawn;
      const std::uint64_t layersBefore = layerDrawCounts().layers;
      graph.layout(size);
      for (const Rect& area : graph.takeDamagedAreas()) paint(area);
      layersDrawn.push_back(layerDrawCounts().layers - layersBefore);
      if (*beneathDrawn != drawnBefore) beneathDrawnAt.push_back(frame);
      EXPECT_TRUE(window == whole()) << "frame " << frame;
      clock.advance(std::chrono::microseconds(66'667));
      engine.tick();
    }
    std::vector<int> expected{0};
    if (hoverFrame) expected.push_back(*hoverFrame);
    EXPECT_EQ(beneathDrawnAt, expected);
    EXPECT_GT(graph.keptBackdropPixels(), 0u);
    EXPECT_LE(graph.keptBackdropPixels(), std::size_t(size.width * size.height * scale * scale));
  }
  return layersDrawn;
}

TEST(KeptBackdrops, FramesStartFromWhatLiesBeneathTheHostAndShowTheWhole) {
  {
    SCOPED_TRACE("a slide mid-way");
    expectFramesFromKeptPicturesShowTheWhole<SlidingStrip>({});
  }
  {
    SCOPED_TRACE("a number roll mid-way");
    expectFramesFromKeptPicturesShowTheWhole<RollingDigits>({});
  }
  {
    SCOPED_TRACE("a hover over a slide");
    expectFramesFromKeptPicturesShowTheWhole<SlidingStrip>({}, 6);
  }
  {
    // Each host's frames damage the other's place: only the slide's change what lies beneath the roll.
    SCOPED_TRACE("a roll moving above a slide");
    expectFramesFromKeptPicturesShowTheWhole<SlidingStrip>({.rollAbove = true});
  }
}

// The still layers of a moving host drawn before the first that moves are kept with what lies
// beneath it: a frame draws only the moving layers and those above them, and a change to a still
// one is drawn as a whole drawing shows it.
TEST(KeptBackdrops, FramesStartFromTheStillLayersBeneathTheMovingOnes) {
  const auto expectOnlyMovingLayersDrawn = [](const std::vector<std::uint64_t>& drawn, int layersAbove,
                                              std::optional<int> recolourAt = std::nullopt) {
    // A frame draws the strip and its digits and the layers above: never the still cells beneath.
    const std::uint64_t moving = 1 + 10 + std::uint64_t(layersAbove);
    for (std::size_t f = 0; f < drawn.size(); ++f) {
      const int frame = int(f % 15);
      if (frame == 0 || frame == recolourAt) {
        EXPECT_GT(drawn[f], moving) << "frame " << frame << " draws the cells it keeps";
      } else {
        EXPECT_LE(drawn[f], moving) << "frame " << frame;
      }
    }
  };
  {
    SCOPED_TRACE("a number roll mid-way in a rounded window over still cells");
    expectOnlyMovingLayersDrawn(expectFramesFromKeptPicturesShowTheWhole<RollOverStillCells<false>>({}), 0);
  }
  {
    SCOPED_TRACE("a roll under a still rounded layer");
    expectOnlyMovingLayersDrawn(expectFramesFromKeptPicturesShowTheWhole<RollOverStillCells<true>>({}), 1);
  }
  {
    SCOPED_TRACE("a still cell beneath the roll changing colour mid-way");
    expectOnlyMovingLayersDrawn(expectFramesFromKeptPicturesShowTheWhole<RollOverStillCells<false, 6>>({}), 0, 6);
  }
  {
    // Nothing in the tree changes as the tint begins: what lies beneath the roll changes all the same.
    SCOPED_TRACE("a still cell beneath the roll tinted mid-way by an animation given earlier");
    expectFramesFromKeptPicturesShowTheWhole<RollOverStillCells<false, -1, 3>>({});
  }
  {
    SCOPED_TRACE("a slide under a hover, the hosts beneath it kept whole");
    expectFramesFromKeptPicturesShowTheWhole<RollOverStillCells<true>>({}, 6);
  }
}

// A host deep inside a window, beneath a view at every level around it: a pass starting from
// the picture kept beneath it finds its way there looking at each view once, however deep, and
// shows what drawing the whole window shows.
TEST(KeptBackdrops, APassFindsItsWayToADeepHostLookingAtEachViewOnce) {
  KeptGraph kept(1);
  FakeClock& clock = kept.clock;
  LayerEngine& engine = kept.engine;
  ViewGraph& graph = kept.graph;
  View nested = selfMovedHost<SlidingStrip>().frame(FixedFrame{.width = 100, .height = 40});
  for (int level = 0; level < 40; ++level) {
    const View beneath = Rectangle().fill(Color::sRGB(0.02 * level, 0.3, 0.4)).frame(FixedFrame{.width = 6, .height = 30});
    nested = ZStack(Alignment::topLeading(), {beneath, nested});
  }
  const Size size{120, 64};
  graph.update(ZStack(Alignment::topLeading(), {Rectangle().fill(Color::sRGB(0.12, 0.13, 0.15)), nested})
                   .frame(FixedFrame{.width = size.width, .height = size.height}));
  graph.layout(size);
  graph.takeDamagedAreas();
  const auto blank = [&] {
    QImage image(int(size.width), int(size.height), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
  };
  QImage window = blank();
  const auto paint = [&](const Rect& area) {
    QPainter p(&window);
    graph.draw(p, area);
  };
  paint({{0, 0}, size});
  dynamic_cast<SlidingStrip*>(liveLayerHosts(graph)[0])->move();
  std::uint64_t lookedAt = 0;
  for (int frame = 0; frame < 6; ++frame) {
    clock.advance(std::chrono::microseconds(66'667));
    engine.tick();
    graph.layout(size);
    for (const Rect& area : graph.takeDamagedAreas()) {
      const Rect pixels{{std::floor(area.minX()), std::floor(area.minY())},
                        {std::ceil(area.maxX()) - std::floor(area.minX()), std::ceil(area.maxY()) - std::floor(area.minY())}};
      const std::uint64_t before = viewsLookedAtOnTheWay();
      paint(pixels);
      EXPECT_LE(viewsLookedAtOnTheWay() - before, graph.nodeCount()) << "frame " << frame;
      lookedAt += viewsLookedAtOnTheWay() - before;
    }
    QImage whole = blank();
    QPainter p(&whole);
    graph.draw(p);
    p.end();
    EXPECT_TRUE(window == whole) << "frame " << frame;
  }
  EXPECT_GT(lookedAt, 0u);  // the frames started from the picture
}

// A window that closes lets its pictures go with its tree.
TEST(KeptBackdrops, ReleasingTheTreeLetsThePicturesGo) {
  KeptGraph kept(1);
  FakeClock& clock = kept.clock;
  ViewGraph& graph = kept.graph;
  graph.update(tile<SlidingStrip>(std::make_shared<int>(0), {}));
  const Size size{120, 64};
  graph.layout(size);
  dynamic_cast<SlidingStrip*>(liveLayerHosts(graph)[0])->move();
  clock.advance(std::chrono::milliseconds(100));
  graph.layout(size);
  QImage image(120, 64, QImage::Format_ARGB32_Premultiplied);
  {
    QPainter p(&image);
    graph.draw(p, Rect{{0, 0}, size});
  }
  ASSERT_GT(graph.keptBackdropPixels(), 0u);
  graph.release();
  EXPECT_EQ(graph.keptBackdropPixels(), 0u);
}

}  // namespace
}  // namespace vorbel
