// The point chart's nice ticks, domains and the geometry that lines up stacked charts.
#include "Platform/ViewKit/Charts/PointChart.h"
#include "Platform/ViewKit/Rendering.h"
#include "Platform/ViewKit/ScrollView.h"

#include <gtest/gtest.h>

#include <QColor>

namespace vorbel {
namespace {

TEST(PointChart, TicksAreRoundStepsCoveringTheSpan) {
  const std::vector<std::pair<std::pair<double, double>, std::vector<double>>> cases = {
      {{0, 43}, {0, 20, 40, 60}},
      {{0, 1}, {0, 0.5, 1}},
      {{0, 1500}, {0, 500, 1000, 1500}},
      {{-3, 7}, {-5, 0, 5, 10}},
      {{5, 5}, {5, 5.5, 6}},  // a flat span still gets a range
  };
  for (const auto& [span, ticks] : cases) {
    const auto got = PointChart::niceTicks(span.first, span.second);
    ASSERT_EQ(got.size(), ticks.size()) << span.first << "..." << span.second;
    for (std::size_t i = 0; i < ticks.size(); ++i) EXPECT_NEAR(got[i], ticks[i], 1e-9);
  }
  EXPECT_EQ(PointChart::niceTicks(NAN, 3), (std::vector<double>{0, 1}));
}

TEST(PointChart, TheYDomainHoldsZeroAndEveryMark) {
  EXPECT_EQ(PointChart::yDomain({{.x = 0, .y = 38}, {.x = 1, .y = 43}}), (PointChart::Domain{0, 60}));
  EXPECT_EQ(PointChart::yDomain({}), (PointChart::Domain{0, 1}));
  EXPECT_EQ(PointChart::yDomain({{.x = 0, .y = NAN}}), (PointChart::Domain{0, 1}));
}

TEST(PointChart, PlotsOfEveryChartStartAfterTheSameAxisWidth) {
  for (double width : {200.0, 640.0}) {
    const Rect plot = PointChart::plotRect({width, PointChart::height});
    EXPECT_EQ(plot.minX(), PointChart::axisWidth + PointChart::axisGap);
    EXPECT_EQ(plot.maxX(), width - PointChart::trailingInset);
    EXPECT_EQ(plot.maxY(), PointChart::height - PointChart::xAxisHeight);
  }
  const Rect plot = PointChart::plotRect({260, 100});  // 200 wide from x = 54
  const PointChart::Domain time{0, 20};
  EXPECT_EQ(PointChart::xPosition(10, time, plot), 154);
  EXPECT_EQ(PointChart::xValue(154, time, plot), 10);
  EXPECT_EQ(PointChart::xValue(0, time, plot), 0);  // a drag past the axis clamps to the domain
  EXPECT_EQ(PointChart::xValue(900, time, plot), 20);
  EXPECT_EQ(PointChart::yPosition(0, {0, 60}, plot), plot.maxY());
  EXPECT_EQ(PointChart::yPosition(60, {0, 60}, plot), PointChart::topInset);
}

// The pixel rows (top to bottom) or columns (left to right) that hold a mostly red pixel.
std::vector<int> redLines(const QImage& image, bool rows) {
  std::vector<int> lines;
  const int count = rows ? image.height() : image.width(), length = rows ? image.width() : image.height();
  for (int line = 0; line < count; ++line) {
    for (int along = 0; along < length; ++along) {
      const QColor c = rows ? image.pixelColor(along, line) : image.pixelColor(line, along);
      if (c.red() > 200 && c.green() < 80 && c.alpha() > 200) {
        lines.push_back(line);
        break;
      }
    }
  }
  return lines;
}

std::vector<int> redRows(const QImage& image) { return redLines(image, true); }
std::vector<int> redColumns(const QImage& image) { return redLines(image, false); }

// A scroll view offers no height: the chart still takes its own height and draws its plot over
// all of it, the top tick at the top and zero above the time labels, with or without picking.
TEST(PointChart, InAScrollViewThePlotSpansTheChartsHeight) {
  const Color red = Color::sRGB(1, 0, 0);
  for (const bool picks : {false, true}) {
    PointChart chart{.marks = {{.x = 0.5, .y = 60, .color = red}, {.x = 0.5, .y = 0, .color = red}}};
    if (picks) chart.onSelect = [](double) {};
    const View scrolled = ScrollView(View(chart), {.axis = Axis::vertical});
    const QImage image = renderImage(scrolled, {.scale = 1, .size = Size{300, 2 * PointChart::height}});
    const std::vector<int> rows = redRows(image);
    ASSERT_FALSE(rows.empty()) << "picks " << picks;
    const double top = PointChart::topInset, zero = PointChart::height - PointChart::xAxisHeight;
    EXPECT_NEAR((rows.front() + rows.back()) / 2.0, (top + zero) / 2, 1) << "picks " << picks;
    EXPECT_GE(rows.back() - rows.front(), zero - top) << "picks " << picks;
  }
}

// The marks at the two ends of the time domain are drawn whole, as wide as one in the middle:
// the last request's dot is not cut by the chart's edge.
TEST(PointChart, MarksAtTheDomainsEndsAreDrawnWhole) {
  const Color red = Color::sRGB(1, 0, 0);
  const auto width = [&red](double x, PointChart::Symbol symbol) {
    const PointChart chart{.marks = {{.x = x, .y = 30, .symbol = symbol, .color = red}}, .xDomain = {0, 10}};
    const std::vector<int> columns = redColumns(renderImage(View(chart), {.scale = 2, .size = Size{300, PointChart::height}}));
    return columns.empty() ? 0 : columns.back() - columns.front() + 1;
  };
  for (const PointChart::Symbol symbol : {PointChart::Symbol::circle, PointChart::Symbol::diamond}) {
    const int whole = width(5, symbol);
    ASSERT_GT(whole, 4);
    EXPECT_EQ(width(0, symbol), whole) << "at the start";
    EXPECT_EQ(width(10, symbol), whole) << "at the end";
  }
}

}  // namespace
}  // namespace vorbel
