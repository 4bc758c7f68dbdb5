/*
 * Carries a tile drag through the record in the shared selection: starting a drag writes it, and
 * entering or leaving a card sets or clears its target. performDrop takes the record away and asks
 * for the text, whose arrival runs applyDrop, the only step here that changes the layout.
 */
#include "MonitorUI/DetailWindow/DetailTileDropDelegate.h"

#include "MonitorUI/DetailWindow/DetailTileEdits.h"

namespace vorbel {

DragSource detailTileDrag(const std::shared_ptr<DetailSelection>& selection, DetailTileID tile) {
  return DragSource{[tile] { return std::vector<DragItem>{{kPlainTextType, std::string(rawValue(tile))}}; },
                    [selection, tile] { selection->setDrag(DetailLayoutDrag{tile, std::nullopt}); }, {}};
}

bool DetailTileDropDelegate::validateDrop(const DropInfo& info) {
  // Plain text dragged from elsewhere would pass the type check alone; the drag record rules it
  // out.
  return selection_->isEditingLayout() && selection_->drag() && info.hasItemsConforming({kPlainTextType});
}

void DetailTileDropDelegate::dropEntered(const DropInfo&) {
  if (std::optional<DetailLayoutDrag> drag = selection_->drag()) selection_->setDrag(DetailLayoutDrag{drag->dragged, target_});
}

std::optional<DropOperation> DetailTileDropDelegate::dropUpdated(const DropInfo&) { return DropOperation::move; }

void DetailTileDropDelegate::dropExited(const DropInfo&) {
  const std::optional<DetailLayoutDrag> drag = selection_->drag();
  // If another card has already become the target, a late exit from this one must not wipe it.
  if (drag && drag->target == target_) selection_->setDrag(DetailLayoutDrag{drag->dragged, std::nullopt});
}

bool DetailTileDropDelegate::performDrop(const DropInfo& info) {
  const std::optional<DetailLayoutDrag> drag = selection_->drag();
  // Cleared before the checks, so a refused drop ends the drag too; the copy above keeps the
  // dragged tile.
  selection_->setDrag(std::nullopt);
  if (!drag || !info.hasItemsConforming({kPlainTextType})) return false;
  // The callback captures the selection and both tiles, not this delegate, so it may run after the
  // delegate is gone.
  info.loadText(kPlainTextType, [selection = selection_, dragged = drag->dragged, target = target_](
                                    std::optional<std::string> text) { applyDrop(*selection, dragged, target, text); });
  return true;
}

void DetailTileDropDelegate::applyDrop(DetailSelection& selection, DetailTileID dragged, DetailTileID target,
                                       const std::optional<std::string>& text) {
  if (!text) return;
  const std::optional<DetailTileID> named = fromRawValue<DetailTileID>(*text);
  if (named != dragged) return;
  editDetailLayout(selection, true, [dragged, target](DetailLayout& layout) { layout.move(dragged, target); });
}

}  // namespace vorbel
