#pragma once
// Inside the view kit: a text's own settings merged with the environment's.
#include "Platform/ViewKit/Internal/TextEngine.h"
#include "Platform/ViewKit/Text.h"

#include <QBrush>

#include <vector>

namespace vorbel {

struct ResolvedText {
  TextStyle style;
  TextOptions options;
};
ResolvedText resolveText(const TextAttributes& a, const EnvironmentValues& env);
// How the environment has texts wrap, cut and shrink.
TextOptions textOptions(const EnvironmentValues& env);

// Every piece of a text in its resolved style, and the paragraph's options.
struct ResolvedPieces {
  std::vector<TextSpan> spans;
  TextOptions options;
};
ResolvedPieces resolvePieces(const std::vector<TextAttributes>& pieces, const EnvironmentValues& env);
// The ink of each piece: its own style, else the environment's foreground.
std::vector<QBrush> pieceBrushes(const std::vector<TextAttributes>& pieces, const Rect& bounds,
                                 const EnvironmentValues& env);

}  // namespace vorbel
