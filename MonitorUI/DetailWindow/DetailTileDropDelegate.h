#pragma once
// Dropping a dragged tile on another tile's card while the layout is edited. The drag record
// in the selection moves from absent, to dragging without a target (a drag starts on an edit
// bar), to over a card (the drag enters it) and back; a drop clears it and, once the dropped
// text has loaded and names the dragged tile, moves that tile onto the target.
#include "MonitorUI/DetailWindow/DetailSelection.h"
#include "Platform/ViewKit/Interaction.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vorbel {

// The payload a tile drag carries: its raw value as plain text.
DragSource detailTileDrag(const std::shared_ptr<DetailSelection>& selection, DetailTileID tile);

class DetailTileDropDelegate final : public DropDelegate {
 public:
  DetailTileDropDelegate(std::shared_ptr<DetailSelection> selection, DetailTileID target)
      : selection_(std::move(selection)), target_(target) {}

  bool validateDrop(const DropInfo& info) override;
  void dropEntered(const DropInfo& info) override;
  std::optional<DropOperation> dropUpdated(const DropInfo& info) override;
  void dropExited(const DropInfo& info) override;
  bool performDrop(const DropInfo& info) override;
  bool sameAs(const DropDelegate& other) const override {
    const auto* d = dynamic_cast<const DetailTileDropDelegate*>(&other);
    return d && d->selection_ == selection_ && d->target_ == target_;
  }

  // What a drop does once its text has loaded: the move when the text names the dragged tile.
  static void applyDrop(DetailSelection& selection, DetailTileID dragged, DetailTileID target,
                        const std::optional<std::string>& text);

 private:
  std::shared_ptr<DetailSelection> selection_;
  DetailTileID target_;
};

}  // namespace vorbel
