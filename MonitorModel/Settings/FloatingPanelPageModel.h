#pragma once
// What the floating-panel settings page draws: the layouts offered, the cells of the active
// layout with their notes and moves, the cells that can still be added by group, and the
// delete, reset and undo offers. A pure function of its inputs.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ZidedezUzar/Layouts/FloatingPanelLayouts.h"

namespace vorbel {

struct ChipProfile;
struct MetricsSnapshot;

// The group a cell is offered under; none for the cells listed under "Other".
std::optional<MenuBarItemGroup> listGroup(const FloatingPanelItem& item);
// Whether the cell can show something here; no chip or no snapshot says nothing against it.
bool isAvailable(const FloatingPanelItem& item, const ChipProfile* chip, const MetricsSnapshot* snapshot);

struct FloatingPanelPageModel {
  struct LayoutChoice {
    std::string id;
    std::string name;
    bool isActive = false;
    bool isEdited = false;
    std::string title() const { return isEdited ? name + " \u00B7 Edited" : name; }
    bool operator==(const LayoutChoice&) const = default;
  };
  struct ShownRow {
    FloatingPanelItem item;
    std::string name;
    std::optional<std::string> note;
    bool canMoveUp = false;
    bool canMoveDown = false;
    bool operator==(const ShownRow&) const = default;
  };
  struct MoreRow {
    FloatingPanelItem item;
    std::string name;
    std::optional<std::string> blocked;
    bool operator==(const MoreRow&) const = default;
  };
  struct MoreGroup {
    std::optional<MenuBarItemGroup> group;  // none for "Other"
    std::string title;
    std::vector<MoreRow> rows;  // never empty
    bool operator==(const MoreGroup&) const = default;
  };
  struct Undo {
    std::string words;  // "Deleted My panel", "Reset General"
    bool isReset = false;
    bool operator==(const Undo&) const = default;
  };

  static constexpr std::string_view notOnThisMac = "Not on this computer";
  static constexpr std::size_t comfortableCount = 8;
  static constexpr std::string_view nudgeWords = "Harder to read at a glance.";
  static constexpr std::string_view otherTitle = "Other";

  std::vector<LayoutChoice> layouts;
  FloatingPanelLayout active;
  std::vector<ShownRow> shown;
  std::vector<MoreRow> more;
  std::vector<MoreGroup> moreGroups;
  bool canDelete = false;
  bool showsReset = false;
  bool canReset = false;
  std::optional<std::string> nudge;
  std::optional<Undo> undo;

  FloatingPanelPageModel(const FloatingPanelLayouts& layouts, const ChipProfile* chip,
                         const MetricsSnapshot* snapshot, bool watchesOllama);

  // The cells the settings search lists: those the layout holds and those the chip allows.
  static std::vector<FloatingPanelItem> listedItems(const FloatingPanelLayout& layout, const ChipProfile* chip);

  bool operator==(const FloatingPanelPageModel&) const = default;
};

}  // namespace vorbel
