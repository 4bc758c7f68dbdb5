// Pictures of layer trees: geometry, clipping, order, contents, shapes, blur, and a picture
// taken mid-animation showing the presentation of that moment.
#include "Platform/Base/FakeClock.h"
#include "Platform/ViewKit/Internal/Drawing.h"
#include "Platform/ViewKit/Layers/CoverageMasks.h"
#include "Platform/ViewKit/Layers/GaussianBlur.h"
#include "Platform/ViewKit/Layers/LayerEngine.h"
#include "Platform/ViewKit/Layers/LayerRenderer.h"
#include "Platform/ViewKit/Layers/MaskedPictures.h"
#include "Platform/ViewKit/Layers/OutlineCut.h"
#include "Platform/ViewKit/Layers/OutlinePictures.h"
#include "tests/Platform/ViewKit/Layers/TextPicture.h"
#include "tests/Support/NoisyPixels.h"

#include <QFont>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vorbel {
namespace {

constexpr double kScale = 2;

class LayerPictures : public ::testing::Test {
 protected:
  FakeClock clock;
  LayerEngine engine{clock};
  std::shared_ptr<Layer> root = engine.makeRootLayer();
  LayerTransaction tx;  // everything here is set without implicit animations

  void SetUp() override {
    tx.setDisableActions();
    root->setFrame({{0, 0}, {40, 40}});
  }
  std::shared_ptr<Layer> add(Rect frame, QColor color, Layer* parent = nullptr) {
    auto l = Layer::make();
    l->setFrame(frame);
    l->setBackgroundColor(Color::sRGB(color.redF(), color.greenF(), color.blueF(), color.alphaF()));
    (parent ? parent : root.get())->addSublayer(l);
    return l;
  }
  QImage picture() { return renderLayerTree(*root, {40, 40}, kScale); }
  // The largest difference of a channel between two pictures of one size, in 255ths.
  // Premultiplied channels: an almost transparent pixel's colour says nothing.
  static int worstDifference(const QImage& one, const QImage& other) {
    int worst = 0;
    for (int y = 0; y < one.height(); ++y) {
      const auto* a = reinterpret_cast<const std::uint8_t*>(one.constScanLine(y));
      const auto* b = reinterpret_cast<const std::uint8_t*>(other.constScanLine(y));
      for (int i = 0; i < one.width() * 4; ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
    }
    return worst;
  }
  // The colour at a point given in points.
  static QColor at(const QImage& image, double x, double y) { return image.pixelColor(int(x * kScale), int(y * kScale)); }

  // A band of rows a window repaints, across a part of its width.
  struct Band {
    int top, rows;      // device pixels
    double from, to;    // the part of the width it reaches
  };
  // The painter's scale on a device of a pixel ratio.
  struct Scales {
    double ratio;  // the device's pixels per point
    double scale;  // the painter's
  };
  // The tree over a background of every colour, painted band after band as a window paints; with
  // `keepMasks` false, every outline is painted anew.
  QImage paintedInBands(const Scales& c, const Band& b, bool keepMasks) {
    const int side = int(40 * c.ratio * c.scale);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) image.setPixelColor(x, y, QColor(x * 255 / side, 120, y * 255 / side, 90 + x % 7 * 20));
    image.setDevicePixelRatio(c.ratio);
    for (int top = 0; top < side; top += b.rows) {
      if (!keepMasks) {
        CoverageMasks::forThread().clear();
        OutlinePictures::forThread().clear();
      }
      QPainter painter(&image);
      // On whole device pixels, as a window's bands are.
      painter.setClipRect(QRectF(int(side * b.from) / c.ratio, top / c.ratio, int(side * (b.to - b.from)) / c.ratio, b.rows / c.ratio));
      painter.scale(c.scale, c.scale);
      drawLayerTree(painter, *root);
    }
    image.setDevicePixelRatio(1);
    return image;
  }
  // Each of `frames` frames, painted again from coverage masks kept from the start, shows what it
  // showed with every outline painted anew; more than `fewestMasked` fills came from masks.
  static void expectMaskedFramesShowTheirOwnPixels(const std::function<QImage(int frame, bool keepMasks)>& frame,
                                                   int frames, std::size_t fewestMasked, const std::string& name) {
    std::vector<QImage> painted;
    for (int k = 0; k < frames; ++k) painted.push_back(frame(k, false));
    CoverageMasks& masks = CoverageMasks::forThread();
    masks.clear();
    const std::size_t maskedBefore = masks.counts().masked;
    for (int k = 0; k < frames; ++k) {
      EXPECT_EQ(worstDifference(frame(k, true), painted[std::size_t(k)]), 0) << name << ", frame " << k;
    }
    EXPECT_GT(masks.counts().masked, maskedBefore + fewestMasked) << name;
  }
  static void setColor(Layer& layer, const QColor& color) {
    layer.setBackgroundColor(Color::sRGB(color.redF(), color.greenF(), color.blueF(), color.alphaF()));
  }
};

TEST_F(LayerPictures, APictureMidAnimationShowsThePresentation) {
  auto bar = add({{0, 10}, {40, 10}}, Qt::red);
  bar->setAnchorPoint({0, 0.5});
  bar->setFrame({{0, 10}, {40, 10}});
  bar->addAnimation(LayerAnimation::basic("bounds.size.width", 0.0, 40.0, 1), "grow");
  clock.advance(std::chrono::milliseconds(500));
  QImage image = picture();
  EXPECT_EQ(at(image, 10, 15), QColor(Qt::red));
  EXPECT_EQ(at(image, 30, 15).alpha(), 0);
  clock.advance(std::chrono::milliseconds(500));
  EXPECT_EQ(at(picture(), 30, 15), QColor(Qt::red));
}

TEST_F(LayerPictures, BoundsOriginAnchorAndRotationPlaceWhatIsDrawn) {
  // A window whose bounds origin shows the second half of what it holds (the memory bar's way).
  auto window = add({{0, 0}, {20, 10}}, Qt::transparent);
  window->setBounds({{20, 0}, {20, 10}});
  window->setMasksToBounds(true);
  add({{0, 0}, {20, 10}}, Qt::red, window.get());
  add({{20, 0}, {20, 10}}, Qt::blue, window.get());
  // A 30 x 4 needle turned a quarter about its centre stands upright.
  auto needle = add({{5, 28}, {30, 4}}, Qt::green);
  needle->setTransform(LayerTransform::rotation(M_PI / 2));
  QImage image = picture();
  EXPECT_EQ(at(image, 5, 5), QColor(Qt::blue));
  EXPECT_EQ(at(image, 25, 5).alpha(), 0);  // clipped
  EXPECT_EQ(at(image, 20, 17), QColor(Qt::green));
  EXPECT_EQ(at(image, 8, 30).alpha(), 0);
}

TEST_F(LayerPictures, ZPositionOrdersSiblingsAndRoundedMasksClipTheirContent) {
  auto low = add({{0, 0}, {20, 20}}, Qt::red);
  auto high = add({{10, 10}, {20, 20}}, Qt::blue);
  high->setZPosition(0);
  low->setZPosition(1);
  auto card = add({{20, 20}, {20, 20}}, Qt::transparent);
  card->setCornerRadius(10);
  card->setMasksToBounds(true);
  add({{0, 0}, {20, 20}}, Qt::yellow, card.get());
  QImage image = picture();
  EXPECT_EQ(at(image, 15, 15), QColor(Qt::red));  // the higher z draws on top, whatever the order
  EXPECT_EQ(at(image, 39.5, 39.5).alpha(), 0);    // the rounded corner cuts the sublayer
  EXPECT_EQ(at(image, 30, 30), QColor(Qt::yellow));
}

// Whether a tree draws in the order it lists its layers is kept between frames: every change to
// the tree, or to a layer that left it or lost its superlayer, is seen at the next question.
TEST_F(LayerPictures, WhetherATreeDrawsInItsOwnOrderFollowsEveryChange) {
  auto apart = Layer::make();  // a tree of its own first
  auto first = add({{0, 0}, {5, 5}}, Qt::red, apart.get());
  auto second = add({{5, 0}, {5, 5}}, Qt::blue, apart.get());
  auto holder = Layer::make();
  auto held = Layer::make();  // another, to be held
  add({{0, 0}, {5, 5}}, Qt::green, held.get());
  auto inner = add({{5, 0}, {5, 5}}, Qt::green, held.get());
  std::shared_ptr<Layer> raised;
  struct Step {
    std::string name;
    std::function<void()> change;
    std::function<const Layer&()> asked;
    bool inOrder;
  };
  const auto rootAsked = [&]() -> const Layer& { return *root; };
  const auto apartAsked = [&]() -> const Layer& { return *apart; };
  const auto heldAsked = [&]() -> const Layer& { return *held; };
  const Step steps[] = {
      {"a tree of its own", [] {}, apartAsked, true},
      {"a sublayer raised above the next while in the window's tree, asked once it left",
       [&] {
         root->addSublayer(apart);
         first->setZPosition(1);
         apart->removeFromSuperlayer();
       },
       apartAsked, false},
      {"the window's tree without it", [] {}, rootAsked, true},
      {"it joins the window's", [&] { root->addSublayer(apart); }, rootAsked, false},
      {"the next one raised too", [&] { second->setZPosition(1); }, rootAsked, true},
      {"a layer inserted first with a higher z",
       [&] {
         raised = add({{0, 0}, {5, 5}}, Qt::gray);
         raised->setZPosition(2);
         root->insertSublayer(raised, 0);
       },
       rootAsked, false},
      {"it lowered", [&] { raised->setZPosition(0); }, rootAsked, true},
      {"another tree of its own", [] {}, heldAsked, true},
      {"held by a layer that lowers its inner layer, and is let go",
       [&] {
         holder->addSublayer(held);
         inner->setZPosition(-1);
         holder.reset();
       },
       heldAsked, false},
  };
  for (const Step& step : steps) {
    step.change();
    EXPECT_EQ(drawsInTreeOrder(step.asked()), step.inOrder) << step.name;
  }
}

// Windows paint what changed in bands a few pixels high; between its corners a rounded layer is
// then drawn as a plain rectangle, and it and what it masks look as when painted at once.
TEST_F(LayerPictures, RoundedLayersPaintedBandByBandLookAsPaintedAtOnce) {
  auto bar = add({{4.3, 2.6}, {11.4, 35}}, QColor(40, 200, 120, 200));
  bar->setCornerRadius(3);
  bar->setMasksToBounds(true);
  add({{-2, 20.2}, {16, 20}}, Qt::red, bar.get());
  auto wide = add({{18.5, 14.25}, {21, 9.5}}, Qt::blue);
  wide->setCornerRadius(4);
  add({{20.75, 0.5}, {2.5, 39}}, QColor(250, 200, 0, 128))->setTransform(LayerTransform::rotation(0.3));
  const QImage whole = picture();
  QImage banded(whole.size(), whole.format());
  banded.fill(Qt::transparent);
  constexpr int band = 7;  // device pixels
  for (int top = 0; top < banded.height(); top += band) {
    QPainter painter(&banded);
    painter.setClipRect(QRect(0, top, banded.width(), band));
    painter.scale(kScale, kScale);
    drawLayerTree(painter, *root);
  }
  EXPECT_LE(worstDifference(whole, banded), 3);  // in 255ths: the rounding of another rasteriser, nothing seen
}

// A window paints its bands one after the other with one painter, clipped to each band in turn:
// each band draws the layers its clip reaches, those inside a mask too, whatever the band
// before it reached.
TEST_F(LayerPictures, BandsPaintedWithOnePainterEachDrawTheLayersTheyReach) {
  for (int i = 0; i < 12; ++i) {
    auto cell = add({{1.5 + 9.5 * (i % 4), 1.25 + 13 * (i / 4)}, {8, 11}}, QColor(40 + 15 * i, 200 - 10 * i, 120, 220));
    cell->setCornerRadius(i % 3);
    if (i % 4 == 1) {
      cell->setMasksToBounds(true);
      add({{-2, 4.5}, {12, 3}}, Qt::red, cell.get());
    }
  }
  const QImage whole = picture();
  QImage banded(whole.size(), whole.format());
  banded.fill(Qt::transparent);
  QPainter painter(&banded);
  painter.scale(kScale, kScale);
  constexpr int band = 11;  // device pixels
  for (int top = banded.height() - band; top > -band; top -= band) {  // upwards: a band's clip lies apart from the last
    painter.setClipRect(QRectF(0, top / kScale, 40, band / kScale));
    drawLayerTree(painter, *root);
  }
  painter.end();
  EXPECT_LE(worstDifference(whole, banded), 3);  // in 255ths: the rounding of another rasteriser, nothing seen
}

// A layer that draws nothing of its own places its sublayers without the painter being set to it:
// they land, fade, and are drawn in the bands they reach and left out of the others, as inside
// a layer that draws (a clear background), whole and band by band, however the layers around
// them are placed, turned, scaled or nested.
TEST_F(LayerPictures, SublayersOfLayersThatDrawNothingLandAsInLayersThatDraw) {
  const auto container = [&](Rect frame, Layer* parent, bool drawsClear) {
    auto l = Layer::make();
    l->setFrame(frame);
    if (drawsClear) l->setBackgroundColor(Color::sRGB(0, 0, 0, 0));
    (parent ? parent : root.get())->addSublayer(l);
    return l;
  };
  const auto build = [&](bool drawsClear) {
    root = engine.makeRootLayer();
    root->setFrame({{0, 0}, {40, 40}});
    auto whole = container({{0, 0}, {40, 40}}, nullptr, drawsClear);  // placed where the root is
    add({{1.5, 1.5}, {5, 3}}, Qt::darkGreen, whole.get())->setCornerRadius(1);
    auto moved = container({{3.25, 17.5}, {30, 20}}, whole.get(), drawsClear);
    auto nested = container({{2.5, 1.25}, {20, 15}}, moved.get(), drawsClear);
    nested->setOpacity(0.6);
    add({{1, 1}, {6, 4}}, Qt::red, nested.get())->setCornerRadius(1.5);
    auto masked = add({{9, 2}, {8, 8}}, Qt::blue, nested.get());
    masked->setMasksToBounds(true);
    add({{-2, 3}, {12, 2.5}}, Qt::yellow, masked.get());
    auto scaled = container({{14, 9}, {12, 10}}, moved.get(), drawsClear);
    scaled->setTransform({.scaleX = 0.5, .scaleY = 1.5});
    add({{1, 1}, {9, 3}}, Qt::cyan, scaled.get());
    auto turned = container({{24, 2}, {6, 12}}, moved.get(), drawsClear);
    turned->setTransform(LayerTransform::rotation(0.3));
    add({{0.5, 0.5}, {5, 11}}, Qt::magenta, turned.get());
    auto ordered = container({{22, 3}, {14, 10}}, whole.get(), drawsClear);
    add({{0, 0}, {8, 8}}, QColor(200, 100, 0), ordered.get())->setZPosition(1);
    add({{4, 2}, {8, 8}}, QColor(0, 100, 200), ordered.get());
  };
  const auto drawn = [&](bool drawsClear, std::optional<int> bandRows) {
    build(drawsClear);
    QImage image(80, 80, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(kScale, kScale);
    painter.translate(0.5, 0.25);
    for (int top = 0; top < image.height(); top += bandRows.value_or(image.height())) {
      if (bandRows) painter.setClipRect(QRectF(-0.5, top / kScale - 0.25, 40, *bandRows / kScale));
      drawLayerTree(painter, *root);
    }
    return image;
  };
  for (std::optional<int> bandRows : {std::optional<int>(), std::optional<int>(5), std::optional<int>(11)}) {
    const QImage asDrawing = drawn(true, bandRows);
    EXPECT_EQ(drawn(false, bandRows), asDrawing) << "band rows " << bandRows.value_or(0);
    // The red cell, two layers in, at the faded one's opacity.
    EXPECT_EQ(asDrawing.pixelColor(20, 44), QColor(255, 0, 0, 152)) << "band rows " << bandRows.value_or(0);
  }
}

// Where a pass keeps beneath a moving layer, told from a list of the tree's layers in drawing
// order, is where looking for it from the top finds it: also after the tree changed since the
// list was made, when the list no longer tells the layers around it.
TEST_F(LayerPictures, AKeepingPointToldFromAListOfTheTreeIsTheOneFoundInTheTree) {
  auto masked = add({{1, 1}, {8, 8}}, Qt::blue);
  masked->setMasksToBounds(true);
  auto leaf = add({{0, 0}, {4, 4}}, Qt::red, masked.get());
  auto blurred = add({{10, 1}, {8, 8}}, Qt::green);
  blurred->setBlurRadius(1);
  auto inner = add({{1, 1}, {6, 6}}, Qt::yellow, blurred.get());
  auto deepest = add({{1, 1}, {2, 2}}, Qt::cyan, inner.get());
  std::vector<std::pair<const Layer*, int>> shape;
  const std::function<void(const Layer&, int)> list = [&](const Layer& l, int depth) {
    shape.emplace_back(&l, depth);
    for (const auto& sub : l.sublayers()) list(*sub, depth + 1);
  };
  list(*root, 0);
  const auto indexOf = [&](const Layer* l) {
    return std::size_t(std::find_if(shape.begin(), shape.end(), [&](const auto& e) { return e.first == l; }) - shape.begin());
  };
  struct Case {
    const char* name;
    const Layer* moving;
    std::function<void()> change;  // made to the tree after the list
    const Layer* expected;
  };
  const Case cases[] = {
      {"a leaf alone in a mask", leaf.get(), [] {}, masked.get()},
      {"deep in a blurred layer", deepest.get(), [] {}, blurred.get()},
      {"a still layer", root.get(), [] {}, root.get()},
      {"moved out of the blurred layer", deepest.get(), [&] { root->addSublayer(deepest); }, deepest.get()},
      {"taken out of the tree", leaf.get(), [&] { leaf->removeFromSuperlayer(); }, nullptr},
  };
  for (const Case& c : cases) {
    const std::size_t index = indexOf(c.moving);
    c.change();
    EXPECT_EQ(keepingPointFor(*root, shape, index, 0), c.expected) << c.name;
    EXPECT_EQ(keepingPointFor(*root, c.moving, 0), c.expected) << c.name;
  }
}

// A pass resuming from the pixels kept beneath a layer draws what the whole tree shows, whether the
// list of the tree's layers it is given tells the tree, is left out, or was made before the layer
// moved to another superlayer.
TEST_F(LayerPictures, APassResumesAtItsMarkWhateverTheListOfLayersItIsGiven) {
  struct Case {
    const char* name;
    bool listed;
    bool movedAfterListing;
  };
  for (const Case& c : {Case{"no list", false, false}, Case{"a list of the tree", true, false},
                        Case{"a list from before a move", true, true}}) {
    root = engine.makeRootLayer();
    root->setFrame({{0, 0}, {40, 40}});
    auto first = add({{0, 0}, {40, 20}}, Qt::gray);
    auto second = add({{0, 20}, {40, 20}}, Qt::darkGray);
    auto marked = add({{10, 5}, {20, 10}}, Qt::green, first.get());
    add({{2, 2}, {4, 4}}, Qt::red, marked.get());
    std::vector<std::pair<const Layer*, int>> layers;
    const std::function<void(const Layer&, int)> list = [&](const Layer& l, int depth) {
      layers.emplace_back(&l, depth);
      for (const auto& sub : l.sublayers()) list(*sub, depth + 1);
    };
    list(*root, 0);
    if (c.movedAfterListing) second->addSublayer(marked);
    const QImage expected = renderLayerTree(*root, {40, 40}, kScale, 0);
    const auto pass = [&](QImage& image, LayerTreeMark& mark) {
      QPainter painter(&image);
      painter.scale(kScale, kScale);
      mark.at = marked.get();
      mark.painter = &painter;
      if (c.listed) mark.layers = &layers;
      drawLayerTree(painter, *root, 0, mark);
    };
    QImage kept(expected.size(), QImage::Format_ARGB32_Premultiplied);
    kept.fill(Qt::transparent);
    QImage beneath;
    LayerTreeMark keeping;
    keeping.keep = [&] { beneath = kept.copy(); };
    pass(kept, keeping);
    ASSERT_TRUE(keeping.reached) << c.name;
    QImage resumed(expected.size(), QImage::Format_ARGB32_Premultiplied);
    resumed.fill(Qt::magenta);
    LayerTreeMark resuming;
    resuming.restore = [&] { std::memcpy(resumed.bits(), beneath.constBits(), std::size_t(beneath.sizeInBytes())); };
    pass(resumed, resuming);
    EXPECT_TRUE(resuming.reached) << c.name;
    EXPECT_EQ(resumed, expected) << c.name;
  }
}

// A small rounded cell with a thin border, off the pixel grid, repainted in a band that cuts
// through it, touches it or passes beside it shows in the band's rows what the whole drawing
// shows there: a band that reaches none of its corners must not change its edges by a level. The
// whole drawing is clipped to the picture, as a window's always is (Qt strokes a line a device
// pixel wide or thinner a level apart with and without a clip).
TEST_F(LayerPictures, ASmallBorderedCellRepaintedInABandShowsTheRowsOfTheWholeDrawing) {
  auto cell = add({{5.3, 10.25}, {9, 9}}, QColor(50, 80, 100, 200));
  cell->setCornerRadius(1.5);
  cell->setBorder(0.5, Color::sRGB(1, 1, 1, 0.3));
  struct Band {
    int top, height;  // points
  };
  for (double scale : {1.0, 2.0}) {
    const int side = int(40 * scale);
    const auto drawn = [&](const Band& band) {
      QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::transparent);
      QPainter painter(&image);
      painter.scale(scale, scale);
      painter.setClipRect(QRectF(0, band.top, 40, band.height));
      drawLayerTree(painter, *root);
      return image;
    };
    const QImage whole = drawn({0, 40});
    // On whole device pixels, as a window's bands are: above, touching the top, through a top
    // corner, through the middle, through a bottom corner, touching the bottom, below.
    for (const Band& band : {Band{6, 4}, Band{9, 1}, Band{10, 2}, Band{12, 3}, Band{14, 1}, Band{15, 4}, Band{19, 1},
                             Band{20, 3}}) {
      const QRect rows(0, int(band.top * scale), side, int(band.height * scale));
      EXPECT_EQ(drawn(band).copy(rows), whole.copy(rows)) << "scale " << scale << ", band at " << band.top;
    }
  }
}

// A tall bar whose top moves is repainted in a band at its top at every frame: its outline is
// rasterised in the rows of the band and a row or two around them, not down to its foot, also
// when the band reaches only the last row of its rounded top.
TEST_F(LayerPictures, ATallBarRepaintedInABandIsRasterisedInTheBandsRows) {
  auto bar = add({{4.3, 2.6}, {11.4, 36.2}}, QColor(40, 200, 120));
  bar->setCornerRadius(3);
  struct Band {
    int top, rows;   // device pixels
    int mostRasterised;
  };
  // The top's corners span device rows 5.2 to 11.2.
  for (const Band& band : {Band{2, 12, 12 + 4}, Band{11, 12, 12 + 6 + 4}}) {
    QImage image(int(40 * kScale), int(40 * kScale), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    const std::uint64_t rowsBefore = layerDrawCounts().roundedRows;
    QPainter painter(&image);
    painter.setClipRect(QRect(0, band.top, image.width(), band.rows));
    painter.scale(kScale, kScale);
    drawLayerTree(painter, *root);
    EXPECT_LE(layerDrawCounts().roundedRows - rowsBefore, std::uint64_t(band.mostRasterised)) << "band at " << band.top;
  }
}

// A tall bar on whole device columns, painted whole, is rasterised only in the rows of its
// rounded ends: the rows between them are filled as a rectangle.
TEST_F(LayerPictures, ATallBarOnWholeColumnsIsRasterisedOnlyInItsEnds) {
  auto bar = add({{4, 2.6}, {11, 36.2}}, QColor(40, 200, 120));
  bar->setCornerRadius(3);
  releaseDrawingStores();  // painted, not drawn from a picture kept by an earlier run
  const std::uint64_t rowsBefore = layerDrawCounts().roundedRows;
  picture();
  // The top's corners span device rows 5.2 to 11.2, the bottom's 71.6 to 77.6.
  EXPECT_LE(layerDrawCounts().roundedRows - rowsBefore, std::uint64_t(7 + 7));
}

// Rounded outlines that keep their size are drawn again, frame after frame, from pictures kept
// of them: over any background, at any fraction of a pixel, painted in bands, they show the
// pixels the outlines painted there do, and the outlines are not painted again.
TEST_F(LayerPictures, RoundedOutlinesDrawnFromKeptPicturesShowTheSamePixels) {
  // Tracks of a grid at fractions of a pixel, with borders, translucent or not.
  for (int i = 0; i < 6; ++i) {
    auto track = add({{1.3 + 6.1 * i, 2.45 + 0.7 * i}, {5.2, 8}}, i % 2 ? QColor(30, 90, 200, 140) : QColor(220, 60, 20));
    track->setCornerRadius(1.5 + 0.25 * i);
    if (i % 3 != 2) track->setBorder(i % 3 ? 0.5 : 1, Color::sRGB(1, 1, 1, 0.3));
  }
  // A bar in a rounded mask, where pictures would blend otherwise: it is painted each time.
  auto cell = add({{4.6, 14.2}, {12, 12}}, QColor(90, 90, 90, 200));
  cell->setCornerRadius(3);
  cell->setMasksToBounds(true);
  add({{0, 5.3}, {12, 8}}, QColor(250, 200, 0, 180), cell.get())->setCornerRadius(2);
  add({{20.25, 30.6}, {18.5, 6.1}}, QColor(0, 160, 90))->setCornerRadius(3);
  struct Case {
    double ratio;  // the device's pixels per point
    double scale;  // the painter's
  };
  for (const Case& c : {Case{1, 1}, Case{1, 2}, Case{2, 1}}) {
    OutlinePictures& pictures = OutlinePictures::forThread();
    pictures.clear();
    const auto frame = [&](bool keepPictures = true) {
      clock.advance(std::chrono::milliseconds(16));
      const int side = int(40 * c.ratio * c.scale);
      QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
      for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) image.setPixelColor(x, y, QColor(x * 255 / side, 120, y * 255 / side, 90 + x % 7 * 20));
      }
      image.setDevicePixelRatio(c.ratio);
      constexpr int band = 9;  // device pixels, as a window paints what changed
      for (int top = 0; top < side; top += band) {
        if (!keepPictures) pictures.clear();
        QPainter painter(&image);
        painter.setClipRect(QRectF(0, top / c.ratio, side, band / c.ratio));
        painter.scale(c.scale, c.scale);
        drawLayerTree(painter, *root);
      }
      image.setDevicePixelRatio(1);
      return image;
    };
    const std::string name = "ratio " + std::to_string(c.ratio) + ", scale " + std::to_string(c.scale);
    const QImage painted = frame(false);  // each outline painted
    pictures.clear();
    EXPECT_EQ(worstDifference(frame(), painted), 0) << name;  // outlines met in a frame
    EXPECT_EQ(pictures.count(), 0u) << name;
    EXPECT_EQ(worstDifference(frame(), painted), 0) << name;  // met again: the pictures made
    EXPECT_GT(pictures.count(), 0u) << name;
    const OutlinePictures::Counts before = pictures.counts();
    EXPECT_EQ(worstDifference(frame(), painted), 0) << name;  // the pictures kept
    EXPECT_EQ(pictures.counts().painted, before.painted) << name;
    EXPECT_GT(pictures.counts().reused, before.reused) << name;
  }
}

