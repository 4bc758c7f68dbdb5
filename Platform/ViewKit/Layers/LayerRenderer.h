#pragma once
// Draws a layer tree as it is on screen (its presentation at a layer time) with QPainter:
// into a hosted window's painter or offscreen into an image at a scale. A picture taken
// mid-animation shows the values of that moment.
#include "Platform/ViewKit/Geometry.h"
#include "Platform/ViewKit/Layers/Layer.h"

#include <QImage>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

class QPainter;

namespace vorbel {

// Draws `layer` (placed by its position in the painter's current coordinates, which stand for
// its superlayer's space, in points) and its sublayers at `time`.
void drawLayerTree(QPainter& painter, const Layer& layer, double time);
// The same at the layer's current time.
void drawLayerTree(QPainter& painter, const Layer& layer);

// Where the layers that look different in `now` than in `before` draw, in the superlayer space
// of `layer`, both states of each layer included, with everything inside them; an empty
// rectangle when none differs. `before` and `now` hold the tree's states in the order of
// `Layer::treePresentationAt`, and the tree must not have changed shape between them. `within`
// is set, in the same order, to whether each layer's area was taken. None when it cannot be
// told, because the lists differ in length or a layer may draw beyond its bounds (a path,
// contents not fitted to them). `still`, when given, holds for each layer in the same order
// the number of layers in its tree (itself first) when none of them animates and each shows
// the same in `before` and `now`, else 0: such a tree is passed over unless a layer around it
// changed, so a frame of a large tree costs only the layers that move.
using LayerStatesAlike = std::function<bool(const LayerState& now, const LayerState& before)>;
std::optional<Rect> changedLayerArea(const Layer& layer, const std::vector<LayerState>& before,
                                     const std::vector<LayerState>& now, const LayerStatesAlike& alike,
                                     std::vector<bool>& within, const std::vector<std::size_t>* still = nullptr);

// A transparent picture of `size` points at `scale` pixels per point with `layer` drawn in it
// (its superlayer's space at the picture's top left); null for an empty size.
QImage renderLayerTree(const Layer& layer, Size size, double scale, double time);
QImage renderLayerTree(const Layer& layer, Size size, double scale);

// Lets go of what drawing keeps for the frames to come, the outlines of this thread and the
// blurred pictures (a window closed, whose layers nobody draws now); drawing makes them again.
void releaseDrawingStores();
// Adds a store of the views above the kit (their own pictures) that releaseDrawingStores empties
// with `release` from then on. Main thread only.
void addDrawingStore(std::function<void()> release);

}  // namespace vorbel
