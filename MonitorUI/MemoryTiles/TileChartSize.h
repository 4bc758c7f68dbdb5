#pragma once
// The chart-size measures the memory tiles take beyond the type scale: large-number sizes,
// plot heights and the well's padding.
#include "ZidedezUzar/Layouts/DetailChartSize.h"

namespace vorbel::TileChartSize {

// A large number's type size: scaled by the type scale, never below 13.
double number(const DetailChartSize& size, double x);
// A plot height scaled by the size itself, unclamped.
double plotHeight(const DetailChartSize& size, double x);
// The padding inside a chart well: 20 at the standard size and above, down to 12 at 50 % and below.
double wellPadding(const DetailChartSize& size);

}  // namespace vorbel::TileChartSize
