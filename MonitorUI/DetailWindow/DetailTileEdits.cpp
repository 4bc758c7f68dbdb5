/*
 * Works out which edits a tile can take and carries them out on the selection's layout. The
 * context menu and the accessibility list both start from DetailTileChoices::of, so they offer the
 * same moves and width. A menu item ends in applyDetailTileEdit, which wraps the edit in a change
 * function for editDetailLayout, where it is decided whether the change runs inside the spring.
 */
#include "MonitorUI/DetailWindow/DetailTileEdits.h"

#include "Platform/ViewKit/Animation/Transaction.h"

#include <array>

namespace vorbel {

namespace {

// Turns a target width into the edit that sets it; whatever is not full becomes half.
DetailTileEdit widthEdit(DetailTileWidth width) {
  return width == DetailTileWidth::full ? DetailTileEdit::fullWidth : DetailTileEdit::halfWidth;
}

}  // namespace

Animation detailSpring() { return Animation::spring(0.5, 0.85, 0); }

DetailTileChoices DetailTileChoices::of(const DetailLayout& layout, DetailTileID id) {
  DetailTileChoices choices{layout.canMoveUp(id), layout.canMoveDown(id), std::nullopt};
  const std::optional<DetailLayoutEntry> entry = layout.entry(id);
  const DetailTileWidth current = entry ? entry->width : DetailTileWidth::full;
  // The first differing width wins: where full and half are allowed, a full tile is offered half
  // and a half tile full.
  for (DetailTileWidth width : allowedWidths(id)) {
    if (width != current) {
      choices.otherWidth = width;
      break;
    }
  }
  return choices;
}

const std::string& title(DetailTileEdit edit) {
  static const std::array<std::string, 5> titles{"Move Up", "Move Down", "Full Width", "Half Width", "Hide"};
  // Indexed by the enum's value, so the titles must keep the order in which DetailTileEdit
  // declares its cases, and a new case needs a title here.
  return titles[static_cast<std::size_t>(edit)];
}

void editDetailLayout(DetailSelection& selection, bool animated, const std::function<void(DetailLayout&)>& change) {
  if (animated)
    withAnimation(detailSpring(), [&] { selection.changeLayout(change); });
  else
    selection.changeLayout(change);
}

void applyDetailTileEdit(DetailSelection& selection, DetailTileID id, DetailTileEdit edit, bool animated) {
  editDetailLayout(selection, animated, [id, edit](DetailLayout& layout) {
    switch (edit) {
      case DetailTileEdit::moveUp: layout.moveUp(id); break;
      case DetailTileEdit::moveDown: layout.moveDown(id); break;
      case DetailTileEdit::fullWidth: layout.setWidth(DetailTileWidth::full, id); break;
      case DetailTileEdit::halfWidth: layout.setWidth(DetailTileWidth::half, id); break;
      case DetailTileEdit::hide: layout.hide(id); break;
    }
  });
}

std::vector<MenuItem> detailTileMenu(const std::shared_ptr<DetailSelection>& selection, DetailTileID id) {
  const DetailTileChoices choices = DetailTileChoices::of(selection->layout(), id);
  const auto item = [&](DetailTileEdit edit, bool enabled) {
    // The action shares ownership of the selection, so it can outlive this call. It edits the
    // layout as it stands when the item is chosen, while the enabled flags date from when the menu
    // was built.
    MenuItem m{title(edit), [selection, id, edit] { applyDetailTileEdit(*selection, id, edit, true); }};
    m.enabled = enabled;
    return m;
  };
  std::vector<MenuItem> items{item(DetailTileEdit::moveUp, choices.canMoveUp),
                              item(DetailTileEdit::moveDown, choices.canMoveDown)};
  if (choices.otherWidth) items.push_back(item(widthEdit(*choices.otherWidth), true));
  items.push_back(MenuItem::divider());
  items.push_back(item(DetailTileEdit::hide, true));
  return items;
}

std::vector<DetailTileEdit> detailTileAccessibilityEdits(const DetailLayout& layout, DetailTileID id) {
  const DetailTileChoices choices = DetailTileChoices::of(layout, id);
  std::vector<DetailTileEdit> edits;
  if (choices.canMoveUp) edits.push_back(DetailTileEdit::moveUp);
  if (choices.canMoveDown) edits.push_back(DetailTileEdit::moveDown);
  if (choices.otherWidth) edits.push_back(widthEdit(*choices.otherWidth));
  edits.push_back(DetailTileEdit::hide);
  return edits;
}

}  // namespace vorbel