// Bars on whole device columns whose colours settle after each sample keep their feet: the
// ends that keep their place are drawn again, whatever their colour, from kept masks of how
// much of each pixel they cover. Over any background, at fractions of a row, in bands across the
// bar's width or over a side of it (a corner out of reach is drawn square), translucent or not,
// they show the pixels the ends painted there do, in the colour of the frame.
TEST_F(LayerPictures, BarEndsDrawnFromKeptCoverageMasksShowThePixelsOfTheirColour) {
  std::vector<std::shared_ptr<Layer>> bars;
  for (int i = 0; i < 5; ++i) {
    bars.push_back(add({{2 + 7.0 * i, 3.3 + 1.15 * i}, {5.0 + i % 2, 30 - 1.15 * i}}, Qt::black));
    bars.back()->setCornerRadius(1.5 + 0.5 * (i % 3));
  }
  const QColor colors[] = {QColor(230, 90, 20), QColor(30, 160, 220, 150), QColor(255, 255, 255, 15), QColor(0, 200, 90),
                           QColor(120, 40, 200, 230)};
  // A side met in two frames running keeps a mask with a corner out of reach: square, and not
  // to be drawn where that corner shows.
  const Band bands[] = {{0, 9, 0, 1}, {0, 80, 0.5, 1}, {0, 80, 0.5, 1}, {0, 30, 0, 1}, {0, 80, 0, 0.5}, {0, 80, 0, 0.5}};
  for (const Scales& c : {Scales{1, 1}, Scales{1, 2}, Scales{2, 1}}) {
    const auto frame = [&](int k, bool keepMasks) {
      for (std::size_t i = 0; i < bars.size(); ++i) {
        setColor(*bars[i], colors[(i + std::size_t(k)) % std::size(colors)]);
        // Some move their tops as they settle, their feet kept.
        if (i % 2) bars[i]->setFrame({{bars[i]->frame().minX(), 3.3 + 0.37 * k}, {bars[i]->frame().width(), 34 - 0.37 * k}});
      }
      clock.advance(std::chrono::milliseconds(66));
      return paintedInBands(c, bands[std::size_t(k) % std::size(bands)], keepMasks);
    };
    const std::string name = "ratio " + std::to_string(c.ratio) + ", scale " + std::to_string(c.scale);
    expectMaskedFramesShowTheirOwnPixels(frame, 12, 0, name);
  }
}

