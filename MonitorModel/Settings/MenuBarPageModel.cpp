/*
 * Builds the menu bar page's two lists: rows for the items in the menu bar, and grouped rows for
 * those that can be added. The first loop also records which items are shown, and the second
 * depends on that to leave them out, so their order matters. Without a chip profile every item
 * counts as available.
 */
#include "MonitorModel/Settings/MenuBarPageModel.h"

#include <set>

#include "ZidedezUzar/Snapshot/StatKind.h"
#include "ZidedezUzar/Snapshot/StatName.h"

namespace vorbel {

namespace {

MenuBarLayout alone(MenuBarItem item, MenuBarForm form) { return MenuBarLayout({{item, form, true}}); }

bool blockedByOllama(MenuBarItem item, bool watchesOllama) { return needsOllamaWatch(item) && !watchesOllama; }

}  // namespace

// An item with more than one supported form falls through to the last text.
std::string_view MenuBarPageModel::formWords(MenuBarItem item) {
  const auto forms = supportedForms(item);
  if (forms.size() == 1 && forms[0] == MenuBarForm::bar) return "Bars only";
  if (forms.size() == 1 && forms[0] == MenuBarForm::number) return "Number only";
  return "Number or bar";
}

MenuBarPageModel::MenuBarPageModel(const MenuBarLayout& layout, const ChipProfile* chip,
                                   const MetricsSnapshot* snapshot, bool watchesOllama) {
  const auto available = [&](MenuBarItem item) { return !chip || isAvailable(item, *chip, snapshot); };
  std::set<MenuBarItem> shownItems;
  for (const MenuBarEntry& entry : layout.shown()) {
    shownItems.insert(entry.item);
    ShownRow row{entry.item, entry.form, supportedForms(entry.item).size() > 1, std::nullopt, std::nullopt,
                 layout.canMoveAmongShown(entry.item, -1), layout.canMoveAmongShown(entry.item, 1),
                 alone(entry.item, entry.form)};
    if (!row.choosesForm) row.onlyForm = std::string(formWords(entry.item));
    // An item already shown stays listed when unavailable, with a note saying so. That note comes
    // before the Ollama one, because watching Ollama would not make the item available.
    if (!available(entry.item)) {
      row.note = std::string(notOnThisMac);
    } else if (blockedByOllama(entry.item, watchesOllama)) {
      row.note = std::string(needsWatchOllama);
    } else {
      row.note = name(entry.item).about();
    }
    shown.push_back(std::move(row));
  }
  for (MenuBarItemGroup group : menuBarItemGroups) {
    MoreGroup moreGroup{group, {}};
    for (MenuBarItem item : items(group)) {
      // Unavailable items are left out here, while those that only need Ollama watched stay and
      // carry the reason in blocked.
      if (shownItems.contains(item) || !available(item)) continue;
      // The first supported form is the one used for the single-item layout, so each item must
      // support at least one: front() on an empty list is undefined.
      MoreRow row{item, std::string(formWords(item)), alone(item, supportedForms(item).front()), std::nullopt};
      if (blockedByOllama(item, watchesOllama)) row.blocked = std::string(needsWatchOllama);
      moreGroup.rows.push_back(std::move(row));
    }
    if (moreGroup.rows.empty()) continue;
    // Copies the rows into the flat list before the group is moved away below.
    more.insert(more.end(), moreGroup.rows.begin(), moreGroup.rows.end());
    moreGroups.push_back(std::move(moreGroup));
  }
}

}  // namespace vorbel
