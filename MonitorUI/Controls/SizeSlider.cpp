/*
 * Builds a row from an optional title, a slider between a small and a large copy of one symbol,
 * and the value as text. The body reads the bound percent once for its texts and its picture, then
 * either draws the slider from shapes or uses the kit's slider, which works in decimals and writes
 * back through a rounding binding. Both forms get the same outer frame, so the row measures the
 * same either way.
 */
#include "MonitorUI/Controls/SizeSlider.h"

#include "MonitorUI/Theme/SymbolSource.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Controls.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"

#include <algorithm>
#include <cmath>

namespace vorbel {
namespace {

constexpr double kRowHeight = 44;
constexpr double kSliderWidth = 200;
constexpr double kKnob = 20;
constexpr double kTrackHeight = 4;

// The track with its filled part and the knob, whose centre meets the end of the fill.
View track(double f, const Theme::Colors& c) {
  return GeometryReader([f, c](const GeometryProxy& proxy) {
    double w = proxy.size.width;
    // The knob moves over the width less its own, so it stays inside at both ends. At w = 140 and
    // f = 0.5 the travel is 60: the knob spans 60 to 80 and the fill ends at 60 + 10 = 70, under
    // its centre. The max keeps a width below the knob's from giving a negative travel.
    double travel = std::max(w - kKnob, 0.0) * f;
    return ZStack(Alignment::leading(),
                  {
                      Capsule().fill(c.trackMenuBar).frame(FixedFrame{.width = w, .height = kTrackHeight})
                          .accessibilityIdentifier("sizeSlider.track"),
                      Capsule().fill(c.text1).frame(FixedFrame{.width = travel + kKnob / 2, .height = kTrackHeight})
                          .accessibilityIdentifier("sizeSlider.fill"),
                      Circle().fill(c.text1).frame(FixedFrame{.width = kKnob, .height = kKnob})
                          .accessibilityIdentifier("sizeSlider.knob").padding(Edge::leading, travel),
                  })
        .frame(FixedFrame{.width = w, .height = proxy.size.height, .alignment = Alignment::leading()});
  });
}

}  // namespace

SizeSlider::SizeSlider(std::string title, std::string symbol, Binding<int> percent, PercentRange range, int step,
                       bool showsTitle, bool drawn)
    : title(std::move(title)),
      symbol(std::move(symbol)),
      percent(std::move(percent)),
      range(range),
      step(step),
      showsTitle(showsTitle),
      drawn(drawn) {}

double SizeSlider::fraction(int percent, PercentRange range) {
  // Equal ends would divide by zero below.
  if (range.upper == range.lower) return 0;
  double f = double(percent - range.lower) / double(range.upper - range.lower);
  // A bound value outside the range rests at the nearer end: 120 in 0...100 gives 1.2, cut to 1.
  return std::clamp(f, 0.0, 1.0);
}

// The cast alone would cut toward zero and turn 79.6 into 79 instead of 80.
int SizeSlider::percentFromSliderValue(double value) { return int(std::round(value)); }

std::string SizeSlider::spokenValue(int percent) { return std::to_string(percent) + " percent"; }

View SizeSlider::body(BodyContext& cx) const {
  const Theme::Colors& c = Theme::colors(cx.environment());
  int value = percent.get();
  auto endSymbol = [&](double size) {
    return SymbolSource::image(symbol).font(Font::system(size)).foregroundStyle(c.text2).accessibilityHidden();
  };
  const std::string spoken = spokenValue(value);
  View slider;
  if (drawn) {
    slider = HStack(VerticalAlignment::center, 8, {endSymbol(11), track(fraction(value, range), c), endSymbol(17)})
                 .accessibilityHidden()
                 .frame(FixedFrame{.width = kSliderWidth, .height = kRowHeight})
                 .accessibilityElement(AccessibilityChildBehavior::ignore)
                 .accessibilityLabel(title)
                 .accessibilityValue(spoken);
  } else {
    // The kit's slider over the value as a decimal; a set value is written back as a whole percent.
    // It is the element a screen reader adjusts, labelled with the title.
    Binding<int> target = percent;
    // Both closures keep their own copy of the binding, because they can run after this call has
    // returned.
    Binding<double> position([target] { return double(target.get()); },
                             [target](double v) { target.set(percentFromSliderValue(v)); });
    // A step of 0 or below is raised to 1, the smallest move that still changes a whole percent.
    slider = HStack(VerticalAlignment::center, 8,
                    {endSymbol(11),
                     Slider(position, range.lower, range.upper, double(std::max(step, 1)))
                         .tint(c.text1)
                         .accessibilityIdentifier("sizeSlider.slider")
                         .accessibilityLabel(title)
                         .accessibilityValue(spoken),
                     endSymbol(17)})
                 .frame(FixedFrame{.width = kSliderWidth, .height = kRowHeight});
  }
  ViewList row;
  if (showsTitle)
    row.push_back(Text(title).font(Font::system(13, FontWeight::semibold)).foregroundColor(c.text2).accessibilityHidden());
  row.push_back(slider);
  // The fixed width and equal digits keep the slider from shifting between 9% and 100%. The figure
  // is hidden from screen readers because the slider already speaks the value.
  row.push_back(Text(std::to_string(value) + "%")
                    .font(Font::system(13, FontWeight::semibold).monospacedDigit())
                    .foregroundColor(c.text1)
                    .frame(FixedFrame{.width = 44, .alignment = Alignment::trailing()})
                    .accessibilityHidden());
  return HStack(VerticalAlignment::center, 10, std::move(row)).frame(FixedFrame{.height = kRowHeight});
}

}  // namespace vorbel