// Bars with no whole device row between the curves of their ends (a level's short mark), or
// with sides within device pixels, are filled whole; on their way, at a new fraction of a pixel
// each frame, they too are drawn from the masks of outlines met before, and show the pixels
// they paint themselves there, in bands or whole, at each scale.
TEST_F(LayerPictures, BarsFilledWholeOnTheirWayDrawnFromKeptCoverageMasksShowTheirOwnPixels) {
  struct Bar {
    Rect frame;
    double radius;
  };
  const Bar shapes[] = {
      {{{2, 3.3}, {7.5, 1}}, 0.5},       // a mark as short as its corners are round
      {{{11, 5.1}, {6, 1.6}}, 0.75},     // its curves overlap a row
      {{{19.3, 2.45}, {6.1, 3}}, 1.2},   // sides within device pixels
      {{{27, 4.7}, {4, 3}}, 1.5},        // a capsule on its side
  };
  std::vector<std::shared_ptr<Layer>> bars;
  for (const Bar& b : shapes) {
    bars.push_back(add(b.frame, Qt::black));
    bars.back()->setCornerRadius(b.radius);
  }
  const QColor colors[] = {QColor(230, 90, 20), QColor(30, 160, 220, 150), QColor(255, 255, 255, 15), QColor(120, 40, 200, 230)};
  const Band bands[] = {{0, 80, 0, 1}, {0, 9, 0, 1}, {0, 80, 0, 0.5}, {0, 4, 0, 1}};
  for (const Scales& c : {Scales{1, 1}, Scales{1, 2}, Scales{2, 1}, Scales{1.5, 1}}) {
    const auto frame = [&](int k, bool keepMasks) {
      for (std::size_t i = 0; i < bars.size(); ++i) {
        setColor(*bars[i], colors[(i + std::size_t(k)) % std::size(colors)]);
        // Down a whole point and back up a quarter, every other frame, a hair from where it
        // was: at each frame a place not met before, with the outline of one met before.
        const Rect& was = shapes[i].frame;
        bars[i]->setFrame({{was.minX(), was.minY() + k + 0.25 * (k % 2) + 1e-6 * k}, was.size});
      }
      clock.advance(std::chrono::milliseconds(66));
      return paintedInBands(c, bands[std::size_t(k) % std::size(bands)], keepMasks);
    };
    const std::string name = "ratio " + std::to_string(c.ratio) + ", scale " + std::to_string(c.scale);
    constexpr int frames = 16;
    expectMaskedFramesShowTheirOwnPixels(frame, frames, frames, name);
  }
}

