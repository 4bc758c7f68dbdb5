#pragma once
// A percentage slider with the symbol small at the low end and large at the high end and the
// value written beside it; it can also be drawn as a still picture of itself.
#include "Platform/ViewKit/View.h"

#include <string>

namespace vorbel {

struct PercentRange {
  int lower = 0;
  int upper = 100;
  bool operator==(const PercentRange&) const = default;
};

struct SizeSlider {
  std::string title;
  std::string symbol;
  Binding<int> percent;
  PercentRange range;
  int step = 1;
  bool showsTitle = true;
  bool drawn = false;

  SizeSlider(std::string title, std::string symbol, Binding<int> percent, PercentRange range, int step,
             bool showsTitle, bool drawn);

  // How far along the range a value sits, 0...1; 0 for a range with equal ends.
  static double fraction(int percent, PercentRange range);
  // A slider position written back as a whole percent, halves away from zero.
  static int percentFromSliderValue(double value);
  // "80 percent", as assistive technologies read the value.
  static std::string spokenValue(int percent);

  View body(BodyContext& cx) const;
};

}  // namespace vorbel
