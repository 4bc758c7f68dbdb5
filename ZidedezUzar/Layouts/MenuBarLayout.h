#pragma once
// The user's arrangement of the menu-bar strip: every item exactly once, in the user's order,
// each in a form it supports, shown or hidden. Every edit returns a new, normalised layout.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ZidedezUzar/Layouts/MenuBarEntry.h"
#include "ZidedezUzar/Layouts/MenuBarStyle.h"

namespace vorbel {

class MenuBarLayout {
 public:
  // More shown items than this make the strip wide.
  static constexpr std::size_t wideShownCount = 8;

  // Normalises any list: the first entry of an item wins, unsupported forms become the item's
  // default form, and missing items are appended hidden in their default form.
  explicit MenuBarLayout(const std::vector<MenuBarEntry>& entries = {});

  // The layout of a new user.
  static MenuBarLayout defaultLayout();
  static MenuBarLayout preset(MenuBarStyle style);
  // From the older single-style setting: "bars", "numbers", anything else the default.
  static MenuBarLayout migrated(std::optional<std::string_view> savedStyle);

  // The saved text: a compact JSON array of {"form", "isShown", "item"} objects.
  std::string json() const;
  // Never fails: unreadable text, or text without a usable entry, gives the default layout.
  static MenuBarLayout fromJson(std::string_view text);

  const std::vector<MenuBarEntry>& entries() const { return entries_; }
  std::vector<MenuBarEntry> shown() const;
  bool isWide() const { return shown().size() > wideShownCount; }
  bool canMove(MenuBarItem item, int offset) const;
  bool canMoveAmongShown(MenuBarItem item, int offset) const;

  MenuBarLayout setting(MenuBarItem item, bool shown) const;
  // Unchanged when the item does not support the form.
  MenuBarLayout setting(MenuBarItem item, MenuBarForm form) const;
  // Offsets past either end stop at that end.
  MenuBarLayout moving(MenuBarItem item, int offset) const;
  // To the target's place: before it when moving up, after it when moving down.
  MenuBarLayout moving(MenuBarItem item, MenuBarItem target) const;
  // Shows a hidden item as the last shown one.
  MenuBarLayout showingAtEnd(MenuBarItem item) const;
  // A real move among the shown items puts all shown entries before the hidden ones.
  MenuBarLayout movingAmongShown(MenuBarItem item, int offset) const;

  bool operator==(const MenuBarLayout&) const = default;

 private:
  std::vector<MenuBarEntry> entries_;
};

}  // namespace vorbel
