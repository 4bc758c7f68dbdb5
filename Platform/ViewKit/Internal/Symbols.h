#pragma once
// Inside the view kit: measuring and drawing symbols (Material glyphs or custom SVG files).
#include "Platform/ViewKit/Environment.h"
#include "Platform/ViewKit/Image.h"

class QPainter;
class QColor;

namespace vorbel {

struct SymbolMetrics {
  Size size;            // zero for an unknown symbol
  double baseline = 0;  // from the top
  bool found = false;
};

// The symbol's own size for the environment's font and image scale.
SymbolMetrics symbolMetrics(const ImageSource& source, const EnvironmentValues& env);
// Draws the symbol stretched into `box` in one colour.
void drawSymbol(QPainter& painter, const ImageSource& source, const Rect& box, const QColor& color);

}  // namespace vorbel