// The cells of a core grid clip their levels to their rounded squares: the clip is kept on the
// painter of a picture of the cell, set once, and what the fills show is what they showed
// clipped on the window's painter, frame after frame as the levels move.
TEST_F(LayerPictures, FillsInRoundedMasksDrawnThroughKeptClipsShowTheSamePixels) {
  // The grid; with `cellClippedOnTheWindow` each cell also holds a hidden layer, so that its fill
  // is clipped on the window's painter as any other masked drawing.
  const auto grid = [&](Layer& parent, bool cellClippedOnTheWindow) {
    std::vector<std::shared_ptr<Layer>> fills;
    for (int i = 0; i < 8; ++i) {
      auto cell = add({{1.35 + 4.75 * (i % 4), 3.2 + 4.75 * (i / 4)}, {4.25, 4.25}}, QColor(60, 60, 60, 120), &parent);
      cell->setCornerRadius(1.25);
      cell->setMasksToBounds(true);
      fills.push_back(add({{0, 0}, {4.25, 4.25}}, i % 2 ? QColor(255, 140, 0) : QColor(0, 120, 255, 200), cell.get()));
      if (cellClippedOnTheWindow) add({{0, 0}, {1, 1}}, Qt::red, cell.get())->setHidden(true);
    }
    return fills;
  };
  auto reference = engine.makeRootLayer();
  reference->setFrame({{0, 0}, {40, 40}});
  const auto fills = grid(*root, false);
  const auto referenceFills = grid(*reference, true);
  const auto frame = [&](Layer& tree, double scale) {
    QImage image(int(40 * scale), int(40 * scale), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(20, 30, 40, 200));
    constexpr int band = 7;  // device pixels
    for (int top = 0; top < image.height(); top += band) {
      QPainter painter(&image);
      painter.setClipRect(QRect(0, top, image.width(), band));
      painter.scale(scale, scale);
      drawLayerTree(painter, tree);
    }
    return image;
  };
  MaskedPictures& masks = MaskedPictures::forThread();
  for (double scale : {1.0, 2.0}) {
    masks.clear();
    std::size_t clipsSet = 0;
    for (int second = 0; second < 4; ++second) {
      for (std::size_t i = 0; i < fills.size(); ++i) {
        const double level = 0.1 + 0.3 * double((i + second) % 4) + 0.013 * second;
        for (const auto& f : {fills[i], referenceFills[i]}) f->setFrame({{0, 4.25 * (1 - level)}, {4.25, 4.25 * level}});
      }
      EXPECT_EQ(worstDifference(frame(*root, scale), frame(*reference, scale)), 0) << scale << " " << second;
      if (second == 0) clipsSet = masks.clipsSet();
    }
    EXPECT_GT(clipsSet, 0u) << scale;
    EXPECT_EQ(masks.clipsSet(), clipsSet) << scale;  // the masks are set once, not for each level
  }
}

// A tall cell's picture is painted in bands; a window repainting a few rows paints only the
// bands it reaches, and they show what the whole cell shows there.
TEST_F(LayerPictures, AMaskedFillRepaintedInABandPaintsOnlyTheBandsOfItsPictureThatItReaches) {
  auto cell = add({{4.6, 3.2}, {12, 30}}, QColor(60, 60, 60, 120));
  cell->setCornerRadius(3);
  cell->setMasksToBounds(true);
  add({{0, 9.3}, {12, 20.7}}, QColor(255, 140, 0), cell.get());
  const QRect rows(0, 10, int(40 * kScale), 7);  // device pixels, within the first of the cell's three bands
  const auto frame = [&](bool clipped) {
    QImage image(int(40 * kScale), int(40 * kScale), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(20, 30, 40, 200));
    QPainter painter(&image);
    if (clipped) painter.setClipRect(rows);
    painter.scale(kScale, kScale);
    drawLayerTree(painter, *root);
    painter.end();
    return image.copy(rows);
  };
  MaskedPictures& masks = MaskedPictures::forThread();
  masks.clear();
  const QImage whole = frame(false);
  const std::size_t before = masks.bandsPainted();
  EXPECT_EQ(worstDifference(frame(true), whole), 0);
  EXPECT_EQ(masks.bandsPainted() - before, 1u);
}

// Drawing a tree sets the painter's place, opacity, smoothing and clips only for its layers and
// sets each back: a painter that drew a tree, with or without hints, clipped or not, draws what
// comes next as before. A faded picture on whole pixels, masks plain and rounded (one filled
// through a kept picture), a blurred layer and a border are drawn in turn.
TEST_F(LayerPictures, ATreeLeavesThePainterAsItFoundIt) {
  auto image = std::make_shared<QImage>(8, 8, QImage::Format_ARGB32_Premultiplied);
  image->fill(Qt::red);
  auto faded = add({{2, 2}, {4, 4}}, Qt::transparent);
  faded->setContents(image, kScale);
  faded->setOpacity(0.5);
  auto plainMask = add({{8, 2}, {10, 10}}, Qt::blue);
  plainMask->setMasksToBounds(true);
  add({{-2, 4}, {20, 3}}, Qt::green, plainMask.get());
  auto roundedMask = add({{20.3, 2.2}, {9, 9}}, QColor(60, 60, 60, 120));
  roundedMask->setCornerRadius(2);
  roundedMask->setMasksToBounds(true);
  add({{0, 3}, {9, 6}}, QColor(255, 140, 0), roundedMask.get());
  add({{2, 20}, {10, 6}}, Qt::yellow)->setBlurRadius(1.5);
  add({{20, 20}, {10, 10}}, Qt::cyan)->setBorder(1, Color::sRGB(1, 1, 1, 0.5));
  struct Case {
    const char* name;
    QPainter::RenderHints hints;
    std::optional<QRect> clip;  // device pixels
    double scale;
  };
  for (const Case& c : {Case{"no hints, unclipped", {}, std::nullopt, 1}, Case{"no hints, in a band", {}, QRect(0, 10, 80, 7), 2},
                        Case{"a window's hints, in a band", QPainter::Antialiasing | QPainter::TextAntialiasing |
                                                                 QPainter::SmoothPixmapTransform,
                             QRect(0, 4, 80, 20), 2}}) {
    QImage device(int(40 * c.scale), int(40 * c.scale), QImage::Format_ARGB32_Premultiplied);
    device.fill(Qt::transparent);
    QPainter painter(&device);
    painter.setRenderHints(painter.renderHints(), false);  // a painter starts with some on
    painter.setRenderHints(c.hints);
    if (c.clip) painter.setClipRect(*c.clip);
    painter.scale(c.scale, c.scale);
    painter.setOpacity(0.75);
    for (int pass = 0; pass < 2; ++pass) {  // the second draws the rounded mask's fill from its kept picture
      drawLayerTree(painter, *root);
      EXPECT_EQ(painter.renderHints(), c.hints) << c.name;
      EXPECT_EQ(painter.transform(), QTransform::fromScale(c.scale, c.scale)) << c.name;
      EXPECT_EQ(painter.opacity(), 0.75) << c.name;
      EXPECT_EQ(painter.hasClipping(), c.clip.has_value()) << c.name;
      if (c.clip) {
        EXPECT_EQ(painter.deviceTransform().mapRect(painter.clipBoundingRect()), QRectF(*c.clip)) << c.name;
      }
    }
  }
  // A masked fill's picture, drawn on its own, is copied pixel for pixel and the place set back.
  QImage device(80, 80, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&device);
  painter.scale(kScale, kScale);
  const QRectF mask(3.3, 4.2, 9, 9);
  QPainterPath outline;
  outline.addRoundedRect(mask, 2, 2);
  ASSERT_TRUE(MaskedPictures::forThread().draw(painter, {{9, 9}, 2, allCorners}, {3.3, 4.2}, outline,
                                               [&](QPainter& on) { on.fillRect(mask, Qt::red); }));
  EXPECT_EQ(painter.transform(), QTransform::fromScale(kScale, kScale));
}

