#pragma once
// Draws a layer tree as it is on screen (its presentation at a layer time) with QPainter:
// into a hosted window's painter or offscreen into an image at a scale. A picture taken
// mid-animation shows the values of that moment.
#include "Platform/ViewKit/Geometry.h"
#include "Platform/ViewKit/Layers/Layer.h"

#include <QImage>

class QPainter;

namespace vorbel {

// Draws `layer` (placed by its position in the painter's current coordinates, which stand for
// its superlayer's space, in points) and its sublayers at `time`.
void drawLayerTree(QPainter& painter, const Layer& layer, double time);
// The same at the layer's current time.
void drawLayerTree(QPainter& painter, const Layer& layer);

// A transparent picture of `size` points at `scale` pixels per point with `layer` drawn in it
// (its superlayer's space at the picture's top left); null for an empty size.
QImage renderLayerTree(const Layer& layer, Size size, double scale, double time);
QImage renderLayerTree(const Layer& layer, Size size, double scale);

}  // namespace vorbel
