#pragma once
// The name edit of the floating panel page: which layout's name is being typed and the text so
// far. A commit hands out the rename once and ends the edit, so a commit that arrives after
// Escape (the field losing focus as it goes away) renames nothing.
#include <optional>
#include <string>

#include "ZidedezUzar/Layouts/FloatingPanelLayout.h"

namespace vorbel {

struct LayoutRenaming {
  struct Rename {
    std::string id;
    std::string name;
    bool operator==(const Rename&) const = default;
  };

  std::optional<std::string> renamingID;
  std::string draft;

  bool isEditing() const { return renamingID.has_value(); }
  // Starts with the layout's own name.
  void start(const FloatingPanelLayout& layout) {
    draft = layout.name;
    renamingID = layout.id;
  }
  // The rename to apply, ending the edit; none when nothing is being edited. The layouts
  // ignore a blank name.
  std::optional<Rename> commit() {
    if (!renamingID) return std::nullopt;
    Rename rename{*renamingID, draft};
    renamingID.reset();
    return rename;
  }
  // Escape: ends the edit without a rename; false when nothing was being edited.
  bool cancel() {
    if (!renamingID) return false;
    renamingID.reset();
    return true;
  }

  bool operator==(const LayoutRenaming&) const = default;
};

}  // namespace vorbel