// An outline met in two frames is kept as a picture and drawn from it from then on, also once
// other outlines were met, kept and let go before it.
TEST_F(LayerPictures, OutlinesMetInTwoFramesAreKeptAfterOthersCameAndWent) {
  OutlinePictures pictures;
  QImage device(int(40 * kScale), int(40 * kScale), QImage::Format_ARGB32_Premultiplied);
  device.fill(Qt::transparent);
  QPainter painter(&device);
  painter.scale(kScale, kScale);
  const auto meet = [&](double firstWidth, double time) {
    for (int i = 0; i < 8; ++i) {
      const OutlinePictures::Outline outline{{firstWidth + i, 5}, 1.5, allCorners, QColor(Qt::red).rgba64(), 0};
      pictures.draw(painter, outline, {1.25, 1.25}, time,
                    [&](QPainter& on) { on.fillRect(QRectF(1.25, 1.25, firstWidth + i, 5), Qt::red); });
    }
  };
  double time = 0;
  for (double firstWidth : {4.0, 14.0, 24.0}) {
    meet(firstWidth, ++time);
    meet(firstWidth, ++time);
    const std::size_t reused = pictures.counts().reused;
    meet(firstWidth, ++time);
    EXPECT_EQ(pictures.counts().reused - reused, 8u) << "outlines from " << firstWidth << " points wide";
  }
}

// Layers that lie in the painter's clip are drawn whatever the layers drawn before them clipped
// to, at any scale and inside moved and scaled superlayers; a band of a window shows what the
// whole drawing shows there.
TEST_F(LayerPictures, LayersInTheClipAreDrawnAfterLayersThatClipThemselves) {
  // Masks across the band's rows, plain and rounded, with layers beside them in the band.
  auto plainMask = add({{1, 14}, {6, 20}}, Qt::blue);
  plainMask->setMasksToBounds(true);
  add({{0, 0}, {6, 30}}, Qt::green, plainMask.get());
  auto roundedMask = add({{9.5, 14}, {6, 20}}, QColor(60, 60, 60, 120));
  roundedMask->setCornerRadius(2);
  roundedMask->setMasksToBounds(true);
  add({{0, 0}, {6, 30}}, QColor(255, 140, 0), roundedMask.get());
  add({{0, 3}, {6, 6}}, Qt::red, roundedMask.get());
  add({{18, 21}, {3, 3}}, Qt::magenta);
  // A cell in a superlayer moved up and scaled by half: it lies in the band's rows.
  auto scaled = add({{24, 0}, {16, 40}}, Qt::transparent);
  scaled->setTransform({.scaleX = 0.5, .scaleY = 0.5});  // about its centre: the cell lies at 30...34 x 22...34
  add({{4, 24}, {8, 24}}, Qt::yellow, scaled.get());
  for (double scale : {1.0, 2.0}) {
    const int side = int(40 * scale);
    const QRect band(0, int(20 * scale), side, int(6 * scale));  // device pixels
    const auto drawn = [&](bool clipped) {
      QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::transparent);
      QPainter painter(&image);
      painter.setClipRect(clipped ? band : QRect(0, 0, side, side));
      painter.scale(scale, scale);
      drawLayerTree(painter, *root);
      painter.end();
      return image.copy(band);
    };
    const QImage whole = drawn(false);
    EXPECT_EQ(drawn(true), whole) << "scale " << scale;
    // Points from the band's top left: the cell beside the masks, and the one scaled.
    EXPECT_EQ(whole.pixelColor(int(19.5 * scale), int(2.5 * scale)), QColor(Qt::magenta)) << "scale " << scale;
    EXPECT_EQ(whole.pixelColor(int(32 * scale), int(3 * scale)), QColor(Qt::yellow)) << "scale " << scale;
  }
}

TEST_F(LayerPictures, BordersDrawInsideTheBoundsAboveSublayers) {
  auto box = add({{0, 0}, {20, 20}}, Qt::transparent);
  add({{0, 0}, {20, 20}}, Qt::red, box.get());
  box->setBorder(2, Color::sRGB(0, 0, 1));
  QImage image = picture();
  EXPECT_EQ(at(image, 1, 10), QColor(Qt::blue));
  EXPECT_EQ(at(image, 10, 10), QColor(Qt::red));
  EXPECT_EQ(at(image, 21, 10).alpha(), 0);
}

// A border drawn above sublayers lies on its own layer's edges, however the sublayers inside it,
// and theirs, were placed.
TEST_F(LayerPictures, ABorderLiesOnItsLayersEdgesWhereverItsSublayersWerePlaced) {
  struct Case {
    const char* name;
    Rect inner;
    LayerTransform transform;
    bool masks;
  };
  for (const Case& c : {Case{"in place", {{0, 0}, {20, 20}}, {}, false}, Case{"moved", {{6, 4}, {8, 8}}, {}, false},
                        Case{"scaled", {{6, 4}, {8, 8}}, {.scaleX = 0.5, .scaleY = 0.5}, false},
                        Case{"moved in a mask", {{6, 4}, {8, 8}}, {}, true}}) {
    root = engine.makeRootLayer();
    root->setFrame({{0, 0}, {40, 40}});
    auto box = add({{10, 10}, {20, 20}}, Qt::transparent);
    auto inner = add(c.inner, Qt::red, box.get());
    inner->setTransform(c.transform);
    add({{1, 1}, {2, 2}}, Qt::green, inner.get());
    box->setMasksToBounds(c.masks);
    box->setBorder(2, Color::sRGB(0, 0, 1));
    const QImage image = picture();
    for (const auto& [x, y] : {std::pair{11.0, 20.0}, {29.0, 20.0}, {20.0, 11.0}, {20.0, 29.0}}) {
      EXPECT_EQ(at(image, x, y), QColor(Qt::blue)) << c.name << " at " << x << ", " << y;
    }
  }
}

TEST_F(LayerPictures, ContentsAtTheirScaleWithGravityAndACrossFade) {
  auto image = [](QColor c) {
    auto i = std::make_shared<QImage>(8, 8, QImage::Format_ARGB32_Premultiplied);
    i->fill(c);
    return LayerImage(i);
  };
  auto glyph = add({{0, 0}, {20, 20}}, Qt::transparent);
  glyph->setContents(image(Qt::red), 2);  // 8 pixels at 2 per point: 4 points
  glyph->setContentsGravity(ContentsGravity::center);
  QImage shot = picture();
  EXPECT_EQ(at(shot, 10, 10), QColor(Qt::red));
  EXPECT_EQ(at(shot, 7, 10).alpha(), 0);

  glyph->setContentsGravity(ContentsGravity::resize);
  glyph->setContents(image(Qt::blue), 2);
  glyph->addAnimation(LayerAnimation::fade(0.3), "swap");
  clock.advance(std::chrono::milliseconds(150));
  QColor mid = at(picture(), 3, 3);
  EXPECT_NEAR(mid.redF(), mid.blueF(), 0.1);
  EXPECT_GT(mid.blueF(), 0.3);
}

// A fade is the presentation's alone: a model given one (a still layer, read where it lies when
// drawn) shows its contents as they are.
// Contents drawn larger than their pixels are smoothed, and contents on whole device pixels, one
// for each of theirs, copied, whatever smoothing the painter comes with: each shows what
// QPainter draws there with smoothing on.
TEST_F(LayerPictures, ContentsAreSmoothedWhereScaledWhateverThePainterComesWith) {
  auto pixels = std::make_shared<QImage>(testing::noisyBackdrop(QSize(5, 4), 9));
  struct Case {
    const char* name;
    Rect frame;         // points, binary fractions, so that placing it adds no rounding
    double scale = 2;  // the contents' pixels per point
  };
  const Case cases[] = {
      {"scaled up at part of a pixel", {{3.25, 2.75}, {11, 9}}},
      {"scaled down", {{4.5, 6}, {1.5, 1.25}}},
      {"one device pixel each, on whole pixels", {{4.5, 6}, {2.5, 2}}},
  };
  for (const Case& c : cases) {
    auto layer = add(c.frame, Qt::transparent);
    layer->setContents(LayerImage(pixels), c.scale);
    for (const QPainter::RenderHints hints : {QPainter::RenderHints(), QPainter::RenderHints(QPainter::SmoothPixmapTransform)}) {
      QImage drawn(80, 80, QImage::Format_ARGB32_Premultiplied), expected = drawn;
      drawn.fill(QColor(20, 30, 40, 200));
      expected.fill(QColor(20, 30, 40, 200));
      {
        QPainter painter(&drawn);
        painter.setRenderHints(painter.renderHints(), false);
        painter.setRenderHints(hints);
        painter.scale(kScale, kScale);
        drawLayerTree(painter, *root);
        EXPECT_EQ(painter.renderHints(), hints) << c.name;
      }
      QPainter reference(&expected);
      reference.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
      reference.scale(kScale, kScale);
      reference.translate(c.frame.origin.x, c.frame.origin.y);
      reference.drawImage(QRectF(0, 0, c.frame.size.width, c.frame.size.height), *pixels);
      reference.end();
      EXPECT_EQ(worstDifference(drawn, expected), 0) << c.name << ", smoothing " << bool(hints);
    }
    layer->removeFromSuperlayer();
  }
}

