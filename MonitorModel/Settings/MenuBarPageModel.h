#pragma once
// What the menu-bar settings page draws: the shown stats with their notes and moves, and the
// stats that can still be added, by group. A pure function of its inputs.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ZidedezUzar/Layouts/MenuBarLayout.h"

namespace vorbel {

struct ChipProfile;
struct MetricsSnapshot;

struct MenuBarPageModel {
  struct ShownRow {
    MenuBarItem item;
    MenuBarEntry::Form form;
    bool choosesForm = false;
    std::optional<std::string> onlyForm;  // the single form's words when there is no choice
    std::optional<std::string> note;      // the line under the name
    bool canMoveUp = false;
    bool canMoveDown = false;
    MenuBarLayout sample;  // this stat alone, for a live sample
    bool operator==(const ShownRow&) const = default;
  };
  struct MoreRow {
    MenuBarItem item;
    std::string forms;
    MenuBarLayout sample;
    std::optional<std::string> blocked;  // why it cannot show anything yet
    bool operator==(const MoreRow&) const = default;
  };
  struct MoreGroup {
    MenuBarItemGroup group;
    std::vector<MoreRow> rows;  // never empty
    bool operator==(const MoreGroup&) const = default;
  };

  static constexpr std::string_view notOnThisMac = "Not on this computer";
  static constexpr std::string_view needsWatchOllama = "Turn on Watch Ollama in AI models to use this";

  std::vector<ShownRow> shown;
  std::vector<MoreRow> more;
  std::vector<MoreGroup> moreGroups;

  MenuBarPageModel(const MenuBarLayout& layout, const ChipProfile* chip, const MetricsSnapshot* snapshot,
                   bool watchesOllama);

  // "Bars only", "Number only" or "Number or bar".
  static std::string_view formWords(MenuBarItem item);

  bool operator==(const MenuBarPageModel&) const = default;
};

}  // namespace vorbel
