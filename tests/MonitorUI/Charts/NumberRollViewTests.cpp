// Rolling figures: which way digits roll, which stay, what falls back to showing the new figure
// at once, the shared cache of character images, and where a shrunk figure's digits are drawn.
#include "MonitorUI/Charts/NumberRollView.h"
#include "MonitorUI/Theme/LibraryEnvironment.h"
#include "Platform/Base/FakeClock.h"
#include "Platform/ViewKit/Layers/LayerRenderer.h"
#include "Platform/ViewKit/Text.h"
#include "Platform/ViewKit/ViewGraph.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>

namespace vorbel {
namespace {

using namespace std::chrono_literals;
const Color kWhite = Color::white();
const Color kRed = Color::sRGB(1, 0.2, 0.2);

ValueTextContent content(std::string number, std::optional<std::string> unit = "%") {
  return ValueTextContent::from(StatText{std::move(number), unit.value_or("")});
}

ValueTextLabel label(std::string number, Color color = kWhite, std::optional<std::string> unit = "%") {
  return {.content = content(std::move(number), std::move(unit)), .numberSize = 20, .numberWeight = FontWeight::semibold,
          .unitSize = 12, .color = color, .missingColor = Color::gray(0.5)};
}

TEST(NumberRollDirection, FollowsTheValueAndRefusesWhatIsNotANewNumber) {
  using D = std::optional<RollDirection>;
  struct Case {
    ValueTextContent from, to;
    D direction;
  };
  const Case cases[] = {
      {content("41"), content("42"), RollDirection::up},
      {content("42"), content("41"), RollDirection::down},
      {content("5"), content("5.0"), RollDirection::up},
      {content("1,234"), content("987"), RollDirection::down},
      {content("41"), content("41"), std::nullopt},
      {content("41"), ValueTextContent::from(StatText::missing()), std::nullopt},
      {ValueTextContent::from(StatText::missing()), content("41"), std::nullopt},
      {content("41"), content("41", "W"), std::nullopt},
      {content("41"), content("42", std::nullopt), std::nullopt},
      {content("abc"), content("42"), std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NumberRollView::rollDirection(c.from, c.to), c.direction) << c.from.number << " -> " << c.to.number;
  }
}

class NumberRollViewTest : public ::testing::Test {
 protected:
  NumberRollViewTest() {
    view.layer().makeRoot(&engine);
    resize({60, 30});
  }
  void resize(Size size) {
    {
      LayerTransaction tx;
      tx.setDisableActions();
      view.layer().setAnchorPoint({0, 0});
      view.layer().setFrame({{0, 0}, size});
    }
    view.layout();
  }
  void show(const ValueTextLabel& l, bool reduceMotion = false) { view.update(l, reduceMotion, 2); }
  bool rolls(std::size_t column) const { return view.columns()[column]->animation("roll") != nullptr; }
  const LayerAnimation& translation(std::size_t column) const {
    return view.columns()[column]->animation("roll")->animations[0];
  }
  std::size_t layersInTree() const { return view.layer().sublayers().size(); }

