#pragma once
// How the strip fits the room a tray host gives its icon. Most hosts draw icons square, about
// 22 pixels: the whole strip would be shrunk there into a grey smear. A square room (or one
// narrower than tall) always takes step 3; a wider one goes in order:
//   1. the whole strip when it fits the room's width;
//   2. else the strip without its last pieces, the fewest dropped that make it fit;
//   3. else one piece alone, bare (no side padding, symbols, words or units), scaled to fill
//      the room: a number in its heat colour, or a group of bars. It is the first piece with
//      something to show (a missing reading would be a lone dash, missing bars empty tracks),
//      else the first.
// The tooltip keeps the full reading in every case. A strip none of whose readings this machine
// has is not drawn at all: the item shows the app's mark instead.
#include <cstddef>
#include <functional>

#include "MonitorUI/MenuBar/MenuBarStripModel.h"
#include "Platform/ViewKit/Geometry.h"

namespace vorbel {

struct TrayStripFit {
  std::size_t pieces = 0;  // the strip's first pieces that are drawn
  bool bare = false;       // one piece alone, scaled into the room
  bool operator==(const TrayStripFit&) const = default;

  // `widthOfFirst(k)` is the strip's width with only its first k pieces, for k from 1 to
  // `pieceCount`. A strip of no pieces (its empty-strip symbol) counts as one piece.
  static TrayStripFit make(std::size_t pieceCount, Size room, const std::function<double(std::size_t)>& widthOfFirst);

  // The strip this fit draws of `strip`.
  MenuBarStripModel applied(const MenuBarStripModel& strip) const;

  // Whether any of the strip's slots reads something on this machine.
  static bool showsAReading(const MenuBarStripModel& strip);
};

// The scale at which a bare piece of `natural` size fills `room` without leaving it.
double bareScale(Size natural, Size room);

}  // namespace vorbel
