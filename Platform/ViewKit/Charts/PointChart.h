#pragma once
// A small chart of point marks: circles or diamonds sized by area at (x, y), a dashed vertical
// rule, a fixed x domain and an automatic y domain with nice ticks, labelled on a leading y
// axis of fixed width so that charts stacked in a column line up their plots. A click or a drag
// in the plot reports the x value under the pointer.
#include "Platform/ViewKit/Canvas.h"
#include "Platform/ViewKit/View.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vorbel {

struct PointChart {
  enum class Symbol { circle, diamond };
  struct Mark {
    double x = 0;
    double y = 0;
    Symbol symbol = Symbol::circle;
    double area = 30;  // square points
    std::optional<Color> color;  // none: the foreground
    std::string accessibilityLabel;
    std::string accessibilityValue;
    bool operator==(const Mark&) const = default;
  };
  struct Rule {
    double x = 0;
    std::vector<double> dash{4, 3};
    bool operator==(const Rule&) const = default;
  };
  struct Domain {
    double lower = 0;
    double upper = 1;
    bool operator==(const Domain&) const = default;
  };
  static constexpr double axisWidth = 48;   // the y labels' frame, text at its trailing edge
  static constexpr double axisGap = 6;      // between the labels and the plot
  static constexpr double height = 100;
  static constexpr double xAxisHeight = 16;  // the x labels under the plot
  static constexpr double topInset = 6;      // room for the top tick's label
  static constexpr double trailingInset = 6;  // room for a mark at the domain's end, drawn whole

  std::vector<Mark> marks;
  std::optional<Rule> rule;
  Domain xDomain;
  std::function<std::string(double)> yLabel;  // none: the value without fraction digits
  std::function<void(double)> onSelect;        // the x under a click or drag; none: no picking

  // Round tick values (1, 2 or 5 times a power of ten apart) covering lower...upper, about
  // `count` of them; the y domain runs from the first to the last.
  static std::vector<double> niceTicks(double lower, double upper, int count = 4);
  // The y domain of the marks: their span widened to nice ticks, always including 0.
  static Domain yDomain(const std::vector<Mark>& marks);
  // Where the plot lies in a chart of `size`: right of the y axis, above the x labels, inset
  // from the trailing edge.
  static Rect plotRect(Size size);
  // A value's position inside the plot, and back.
  static double xPosition(double x, const Domain& domain, const Rect& plot);
  static double yPosition(double y, const Domain& domain, const Rect& plot);
  static double xValue(double position, const Domain& domain, const Rect& plot);

  View body() const;
};

}  // namespace vorbel