  FakeClock clock;
  LayerEngine engine{clock};
  NumberRollView view{label("41"), false};
};

TEST_F(NumberRollViewTest, OnlyChangedDigitsRollAndTheirDirectionFollowsTheValue) {
  ASSERT_EQ(view.columns().size(), 2u);
  const auto four = view.columns()[0];
  show(label("42"));
  ASSERT_EQ(view.columns().size(), 2u);
  EXPECT_EQ(view.columns()[0], four);  // the 4 stands still
  EXPECT_FALSE(rolls(0));
  ASSERT_TRUE(rolls(1));
  EXPECT_EQ(std::get<double>(*translation(1).fromValue), 30);  // enters from one row below
  EXPECT_EQ(view.columns()[1]->animation("roll")->frameRateRange, (FrameRateRange{15, 30, 30}));
  EXPECT_EQ(layersInTree(), 3u);  // the 1 is still rolling out
  clock.advance(450ms);
  engine.tick();
  EXPECT_EQ(layersInTree(), 2u);  // and removes itself when done

  show(label("41"));
  EXPECT_EQ(std::get<double>(*translation(1).fromValue), -30);  // falling: from one row above
}

TEST_F(NumberRollViewTest, KeptCharactersSlideToTheirNewPlace) {
  show(label("12.5"));
  const auto point = view.columns()[2];
  show(label("9.8"));
  ASSERT_EQ(view.columns().size(), 3u);
  EXPECT_EQ(view.columns()[1], point);
  EXPECT_NE(point->animation("slide"), nullptr);  // the point moves left, without rolling
  EXPECT_FALSE(rolls(1));
  EXPECT_TRUE(rolls(0));
  EXPECT_TRUE(rolls(2));
  EXPECT_EQ(std::get<double>(*translation(0).fromValue), -30);

  show(label("9.80"));  // 9.8 to 9.80: nothing lines up from the right, every digit rolls
  EXPECT_TRUE(rolls(0));
  EXPECT_FALSE(rolls(1));  // a point is simply there
}

TEST_F(NumberRollViewTest, WiderFiguresGrowToTheRightUnlessTrailing) {
  show(label("9"));
  const double left = view.columns()[0]->frame().minX();
  show(label("10"));
  EXPECT_EQ(view.columns()[0]->frame().minX(), left);
  EXPECT_GT(view.columns()[1]->frame().minX(), left);

  NumberRollView trailing{label("9"), true};
  trailing.layer().makeRoot(&engine);
  {
    LayerTransaction tx;
    tx.setDisableActions();
    trailing.layer().setFrame({{0, 0}, {60, 30}});
  }
  trailing.layout();
  trailing.update(label("10"), false, 2);
  EXPECT_NEAR(trailing.columns()[1]->frame().maxX(), 60, 6);  // the last digit keeps to the right edge
}

TEST_F(NumberRollViewTest, AnythingButANewNumberShowsTheFigureAtOnce) {
  const auto rebuilds = [&](const ValueTextLabel& next, bool reduceMotion = false) {
    show(label("41"));
    const auto first = view.columns()[0];
    show(next, reduceMotion);
    bool animated = false;
    for (const auto& c : view.columns()) animated = animated || c->hasAnimations();
    return view.columns()[0] != first && !animated;
  };
  EXPECT_TRUE(rebuilds(label("41", kRed)));                      // colour alone
  EXPECT_TRUE(rebuilds(label("41", kWhite, "W")));               // unit
  EXPECT_TRUE(rebuilds(label("\u2013", kWhite, std::nullopt)));  // missing
  EXPECT_TRUE(rebuilds(label("42"), true));                      // reduce motion
  ValueTextLabel bigger = label("42");
  bigger.numberSize = 24;
  EXPECT_TRUE(rebuilds(bigger));  // style

  // A new number in a new colour rolls, and the kept digit takes the new colour at once.
  show(label("41"));
  const auto four = view.columns()[0];
  const auto white = four->model().contents;
  show(label("42", kRed));
  EXPECT_EQ(view.columns()[0], four);
  EXPECT_NE(four->model().contents, white);
  EXPECT_TRUE(rolls(1));

  resize({60, 0});  // no height: nothing can roll
  show(label("43", kRed));
  EXPECT_FALSE(rolls(1));
}

// A figure too wide for its column takes the largest of 65536 steps of its size at which its
// text fits, as halving the range sixteen times finds it; setting the text a few times, not
// once for each halving.
TEST_F(NumberRollViewTest, AShrunkFigureTakesTheLargestFittingStepFromAFewMeasurements) {
  const auto halvingSearch = [](const ValueTextLabel& l, double width) {
    ViewGraph graph;
    const auto fits = [&](double size) {
      graph.update(Text(l.content.number).font(Font::system(size, l.numberWeight).monospacedDigit()).tracking(*l.tracking));
      return graph.idealSize().width <= width + 0.01;
    };
    double lo = 0, hi = 1;
    for (int i = 0; i < 16; ++i) (fits(l.numberSize * (lo + hi) / 2) ? lo : hi) = (lo + hi) / 2;
    return l.numberSize * lo;
  };
  struct Case {
    const char* number;
    double width, tracking;
  };
  for (const Case c : {Case{"1020", 28.244, -0.5}, Case{"662", 27.337, -0.4}, Case{"9.4", 27, 0}, Case{"13", 23.117, 0.3},
                       Case{"88,888", 40, -0.2}, Case{"1", 0.5, 0}}) {
    SCOPED_TRACE(c.number);
    ValueTextLabel l = label(c.number);
    l.tracking = c.tracking;
    const double expected = halvingSearch(l, c.width);
    ASSERT_LT(expected, l.numberSize);
    resize({c.width, 30});
    const std::uint64_t measured = NumberRollView::textsMeasured();
    show(l, true);
    EXPECT_EQ(view.numberSize(), expected);
    EXPECT_LE(NumberRollView::textsMeasured() - measured, 4 + std::string(c.number).size());
  }
}

// Characters stand where the texts before them end: a figure that shares its first characters
// with one placed before measures only its own new text.
TEST_F(NumberRollViewTest, CharactersArePlacedWithoutMeasuringTheTextsBeforeThemAgain) {
  resize({200, 30});
  show(label("97531"));
  const std::vector<Rect> placed = [&] {
    std::vector<Rect> frames;
    for (const auto& column : view.columns()) frames.push_back(column->frame());
    return frames;
  }();
  const std::uint64_t measured = NumberRollView::textsMeasured();
  show(label("97532"));
  // At most its own width, to know it fits: a run before in this process may have measured it.
  EXPECT_LE(NumberRollView::textsMeasured() - measured, 1u);
  ASSERT_EQ(view.columns().size(), placed.size());
  for (std::size_t i = 0; i < placed.size(); ++i) EXPECT_EQ(view.columns()[i]->model().frame(), placed[i]);
}

TEST_F(NumberRollViewTest, TheGlyphCacheIsEmptiedWholesaleWhenFull) {
  ValueTextLabel l = label("0");
  for (int i = 0; NumberRollView::glyphCacheCount() < NumberRollView::glyphCacheLimit; ++i) {
    l.color = Color::gray(i / 4096.0);
    show(l);
  }
  l.color = Color::sRGB(0, 0, 1);
  show(l);
  EXPECT_EQ(NumberRollView::glyphCacheCount(), 1u);
}

// A closed window lets go of the drawing stores: the character images of the figures it rolled
// go with them.
TEST_F(NumberRollViewTest, TheGlyphCacheGoesWithTheDrawingStores) {
  show(label("42"));
  ASSERT_GT(NumberRollView::glyphCacheCount(), 0u);
  releaseDrawingStores();
  EXPECT_EQ(NumberRollView::glyphCacheCount(), 0u);
}

TEST(NumberRollProbe, CountsRollingFiguresInAViewTree) {
  FakeClock clock;
  LayerEngine engine(clock);
  EnvironmentValues env;
  env.set<LayerEngineKey>(&engine);
  ViewGraph graph(env);
  graph.update(VStack(ViewList{HStack(ViewList{VStack(ViewList{NumberRollHost(label("12"), false)})})}));
  graph.layout({100, 50});
  EXPECT_EQ(NumberRollProbe::count(graph), 1u);
  ViewGraph empty(env);
  empty.update(View(Color::black()));
  EXPECT_EQ(NumberRollProbe::count(empty), 0u);
}

TEST(ValueTextRolling, RollsOnlyWhereNumbersRollAndChartsAreLive) {
  FakeClock clock;
  LayerEngine engine(clock);
  const auto hosts = [&](bool roll, bool live) {
    EnvironmentValues env;
    env.set<LayerEngineKey>(&engine);
    env.set<ContinuousClockKey>(&clock);
    env.set<NumbersRollKey>(roll);
    env.set<ChartsLiveKey>(live);
    ViewGraph graph(env);
    graph.update(View(ValueText(StatText{"42", "%"}, 20, 12, FontWeight::semibold, FontWeight::medium, kWhite,
                                std::nullopt, 2)));
    graph.layout(graph.idealSize());
    return NumberRollProbe::count(graph);
  };
  EXPECT_EQ(hosts(true, true), 1u);
  EXPECT_EQ(hosts(true, false), 0u);
  EXPECT_EQ(hosts(false, true), 0u);
}

// The digits drawn in a column too narrow for the figure: left of the unit, inside the column,
// shrunk as the number's hidden text is.
TEST(ValueTextRolling, ShrunkDigitsStayLeftOfTheUnitInANarrowColumn) {
  FakeClock clock;
  LayerEngine engine(clock);
  EnvironmentValues env;
  env.displayScale = 2;
  env.set<LayerEngineKey>(&engine);
  env.set<ContinuousClockKey>(&clock);
  env.set<NumbersRollKey>(true);
  env.set<ChartsLiveKey>(true);
  const Color kUnitRed = Color::sRGB(1, 0, 0);
  const double width = 56;
  for (const char* number : {"194", "653", "25", "9.1"}) {
    ViewGraph graph(env);
    graph.update(View(ValueText(StatText{number, "MB/s"}, 17, 12, FontWeight::semibold, FontWeight::medium, kWhite,
                                kUnitRed, 2))
                     .minimumScaleFactor(0.7)
                     .frame(FixedFrame{.width = width, .alignment = Alignment::trailing()}));
    const Size size{width, 30};
    graph.layout(size);
    ASSERT_EQ(NumberRollProbe::count(graph), 1u);
    QImage image(int(size.width * 2), int(size.height * 2), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(2, 2);
    graph.draw(painter);
    painter.end();
    // White ink is the number, red ink the unit; the extents in pixels.
    int digitsLeft = image.width(), digitsRight = -1, unitLeft = image.width();
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QRgb p = image.pixel(x, y);
        if (qGreen(p) > 60) {
          digitsLeft = std::min(digitsLeft, x);
          digitsRight = std::max(digitsRight, x);
        } else if (qRed(p) > 60) {
          unitLeft = std::min(unitLeft, x);
        }
      }
    }
    ASSERT_GE(digitsRight, 0) << number;
    EXPECT_LT(digitsRight, unitLeft) << number;
    EXPECT_GT(digitsLeft, 0) << number;  // within the column
  }
}

// Wherever the figure stands, its frame is cut to whole pixels; a figure that fits its hidden
// text is drawn at the label's own size, not shrunk by the rounding.
TEST(ValueTextRolling, AFittingFigureKeepsItsSizeAtAnyPosition) {
  FakeClock clock;
  LayerEngine engine(clock);
  for (double scale : {1.0, 2.0}) {
    EnvironmentValues env;
    env.displayScale = scale;
    env.set<LayerEngineKey>(&engine);
    env.set<ContinuousClockKey>(&clock);
    env.set<NumbersRollKey>(true);
    env.set<ChartsLiveKey>(true);
    for (double offset : {0.0, 0.2, 0.4, 0.6, 0.8}) {
      for (const char* number : {"33", "5", "100", "7.4"}) {
        ViewGraph graph(env);
        graph.update(View(ValueText(StatText{number, "%"}, 20, 12, FontWeight::semibold, FontWeight::medium, kWhite,
                                    std::nullopt, 2))
                         .padding(EdgeInsets{.leading = offset}));
        graph.layout(graph.idealSize());
        const auto hosts = liveLayerHosts(graph);
        ASSERT_EQ(hosts.size(), 1u);
        EXPECT_EQ(static_cast<NumberRollView*>(hosts[0])->numberSize(), 20)
            << number << " at " << offset << ", scale " << scale;
      }
    }
  }
}

}  // namespace
}  // namespace vorbel