// A tree draws its kept pictures without smoothing, which takes Qt's blending of a whole picture
// at a time instead of its general image fill: the pixels are the same, at any opacity and pixel
// ratio, clipped or not.
TEST(KeptPictureCopies, ShowTheSamePixelsWithOrWithoutSmoothing) {
  const QImage picture = testing::noisyBackdrop(QSize(23, 17), 4);
  struct Case {
    double ratio;
    double opacity;
    bool banded;
  };
  for (const Case& c : {Case{1, 1, false}, Case{1, 0.6, true}, Case{1.5, 1, true}, Case{2, 1, false}, Case{2, 0.35, true}}) {
    const auto copied = [&](bool smoothing) {
      QImage device = testing::noisyBackdrop(QSize(60, 50), 8);
      device.setDevicePixelRatio(c.ratio);
      QPainter painter(&device);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setRenderHint(QPainter::SmoothPixmapTransform, smoothing);
      if (c.banded) painter.setClipRect(QRectF(0, 10 / c.ratio, 60 / c.ratio, 9 / c.ratio));
      painter.setOpacity(c.opacity);
      drawLayer(painter, picture, QPoint(7, 5));
      painter.end();
      return device;
    };
    EXPECT_TRUE(testing::samePixels(copied(true), copied(false))) << c.ratio << " " << c.opacity << " " << c.banded;
  }
}

// A kept picture lands on its own device pixels however the painter is moved, by whole points,
// parts of one or a hair, clipped by a band or a round clip or not: as drawn with the painter's
// place set aside.
TEST(KeptPictureCopies, LandOnTheirPixelsWhereverThePainterIsMoved) {
  const QImage picture = testing::noisyBackdrop(QSize(23, 17), 6);
  const QPointF moves[] = {{0, 0}, {3, 7}, {0.3, 0.7}, {12.5, -4.5}, {1e-13, -3 + 1e-12}, {1234.56, 987.65}};
  enum class Clip { none, band, round };
  for (const QPointF& move : moves) {
    for (const Clip clip : {Clip::none, Clip::band, Clip::round}) {
      const auto copied = [&](bool setAside) {
        QImage device = testing::noisyBackdrop(QSize(60, 50), 8);
        QPainter painter(&device);
        painter.setRenderHint(QPainter::Antialiasing);
        if (clip == Clip::band) painter.setClipRect(QRect(0, 10, 60, 9));
        if (clip == Clip::round) {
          QPainterPath round;
          round.addEllipse(QRectF(4.5, 3.25, 30, 22));
          painter.setClipPath(round);
        }
        painter.translate(move);
        if (setAside) {
          painter.setTransform(QTransform());
          painter.drawImage(QPoint(7, 5), picture);
        } else {
          drawLayer(painter, picture, QPoint(7, 5));
          EXPECT_EQ(painter.transform(), QTransform::fromTranslate(move.x(), move.y()));
        }
        painter.end();
        return device;
      };
      EXPECT_TRUE(testing::samePixels(copied(false), copied(true))) << move.x() << ", " << move.y() << " clip " << int(clip);
    }
  }
}

TEST_F(LayerPictures, AFadeSetOnTheModelIsNotDrawn) {
  auto image = [](QColor c) {
    auto i = std::make_shared<QImage>(8, 8, QImage::Format_ARGB32_Premultiplied);
    i->fill(c);
    return LayerImage(i);
  };
  auto glyph = add({{0, 0}, {20, 20}}, Qt::transparent);
  glyph->setContents(image(Qt::blue), 1);
  const QImage plain = picture();
  glyph->modify([&](LayerState& s) {
    s.fadeFrom = image(Qt::red);
    s.fadeProgress = 0.5;
  });
  EXPECT_EQ(picture(), plain);
  EXPECT_EQ(glyph->presentation().fadeFrom, nullptr);
}

// A picture made for bounds that are not whole pixels has them rounded up: it shows its own
// pixels, one for one, where the bounds begin on a whole pixel, not squeezed by a fraction.
TEST_F(LayerPictures, ContentsMadeForTheirBoundsShowTheirOwnPixels) {
  auto stripes = std::make_shared<QImage>(21, 6, QImage::Format_ARGB32_Premultiplied);
  for (int x = 0; x < stripes->width(); ++x) {
    for (int y = 0; y < stripes->height(); ++y) stripes->setPixelColor(x, y, x % 2 ? Qt::red : Qt::blue);
  }
  struct Case {
    Rect frame;
    bool ownPixels;
  };
  for (const Case& c : {Case{{{2, 3}, {10.25, 3}}, true}, Case{{{2, 3}, {10.5, 2.75}}, true}, Case{{{2, 3}, {12, 3}}, false}}) {
    auto layer = add(c.frame, Qt::transparent);
    layer->setContents(stripes, kScale);
    const QImage shot = picture();
    const QImage drawn = shot.copy(int(c.frame.minX() * kScale), int(c.frame.minY() * kScale), stripes->width(),
                                   stripes->height());
    EXPECT_EQ(drawn == *stripes, c.ownPixels) << c.frame.width() << " x " << c.frame.height();
    layer->removeFromSuperlayer();
  }
}

// A picture sliding in whole device pixels (a live chart's) stands on them wherever its slide
// is, within half a pixel of its smooth place from where it rests, and shows there its own
// pixels, copied as they are; one resting between pixels is drawn from the nearest.
TEST_F(LayerPictures, APictureSlidingInWholePixelsShowsItsOwnPixelsWhereItStands) {
  constexpr double distance = 2.6;  // points, over a second
  struct Case {
    double scale;
    double x;  // where it rests, in points
  };
  for (const auto [scale, x] : {Case{1, 4}, Case{2, 4}, Case{1, 4.3}, Case{2, 4.3}}) {
    auto columns = std::make_shared<QImage>(int(30 * scale), int(6 * scale), QImage::Format_ARGB32_Premultiplied);
    for (int x = 0; x < columns->width(); ++x) {
      for (int y = 0; y < columns->height(); ++y) columns->setPixelColor(x, y, QColor(x * 8 % 256, 255 - x * 5 % 256, y * 20 % 256));
    }
    auto layer = add({{x, 3}, {30, 6}}, Qt::transparent);
    layer->setContents(columns, scale);
    layer->setContentsOnWholePixels(true);
    root->setSight({.shown = true, .pixelsPerPoint = scale});
    layer->addAnimation(
        LayerAnimation::basic("transform.translation.x", distance, 0.0, 1).steppedAlong({distance, 0, 0, 1}), "slide");
    const double begin = layer->runningAnimations().front().begin;
    for (const double into : {0.0, 0.1, 0.3, 0.5, 0.8, 0.99}) {
      const double smooth = distance * (1 - into) * scale;  // device pixels
      const QImage shot = renderLayerTree(*root, {40, 40}, scale, begin + into);
      int matches = 0;
      for (int pixel = int(std::floor(smooth)); pixel <= int(std::ceil(smooth)); ++pixel) {
        QImage copied(shot.size(), QImage::Format_ARGB32_Premultiplied);
        copied.fill(Qt::transparent);
        QPainter(&copied).drawImage(QPoint(int(std::lround(x * scale)) + pixel, int(3 * scale)), *columns);
        if (copied == shot) {
          ++matches;
          EXPECT_LE(std::abs(pixel - smooth), 0.5) << scale << " at " << into;
        }
      }
      EXPECT_EQ(matches, 1) << scale << " from " << x << " at " << into;
    }
    layer->removeFromSuperlayer();
  }
}

