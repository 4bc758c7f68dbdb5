#pragma once
// What a layer's contents show column by column, for a picture that looks the same moved
// sideways but in a few places: a chart whose line runs flat, or that holds no values yet, over
// most of its width. Such a picture sliding by a pixel, or taking the place of another drawn the
// same way, changes only the columns where its look changes along x, and only those are drawn
// again.
#include "Platform/ViewKit/Layers/LayerState.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace vorbel {

struct ContentsColumns {
  // Stretches of the layer's own space (points along x): every pixel column of the contents lying
  // wholly inside one shows the same pixels as every other in it, and as every column in any
  // stretch of the same key, in this picture or another of the same layer tree. Between the
  // stretches nothing is known.
  struct Stretch {
    double from = 0;
    double to = 0;
    std::uint64_t key = 0;
    bool operator==(const Stretch&) const = default;
  };
  std::vector<Stretch> stretches;  // from left to right, apart

  bool operator==(const ContentsColumns&) const = default;
};

// `image` as a layer's contents that tell what they show column by column: the same pixels,
// shared. `shown`, the contents a layer shows now, is kept when it tells as much of the same image.
LayerImage withColumns(LayerImage image, std::shared_ptr<const ContentsColumns> columns,
                       const LayerImage& shown = nullptr);
// What a layer's contents tell of their columns; null when nothing.
const ContentsColumns* toldColumns(const LayerImage& contents);

// Where a picture placed along x as `x * scale + offset` (in the space it is drawn in).
struct ColumnPlacement {
  double scale = 1;
  double offset = 0;
};

// The spans of [from, to], in the space the pictures are drawn in, where a picture that showed
// `before` placed by `was` may look different from one showing `now` placed by `is`: everything
// but where both show stretches of one key. `pixel` is the width of one contents pixel there:
// a picture drawn from the nearest whole device pixel, or resampled between two, may show a
// stretch's edge column that far from where the stretch places it.
// Set into `differing`, from left to right (a frame's repaint keeps one list for them all).
void differingColumns(const ContentsColumns& before, ColumnPlacement was, const ContentsColumns& now,
                      ColumnPlacement is, double from, double to, double pixel,
                      std::vector<std::pair<double, double>>& differing);

}  // namespace vorbel
