#pragma once
// Draws a layer tree as it is on screen (its presentation at a layer time) with QPainter:
// into a hosted window's painter or offscreen into an image at a scale. A picture taken
// mid-animation shows the values of that moment.
#include "Platform/ViewKit/DamageRegion.h"
#include "Platform/ViewKit/Geometry.h"
#include "Platform/ViewKit/Layers/Layer.h"

#include <QImage>
#include <QRect>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QPainter;

namespace vorbel {

// Draws `layer` (placed by its position in the painter's current coordinates, which stand for
// its superlayer's space, in points) and its sublayers at `time`.
void drawLayerTree(QPainter& painter, const Layer& layer, double time);
// The same at the layer's current time.
void drawLayerTree(QPainter& painter, const Layer& layer);

// A place inside a layer tree where a window's drawing pass keeps the pixels made so far (what
// lies beneath the tree and the layers drawn before `at`), or resumes from them: the layers drawn
// before `at` are skipped, and the pixels put back as the pass reaches it.
struct LayerTreeMark {
  const Layer* at = nullptr;
  const QPainter* painter = nullptr;  // keeping: the pass's own (a picture drawn aside keeps nothing)
  std::function<void()> keep;         // keeping: copies the pixels aside
  std::function<void()> restore;      // resuming: copies them back
  bool reached = false;               // `at` was reached, and kept or restored
  // The tree's layers in drawing order with their depths, where the caller keeps them: the layers
  // around `at` are read off it while it tells the tree, not looked for from the top.
  const std::vector<std::pair<const Layer*, int>>* layers = nullptr;
};
// Draws `layer` at `time` as drawLayerTree does, keeping or resuming at `mark`. Resuming, the
// layers drawn before `mark.at` must show what they showed when kept (see statesBefore); when
// `mark.at` is not reached, nothing was restored.
void drawLayerTree(QPainter& painter, const Layer& layer, double time, LayerTreeMark& mark);
// Where a pass keeps what lies beneath `moving`, a layer of the tree of `root` (or one gone): at its start, or
// at the start of the outermost layer around it whose inside may be drawn aside (blurred, or
// clipped through a picture of its outline). None when the tree does not draw in its own order
// (a z position sets sublayers apart) or `moving` is not in it.
const Layer* keepingPointFor(const Layer& root, const Layer* moving, double time);
// The same for the layer at `index` of `shape`, the tree's layers in drawing order with their
// depths: the layers around it are read off the list where it still tells the tree, not looked
// for from the top.
const Layer* keepingPointFor(const Layer& root, const std::vector<std::pair<const Layer*, int>>& shape,
                             std::size_t index, double time);
// Whether every layer's sublayers draw in their own order: no z position sets them apart.
bool drawsInTreeOrder(const Layer& root);
// The layers of the tree of `root` drawn before `at` and what they show at `time`, in tree order
// with their depths: two equal ones draw equal pixels beneath `at`. None when `at` is not in the
// tree or the tree does not draw in its own order.
struct LayersBefore {
  std::vector<std::pair<const Layer*, int>> shape;
  std::vector<LayerState> states;
  bool operator==(const LayersBefore&) const = default;
};
std::optional<LayersBefore> layersBefore(const Layer& root, const Layer* at, double time);

// Where the layers that look different in `now` than in `before` draw, in the superlayer space
// of `layer`, both states of each layer included, with everything inside them: an area for each
// changed layer, those that overlap or lie close taken together, so still layers between two
// that moved are not drawn again; none when none differs. `before` and `now` hold the tree's
// states in the order of `Layer::treePresentationAt`, and the tree must not have changed shape
// between them. `within` is set, in the same order, to whether each layer's area was taken.
// Absent when it cannot be told, because the lists differ in length or a layer may draw beyond
// its bounds (a path, contents not fitted to them). `still`, when given, tells in the same order
// the trees and layers that show the same in `before` and `now` (see StillLayers): such a tree is
// passed over unless a layer around it changed, so a frame of a large tree costs only the layers
// that move, and such a layer around moving ones is not compared again. A picture whose
// columns are told (ContentsColumns) that only moved sideways, or took the turn of the picture
// next to it, takes only the columns that differ, within the layers around it that mask to their
// bounds.
// Whether a layer showing `now` looks as it did showing `before`, the two known equal in every
// value but those of `mayDiffer`.
using LayerStatesAlike = std::function<bool(const LayerState& now, const LayerState& before, LayerValueSet mayDiffer)>;
// For each layer of a tree: the number of layers in its tree (itself first) when none of them
// animates and each shows the same in `before` and `now`, else 0; whether the layer itself does
// not animate and shows the same in both, whatever moves inside it; and the values it may show
// differently in the two (those its animations move, when it showed the same in the others).
struct StillLayers {
  std::vector<std::size_t> trees;
  std::vector<bool> layers;
  std::vector<LayerValueSet> mayDiffer;
};
// For each layer of a tree, by its place in drawing order: a picture it drew and the rows of the
// picture's pixels that paint anything, as found when the layer was last drawn again with it. A
// picture drawn again in place holds its new pixels before the frame that shows them: what the
// one on screen painted is no longer in it by then.
struct PaintedRowsShown {
  std::vector<std::pair<LayerImage, QRect>> pictures;
};
// `painted`: where the rows a picture painted were last found, kept from frame to frame; a
// layer that draws only its picture then takes only the rows where it paints, as it was and is.
std::optional<DamageRegion> changedLayerAreas(const Layer& layer, const std::vector<LayerState>& before,
                                              const std::vector<LayerState>& now, const LayerStatesAlike& alike,
                                              std::vector<bool>& within, const StillLayers* still = nullptr,
                                              PaintedRowsShown* painted = nullptr);

// How many layers this thread has drawn so far, how many of them filled a rounded outline, the
// device rows those outlines spanned as rasterised, and how many blurred layers' bodies were
// painted to be blurred: what a frame draws again, for tests and benchmarks.
struct LayerDrawCounts {
  std::uint64_t layers = 0;
  std::uint64_t rounded = 0;
  std::uint64_t roundedRows = 0;
  std::uint64_t blurredBodies = 0;
};
LayerDrawCounts layerDrawCounts();

// A transparent picture of `size` points at `scale` pixels per point with `layer` drawn in it
// (its superlayer's space at the picture's top left); null for an empty size.
QImage renderLayerTree(const Layer& layer, Size size, double scale, double time);
QImage renderLayerTree(const Layer& layer, Size size, double scale);

// Lets go of what drawing keeps for the frames to come, the outlines, blurred bodies and text
// blending tables of this thread and the blurred pictures (a window closed, whose layers nobody
// draws now); drawing makes them again.
void releaseDrawingStores();
// Adds a store of the views above the kit (their own pictures) that releaseDrawingStores empties
// with `release` from then on. Main thread only.
void addDrawingStore(std::function<void()> release);

}  // namespace vorbel