// A picture standing on its own device pixels is blended only where it paints anything: every
// pixel that is not wholly zero shows as drawing the whole picture shows it, at the edges of what
// it paints too, the faintest included, drawn whole or band by band as a window paints, and a
// picture painted again in place shows its new pixels.
TEST_F(LayerPictures, APictureOnItsOwnPixelsShowsEveryPixelItPaints) {
  struct Case {
    const char* name;
    double scale;
    double opacity;
    std::vector<QPoint> painted;  // pixels painted in a 24 x 12 picture, the rest left wholly zero
    double x = 3;                 // where the layer lies, drawn from the nearest whole pixel
  };
  const std::vector<Case> cases = {
      {"a block inside", 1, 1, {{5, 3}, {9, 7}, {6, 5}}},
      {"a block inside at twice the scale", 2, 1, {{5, 3}, {9, 7}, {6, 5}}},
      {"the picture's corners", 1, 1, {{0, 0}, {23, 11}}},
      {"a lone pixel at the last row and column", 2, 0.5, {{23, 11}}},
      {"nothing painted", 1, 1, {}},
      {"a block inside, placed between pixels", 1, 1, {{5, 3}, {9, 7}, {6, 5}}, 3.3},
      {"a block inside at twice the scale, placed between pixels", 2, 1, {{5, 3}, {9, 7}, {6, 5}}, 3.3},
  };
  add({{0, 0}, {40, 40}}, QColor(40, 90, 160));
  for (const Case& c : cases) {
    auto pixels = std::make_shared<QImage>(24, 12, QImage::Format_ARGB32_Premultiplied);
    pixels->fill(0);
    for (const QPoint& at : c.painted) pixels->setPixel(at, qPremultiply(qRgba(200, 60, 30, 128)));
    // The faintest coverage, in a row and a column of its own.
    if (!c.painted.empty()) pixels->setPixel(QPoint(c.painted.front().x() / 2, 10), qPremultiply(qRgba(0, 0, 255, 1)));
    const QImage backdrop = renderLayerTree(*root, {40, 40}, c.scale);
    auto layer = add({{c.x, 2}, {24 / c.scale, 12 / c.scale}}, Qt::transparent);
    layer->setContentsOnWholePixels(true);
    layer->setOpacity(c.opacity);
    layer->setContents(pixels, c.scale);
    const auto expected = [&] {
      QImage whole = backdrop;
      QPainter painter(&whole);
      painter.scale(c.scale, c.scale);
      painter.setOpacity(c.opacity);
      painter.drawImage(QRectF(std::round(c.x * c.scale) / c.scale, 2, 24 / c.scale, 12 / c.scale), *pixels);
      return whole;
    };
    // As a window paints it: band by band, each clipped to some rows and half the width.
    const auto inBands = [&] {
      QImage image(int(40 * c.scale), int(40 * c.scale), QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::transparent);
      QPainter painter(&image);
      painter.scale(c.scale, c.scale);
      for (double top = 0; top < 40; top += 3) {
        for (const auto& [left, width] : {std::pair{0.0, 17.0}, std::pair{17.0, 23.0}}) {
          painter.save();
          painter.setClipRect(QRectF(left, top, width, 3));
          drawLayerTree(painter, *root);
          painter.restore();
        }
      }
      return image;
    };
    EXPECT_EQ(renderLayerTree(*root, {40, 40}, c.scale), expected()) << c.name;
    EXPECT_EQ(inBands(), expected()) << c.name << ", in bands";
    // Painted over in place, beyond what it painted before.
    pixels->setPixel(QPoint(1, 11), qPremultiply(qRgba(20, 200, 30, 255)));
    pixels->setPixel(QPoint(22, 1), qPremultiply(qRgba(20, 200, 30, 90)));
    EXPECT_EQ(renderLayerTree(*root, {40, 40}, c.scale), expected()) << c.name << ", painted again";
    EXPECT_EQ(inBands(), expected()) << c.name << ", painted again in bands";
    layer->removeFromSuperlayer();
  }
}

TEST_F(LayerPictures, StrokeEndDrawsPartOfThePath) {
  auto arc = Layer::make();
  arc->setFrame({{0, 0}, {40, 40}});
  Path line;
  line.moveTo({0, 20});
  line.addLine({40, 20});
  arc->modify([&](LayerState& s) {
    s.path = std::make_shared<Path>(line);
    s.strokeColor = Color::sRGB(0, 0, 1);
    s.lineWidth = 6;
    s.strokeEnd = 0.5;
  });
  root->addSublayer(arc);
  QImage image = picture();
  EXPECT_EQ(at(image, 10, 20), QColor(Qt::blue));
  EXPECT_EQ(at(image, 30, 20).alpha(), 0);
}

TEST_F(LayerPictures, BlurSpreadsALayerBeyondItsEdges) {
  auto digit = add({{10, 10}, {20, 20}}, Qt::black);
  QImage sharp = picture();
  digit->setBlurRadius(3);
  QImage soft = picture();
  EXPECT_EQ(at(sharp, 8, 20).alpha(), 0);
  EXPECT_GT(at(soft, 8, 20).alpha(), 20);
  EXPECT_LT(at(soft, 10.5, 20).alpha(), 200);
  EXPECT_EQ(at(soft, 20, 20).alpha(), 255);
}

// A blurred picture is kept between frames; whatever changes what it shows draws it anew.
TEST_F(LayerPictures, ABlurredLayerIsDrawnAnewWhenAnythingItShowsChanges) {
  struct Case {
    const char* what;
    std::function<void(Layer& blurred, Layer& inner)> change;
  };
  const Case cases[] = {
      {"its colour", [](Layer& b, Layer&) { b.setBackgroundColor(Color::sRGB(0, 0, 1)); }},
      {"a sublayer's colour", [](Layer&, Layer& i) { i.setBackgroundColor(Color::sRGB(0, 1, 0)); }},
      {"a sublayer's place", [](Layer&, Layer& i) { i.setFrame({{0, 0}, {4, 4}}); }},
      {"its radius", [](Layer& b, Layer&) { b.setBlurRadius(1); }},
      {"a radius that spreads further", [](Layer& b, Layer&) { b.setBlurRadius(6); }},
      {"its place", [](Layer& b, Layer&) { b.setFrame({{14, 12}, {20, 20}}); }},
      {"its fade", [](Layer& b, Layer&) { b.setOpacity(0.5); }},
      {"its place, fade and radius, as in a roll",
       [](Layer& b, Layer&) {
         b.setFrame({{13.5, 11}, {20, 20}});
         b.setOpacity(0.7);
         b.setBlurRadius(2);
       }},
  };
  for (const Case& c : cases) {
    auto build = [&] {
      auto blurred = add({{10, 10}, {20, 20}}, Qt::red);
      auto inner = add({{5, 5}, {10, 10}}, Qt::black, blurred.get());
      blurred->setBlurRadius(3);
      return std::pair{blurred, inner};
    };
    auto [blurred, inner] = build();
    QImage before = picture();
    EXPECT_EQ(picture(), before) << c.what;  // unchanged: the same picture
    c.change(*blurred, *inner);
    QImage after = picture();
    blurred->removeFromSuperlayer();
    auto [fresh, freshInner] = build();
    c.change(*fresh, *freshInner);
    EXPECT_NE(after, before) << c.what;
    EXPECT_EQ(after, picture()) << c.what;  // as a layer drawn for the first time so
    fresh->removeFromSuperlayer();
  }
}

// A rolling figure makes a new layer for every digit rolling in or out, each showing one of a
// few glyphs: the body of a blurred layer painted from what one painted lately was (the same
// image, size and scale) is not painted again wherever it lies, however faded or blurred within
// the same spread, and shows as painted anew would.
TEST_F(LayerPictures, ABlurredBodyLikeOnePaintedLatelyIsNotPaintedAgain) {
  const auto glyph = [](int width) {
    QImage image(width, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(40, 200, 120));
    painter.drawEllipse(QRectF(2.5, 3, width - 5, 26));
    return std::make_shared<const QImage>(image);
  };
  const LayerImage seven = glyph(20), wide = glyph(24);
  struct Case {
    const char* what;
    std::function<void(Layer&)> change;
    std::uint64_t painted;
  };
  const Case cases[] = {
      {"the same", [](Layer&) {}, 0},
      {"moved by a fraction of a pixel, faded and blurred more, as in a roll",
       [](Layer& l) {
         l.setFrame({{13.3, 17.75}, {10, 16}});
         l.setOpacity(0.4);
         l.setBlurRadius(2.6);
       },
       0},
      {"another image", [&](Layer& l) { l.setContents(glyph(20), kScale); }, 1},
      {"another size", [&](Layer& l) { l.setContents(wide, kScale); l.setFrame({{10, 10}, {12, 16}}); }, 1},
      {"blurred beyond the spread", [](Layer& l) { l.setBlurRadius(3); }, 1},
  };
  const auto rolling = [&](const Case& c) {
    auto digit = Layer::make();
    digit->setContents(seven, kScale);
    digit->setFrame({{10, 10}, {10, 16}});
    digit->setBlurRadius(2);
    c.change(*digit);
    root->addSublayer(digit);
    return digit;
  };
  for (const Case& c : cases) {
    releaseDrawingStores();
    auto first = rolling(cases[0]);
    picture();
    first->removeFromSuperlayer();
    auto digit = rolling(c);
    const std::uint64_t before = layerDrawCounts().blurredBodies;
    const QImage shown = picture();
    EXPECT_EQ(layerDrawCounts().blurredBodies - before, c.painted) << c.what;
    digit->removeFromSuperlayer();
    releaseDrawingStores();
    auto fresh = rolling(c);
    EXPECT_EQ(picture(), shown) << c.what;
    fresh->removeFromSuperlayer();
  }
}

TEST(GaussianBlur, KeepsTheInkAndSpreadsItEvenlyByItsDeviation) {
  QImage dot(81, 81, QImage::Format_ARGB32_Premultiplied);
  dot.fill(Qt::transparent);
  dot.setPixelColor(40, 40, Qt::white);
  QImage blurred = dot;
  gaussianBlur(blurred, 0.05);  // below a tenth of a pixel: untouched
  EXPECT_EQ(blurred, dot);
  // A wider spot, so that rounding to whole alpha steps hardly changes the sum.
  for (int y = 36; y <= 44; ++y) {
    for (int x = 36; x <= 44; ++x) dot.setPixelColor(x, y, Qt::white);
  }
  struct Case {
    double sigma;  // 3: the Gaussian itself; 6: three boxes of the same spread
    BlurChannels channels;
  };
  for (const auto& c : {Case{3, BlurChannels::all}, Case{6, BlurChannels::all}, Case{6, BlurChannels::alpha}}) {
    blurred = dot;
    gaussianBlur(blurred, c.sigma, c.channels);
    double before = 0, after = 0, spread = 0;
    for (int y = 0; y < 81; ++y) {
      for (int x = 0; x < 81; ++x) {
        before += qAlpha(dot.pixel(x, y));
        after += qAlpha(blurred.pixel(x, y));
        spread += qAlpha(blurred.pixel(x, y)) * (x - 40) * (x - 40);
      }
    }
    std::string name = "sigma " + std::to_string(c.sigma);
    EXPECT_NEAR(after, before, before * 0.01) << name;
    // The spot's own spread (a 9-pixel box: 80 / 12) plus the blur's.
    EXPECT_NEAR(spread / after, 80.0 / 12 + c.sigma * c.sigma, 0.1 * c.sigma * c.sigma) << name;
    EXPECT_EQ(blurred.pixel(34, 40), blurred.pixel(46, 40)) << name;
    EXPECT_EQ(blurred.pixel(40, 34), blurred.pixel(40, 46)) << name;
    EXPECT_LT(qAlpha(blurred.pixel(40, 40)), 255) << name;
    QColor centre = blurred.pixelColor(40, 40);
    EXPECT_EQ(centre.red() > 0, c.channels == BlurChannels::all) << name;  // coverage only: black
  }
}

