#include "Vorbel/StatusItem/TrayStripFit.h"

#include <algorithm>

#include "MonitorUI/MenuBar/MenuBarStripView.h"

namespace vorbel {

TrayStripFit TrayStripFit::make(std::size_t pieceCount, Size room, const std::function<double(std::size_t)>& widthOfFirst) {
  // In a square even a strip that fits would be a small patch in the middle of the icon.
  if (room.width <= room.height) return {1, true};
  for (std::size_t k = std::max<std::size_t>(pieceCount, 1); k >= 1; --k) {
    if (widthOfFirst(k) <= room.width) return {k, false};
  }
  return {1, true};
}

namespace {

bool isMissingNumber(const StripSlot& slot) { return slot.reading() && slot.reading()->text.isMissing(); }

}  // namespace

MenuBarStripModel TrayStripFit::applied(const MenuBarStripModel& strip) const {
  MenuBarStripModel shown = strip;
  if (!bare) {
    shown.slots.resize(MenuBarStripView::slotsOfFirstPieces(strip.slots, pieces));
    return shown;
  }
  // The first piece with something to show: a missing reading alone would be a lone dash.
  const std::size_t count = MenuBarStripView::pieceCount(strip.slots);
  for (std::size_t piece = 0; piece < count; ++piece) {
    const std::size_t begin = MenuBarStripView::slotsOfFirstPieces(strip.slots, piece);
    const std::size_t end = MenuBarStripView::slotsOfFirstPieces(strip.slots, piece + 1);
    if (end - begin == 1 && isMissingNumber(strip.slots[begin])) continue;
    shown.slots.assign(strip.slots.begin() + std::ptrdiff_t(begin), strip.slots.begin() + std::ptrdiff_t(end));
    return shown;
  }
  shown.slots.resize(MenuBarStripView::slotsOfFirstPieces(strip.slots, 1));
  return shown;
}

double bareScale(Size natural, Size room) {
  if (natural.width <= 0 || natural.height <= 0 || room.width <= 0 || room.height <= 0) return 1;
  return std::min(room.width / natural.width, room.height / natural.height);
}

}  // namespace vorbel
