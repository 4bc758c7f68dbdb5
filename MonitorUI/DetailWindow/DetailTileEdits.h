#pragma once
// What a user can do to one tile of the detail grid: move it up or down past the nearest shown
// tile, switch it to its other width, hide it, show it again, or drop another tile onto it. The
// choices come from the layout as it stands; the edits change the selection's layout in place.
// The edit bar, the width toggle, the tray, the context menu and a drop make their edits inside
// the detail spring; the screen reader's actions make the same edits at once.
#include "MonitorUI/DetailWindow/DetailSelection.h"
#include "Platform/ViewKit/Animation/Animation.h"
#include "Platform/ViewKit/Interaction.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorbel {

// The animation every visible layout change runs in.
Animation detailSpring();

// The moves and the width a tile can take in `layout`.
struct DetailTileChoices {
  bool canMoveUp = false;
  bool canMoveDown = false;
  // The first allowed width other than the tile's own (full when the layout lacks the tile);
  // absent when the tile allows only its own.
  std::optional<DetailTileWidth> otherWidth;

  static DetailTileChoices of(const DetailLayout& layout, DetailTileID id);
  bool operator==(const DetailTileChoices&) const = default;
};

enum class DetailTileEdit { moveUp, moveDown, fullWidth, halfWidth, hide };

// "Move Up", "Move Down", "Full Width", "Half Width", "Hide".
const std::string& title(DetailTileEdit edit);

// Changes the layout in place (which always notifies), inside the detail spring when animated.
void editDetailLayout(DetailSelection& selection, bool animated, const std::function<void(DetailLayout&)>& change);
void applyDetailTileEdit(DetailSelection& selection, DetailTileID id, DetailTileEdit edit, bool animated);

// The context menu's items: Move Up and Move Down (disabled when the tile cannot move), the
// other width when there is one, a divider, Hide. Each item makes its edit animated.
std::vector<MenuItem> detailTileMenu(const std::shared_ptr<DetailSelection>& selection, DetailTileID id);

// The screen reader's actions, in order: only the moves and width the tile can make, Hide
// always. They are offered whether or not the layout is being edited.
std::vector<DetailTileEdit> detailTileAccessibilityEdits(const DetailLayout& layout, DetailTileID id);

}  // namespace vorbel
