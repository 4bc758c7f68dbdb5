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

// Whether the slot reads something on this machine: a missing number is a lone dash, a missing
// bar an empty track.
bool hasReading(const StripSlot& slot) {
  if (const StripReading* reading = slot.reading()) return !reading->text.isMissing();
  if (const StripBar* bar = slot.bar()) return !bar->isEmpty();
  for (const auto& group : slot.cores()->groups) {
    for (const StripBar& bar : group) {
      if (!bar.isEmpty()) return true;
    }
  }
  return false;
}

bool anyReading(std::vector<StripSlot>::const_iterator begin, std::vector<StripSlot>::const_iterator end) {
  return std::any_of(begin, end, hasReading);
}

}  // namespace

bool TrayStripFit::showsAReading(const MenuBarStripModel& strip) {
  return anyReading(strip.slots.begin(), strip.slots.end());
}

MenuBarStripModel TrayStripFit::applied(const MenuBarStripModel& strip) const {
  MenuBarStripModel shown = strip;
  if (!bare) {
    shown.slots.resize(MenuBarStripView::slotsOfFirstPieces(strip.slots, pieces));
    return shown;
  }
  // The first piece with something to show: a missing reading alone would be a lone dash.
  const std::size_t count = MenuBarStripView::pieceCount(strip.slots);
  for (std::size_t piece = 0; piece < count; ++piece) {
    const auto begin = strip.slots.begin() + std::ptrdiff_t(MenuBarStripView::slotsOfFirstPieces(strip.slots, piece));
    const auto end = strip.slots.begin() + std::ptrdiff_t(MenuBarStripView::slotsOfFirstPieces(strip.slots, piece + 1));
    if (!anyReading(begin, end)) continue;
    shown.slots.assign(begin, end);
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