// A picture's coverage, blurred alone (in a premultiplied picture or as Alpha8), has the alphas
// of the whole picture blurred channel by channel: each sums the same pixels in the same order.
// Antialiased text of a few sizes at pixel ratios 1 and 2, by the Gaussian itself and by boxes.
TEST(GaussianBlur, ACoverageBlursAsThePicturesAlpha) {
  const auto text = [](int pixelSize, int scale) {
    return textPicture("408", QColor(200, 100, 30, 220), {60, 40}, scale, pixelSize);
  };
  for (int scale : {1, 2}) {
    for (int pixelSize : {9, 14, 30}) {
      for (double sigma : {0.3, 0.5, 1.0, 1.5, 2.5, 3.5, 4.0, 4.5, 6.0}) {
        const std::string what =
            "scale " + std::to_string(scale) + ", size " + std::to_string(pixelSize) + ", sigma " + std::to_string(sigma);
        QImage whole = text(pixelSize, scale), alpha = whole, coverage = whole.convertToFormat(QImage::Format_Alpha8);
        gaussianBlur(whole, sigma, BlurChannels::all);
        gaussianBlur(alpha, sigma, BlurChannels::alpha);
        gaussianBlur(coverage, sigma, BlurChannels::alpha);
        ASSERT_EQ(coverage.format(), QImage::Format_Alpha8) << what;
        EXPECT_EQ(coverage, whole.convertToFormat(QImage::Format_Alpha8)) << what;
        EXPECT_EQ(alpha.convertToFormat(QImage::Format_Alpha8), coverage) << what;
      }
    }
  }
}

// Only the ink and as far as the blur carries it change, so a blur works on that part alone;
// what it makes there is what blurring the whole picture makes.
TEST(GaussianBlur, ChangesOnlyTheInkAndTheBlursReach) {
  const auto picture = [](std::initializer_list<QPoint> dots) {
    QImage image(81, 81, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    for (QPoint dot : dots) image.setPixelColor(dot, QColor(200, 40, 0));
    return image;
  };
  struct Case {
    const char* what;
    std::initializer_list<QPoint> dots;
    double sigma;  // 3: the kernel reaches 9 pixels; 6: three boxes of 5, 5 and 6
    QRect reach;  // what the blur may change
  };
  const Case cases[] = {
      {"clear", {}, 3, {}},
      {"a dot", {{40, 40}}, 3, QRect(QPoint(31, 31), QPoint(49, 49))},
      {"two dots", {{40, 40}, {44, 50}}, 6, QRect(QPoint(24, 24), QPoint(60, 66))},
      {"by the edge", {{2, 78}}, 3, QRect(QPoint(0, 69), QPoint(11, 80))},
  };
  for (const Case& c : cases) {
    QImage blurred = picture(c.dots);
    gaussianBlur(blurred, c.sigma);
    QImage outside = blurred;
    QPainter clear(&outside);
    clear.setCompositionMode(QPainter::CompositionMode_Source);
    clear.fillRect(c.reach, Qt::transparent);
    clear.end();
    EXPECT_EQ(outside, picture({})) << c.what;
  }
  // Dots in two far corners stretch the reach over the whole picture, as a blur of all of it.
  for (double sigma : {3.0, 6.0}) {
    for (BlurChannels channels : {BlurChannels::all, BlurChannels::alpha}) {
      QImage alone = picture({{40, 40}, {44, 42}});
      QImage whole = picture({{40, 40}, {44, 42}, {0, 0}, {80, 80}});
      gaussianBlur(alone, sigma, channels);
      gaussianBlur(whole, sigma, channels);
      const QRect middle(20, 20, 41, 41);
      EXPECT_EQ(alone.copy(middle), whole.copy(middle)) << sigma;
    }
  }
}


// A pass that keeps what lies beneath a layer reads the clock again as it reaches it, and works
// out the layers drawn before it then, those around it too. Each layer is drawn as it shows at the
// pass's time all the same: a moving one around the mark draws its border after its sublayers.
TEST_F(LayerPictures, APassKeepingBeneathALayerDrawsEveryLayerAtItsOwnTime) {
  struct Case {
    const char* name;
    int moving;  // which of the layers below has its border colour moving
  };
  const Case cases[] = {{"drawn before the mark", 0}, {"around the mark", 1}, {"the mark", 2}};
  for (const Case& c : cases) {
    root = engine.makeRootLayer();
    root->setFrame({{0, 0}, {40, 40}});
    const std::shared_ptr<Layer> before = add({{0, 0}, {40, 10}}, Qt::gray);
    const std::shared_ptr<Layer> around = add({{0, 10}, {40, 30}}, Qt::gray);
    const std::shared_ptr<Layer> layers[] = {before, around, add({{10, 10}, {20, 10}}, Qt::green, around.get())};
    for (const auto& layer : layers) layer->setBorder(4, Color::sRGB(0, 0, 1));
    layers[c.moving]->addAnimation(
        LayerAnimation::basic("borderColor", Color::sRGB(1, 0, 0), Color::sRGB(0, 0, 1), 1), "border");
    clock.advance(std::chrono::milliseconds(250));
    const double time = root->currentTime();
    const QImage expected = renderLayerTree(*root, {40, 40}, kScale, time);

    QImage kept(expected.size(), QImage::Format_ARGB32_Premultiplied);
    kept.fill(Qt::transparent);
    QPainter painter(&kept);
    painter.scale(kScale, kScale);
    LayerTreeMark mark;
    mark.at = layers[2].get();
    mark.painter = &painter;
    mark.keep = [&] {
      clock.advance(std::chrono::milliseconds(500));
      layersBefore(*root, mark.at, root->currentTime());
    };
    drawLayerTree(painter, *root, time, mark);
    painter.end();
    EXPECT_TRUE(mark.reached) << c.name;
    EXPECT_EQ(worstDifference(kept, expected), 0) << c.name;
  }
}

// Where a pass keeps what lies beneath a moving layer: at the start of the outermost layer
// around it whose inside is drawn aside (blurred, or clipped around it alone), else at its own;
// nowhere when it is not in the tree or a z position sets sublayers apart.
TEST_F(LayerPictures, APassKeepsBeneathAMovingLayerAtTheOutermostLayerDrawnAsideAroundIt) {
  enum Which { nowhere, outer, inner, moving };
  struct Case {
    const char* name;
    std::function<void(Layer& before, Layer& outer, Layer& inner)> set;
    Which expected;
  };
  const Case cases[] = {
      {"nothing drawn aside around it", [](Layer&, Layer&, Layer&) {}, moving},
      {"a blurred layer around it", [](Layer&, Layer&, Layer& in) { in.setBlurRadius(2); }, inner},
      {"blurred layers around it", [](Layer&, Layer& out, Layer& in) { out.setBlurRadius(2), in.setBlurRadius(2); }, outer},
      {"a blurred layer around a clip around it", [](Layer&, Layer& out, Layer& in) { out.setBlurRadius(2), in.setMasksToBounds(true); }, outer},
      {"a clip around it alone", [](Layer&, Layer&, Layer& in) { in.setMasksToBounds(true); }, inner},
      {"a clip around more than it", [](Layer&, Layer& out, Layer&) { out.setMasksToBounds(true); }, moving},
      {"a z position setting sublayers apart", [](Layer& b, Layer&, Layer& in) { in.setBlurRadius(2), b.setZPosition(1); }, nowhere},
  };
  for (const Case& c : cases) {
    root = engine.makeRootLayer();
    root->setFrame({{0, 0}, {40, 40}});
    const std::shared_ptr<Layer> before = add({{0, 0}, {40, 10}}, Qt::gray);
    const std::shared_ptr<Layer> out = add({{0, 10}, {40, 30}}, Qt::gray);
    const std::shared_ptr<Layer> in = add({{5, 5}, {30, 20}}, Qt::gray, out.get());
    const std::shared_ptr<Layer> leaf = add({{5, 5}, {10, 10}}, Qt::green, in.get());
    c.set(*before, *out, *in);
    const Layer* const expected[] = {nullptr, out.get(), in.get(), leaf.get()};
    EXPECT_EQ(keepingPointFor(*root, leaf.get(), root->currentTime()), expected[c.expected]) << c.name;
    EXPECT_EQ(keepingPointFor(*root, root.get(), root->currentTime()), c.expected == nowhere ? nullptr : root.get()) << c.name;
    const std::shared_ptr<Layer> elsewhere = Layer::make();
    EXPECT_EQ(keepingPointFor(*root, elsewhere.get(), root->currentTime()), nullptr) << c.name;
    EXPECT_EQ(keepingPointFor(*root, nullptr, root->currentTime()), nullptr) << c.name;
  }
}

}  // namespace
}  // namespace vorbel
