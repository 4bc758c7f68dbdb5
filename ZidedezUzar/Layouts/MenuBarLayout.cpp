/*
 * Builds, edits, saves and loads the ordered list of strip entries. An edit changes a copy of the
 * entries and hands it to the constructor, which restores the one-entry-per-item rule, so lookups
 * can rely on it. An edit that cannot apply returns the layout as it was. Moves go through
 * moveEntry and the checks for possible moves through offsetStaysInside, on either the full list
 * or its shown part. Loading falls back to the default layout when the saved text is unusable.
 */
#include "ZidedezUzar/Layouts/MenuBarLayout.h"

#include <algorithm>
#include <set>

#include "Platform/Base/Json.h"

namespace vorbel {

namespace {

using Entries = std::vector<MenuBarEntry>;

// A normalised layout holds every item, so none comes back mainly for filtered lists such as
// shown(), when the item is hidden.
std::optional<std::size_t> indexOf(const Entries& entries, MenuBarItem item) {
  const auto found = std::find_if(entries.begin(), entries.end(),
                                  [item](const MenuBarEntry& e) { return e.item == item; });
  if (found == entries.end()) return std::nullopt;
  return static_cast<std::size_t>(found - entries.begin());
}

bool offsetStaysInside(const Entries& entries, MenuBarItem item, int offset) {
  const auto index = indexOf(entries, item);
  if (!index) return false;
  // Widened before adding, so an extreme offset cannot overflow. With 4 entries and index 2,
  // offset 1 gives 3 and is inside; offset 2 gives 4 and is not.
  const long long target = static_cast<long long>(*index) + offset;
  return target >= 0 && target < static_cast<long long>(entries.size());
}

// Moves the entry at `index` by `offset`, stopping at either end.
void moveEntry(Entries& entries, std::size_t index, long long offset) {
  // Copied out first, because the erase destroys the element. The index must be valid.
  const MenuBarEntry moved = entries[index];
  entries.erase(entries.begin() + static_cast<long>(index));
  // The size is read after the erase, so it is the last slot of the full list. With 4 entries,
  // index 1 and offset 5, the target 6 is cut to 3 and the entry lands at the end.
  const long long target =
      std::clamp(static_cast<long long>(index) + offset, 0LL, static_cast<long long>(entries.size()));
  entries.insert(entries.begin() + static_cast<long>(target), moved);
}

MenuBarLayout seeded(std::initializer_list<MenuBarEntry> seed) { return MenuBarLayout(seed); }

}  // namespace

MenuBarLayout::MenuBarLayout(const std::vector<MenuBarEntry>& entries) {
  std::set<MenuBarItem> seen;
  for (MenuBarEntry entry : entries) {
    // The set does two jobs: it drops later duplicates here and tells the loop below which items
    // are still missing.
    if (!seen.insert(entry.item).second) continue;
    if (!supports(entry.item, entry.form)) entry.form = defaultForm(entry.item);
    entries_.push_back(entry);
  }
  for (MenuBarItem item : allCases<MenuBarItem>()) {
    if (!seen.contains(item)) entries_.push_back({item, defaultForm(item), false});
  }
}

// Names four items and lets the constructor append the rest hidden. GPU load is listed although
// hidden, so that it stays fourth, right behind the shown items.
MenuBarLayout MenuBarLayout::defaultLayout() {
  using enum MenuBarForm;
  return seeded({{MenuBarItem::cpuTemp, number, true},
                 {MenuBarItem::cpuLoad, bar, true},
                 {MenuBarItem::memoryPressure, bar, true},
                 {MenuBarItem::gpuLoad, bar, false}});
}

// Unlike the default layout, the bars preset shows GPU load and puts it ahead of memory pressure.
MenuBarLayout MenuBarLayout::preset(MenuBarStyle style) {
  using enum MenuBarForm;
  if (style == MenuBarStyle::numbers) {
    return seeded({{MenuBarItem::cpuTemp, number, true},
                   {MenuBarItem::cpuLoad, number, true},
                   {MenuBarItem::memoryPressure, number, true},
                   {MenuBarItem::gpuLoad, number, false}});
  }
  return seeded({{MenuBarItem::cpuTemp, number, true},
                 {MenuBarItem::cpuLoad, bar, true},
                 {MenuBarItem::gpuLoad, bar, true},
                 {MenuBarItem::memoryPressure, bar, true}});
}

MenuBarLayout MenuBarLayout::migrated(std::optional<std::string_view> savedStyle) {
  if (!savedStyle) return defaultLayout();
  const auto style = fromRawValue<MenuBarStyle>(*savedStyle);
  return style ? preset(*style) : defaultLayout();
}

std::string MenuBarLayout::json() const {
  nlohmann::json array = nlohmann::json::array();
  for (const MenuBarEntry& entry : entries_) {
    array.push_back({{"form", rawValue(entry.form)},
                     {"isShown", entry.isShown},
                     {"item", rawValue(entry.item)}});
  }
  // If encoding fails, the empty array is saved instead; fromJson finds no entry in it and gives
  // the default layout.
  auto text = encodeJson(array);
  return text ? std::move(*text) : std::string("[]");
}

// Damage and unknown names are treated differently: one element of the wrong shape discards the
// whole text, while an unknown item or form costs only that entry. An item lost that way comes
// back hidden through the constructor.
MenuBarLayout MenuBarLayout::fromJson(std::string_view text) {
  const auto document = parseJson(text, {.maxBytes = 1 << 20});  // a setting of a few entries
  if (!document || !document->is_array()) return defaultLayout();
  Entries entries;
  for (const nlohmann::json& element : *document) {
    if (!element.is_object()) return defaultLayout();
    const auto item = element.find("item");
    const auto form = element.find("form");
    const auto isShown = element.find("isShown");
    if (item == element.end() || !item->is_string() || form == element.end() ||
        !form->is_string() || isShown == element.end() || !isShown->is_boolean()) {
      return defaultLayout();
    }
    const auto knownItem = fromRawValue<MenuBarItem>(item->get_ref<const std::string&>());
    const auto knownForm = fromRawValue<MenuBarForm>(form->get_ref<const std::string&>());
    // Names from a newer version are skipped; the rest still loads.
    if (knownItem && knownForm) entries.push_back({*knownItem, *knownForm, isShown->get<bool>()});
  }
  // Without this check the constructor would turn an empty list into a layout with every item
  // hidden.
  if (entries.empty()) return defaultLayout();
  return MenuBarLayout(entries);
}

std::vector<MenuBarEntry> MenuBarLayout::shown() const {
  Entries shown;
  std::copy_if(entries_.begin(), entries_.end(), std::back_inserter(shown),
               [](const MenuBarEntry& e) { return e.isShown; });
  return shown;
}

bool MenuBarLayout::canMove(MenuBarItem item, int offset) const {
  return offsetStaysInside(entries_, item, offset);
}

bool MenuBarLayout::canMoveAmongShown(MenuBarItem item, int offset) const {
  // A hidden item has no index in the shown list, so the answer for it is false.
  return offsetStaysInside(shown(), item, offset);
}

MenuBarLayout MenuBarLayout::setting(MenuBarItem item, bool shown) const {
  Entries entries = entries_;
  // Changes the flag in place, so the item keeps its position among all entries, hidden or shown.
  if (const auto index = indexOf(entries, item)) entries[*index].isShown = shown;
  return MenuBarLayout(entries);
}

MenuBarLayout MenuBarLayout::setting(MenuBarItem item, MenuBarForm form) const {
  if (!supports(item, form)) return *this;
  Entries entries = entries_;
  if (const auto index = indexOf(entries, item)) entries[*index].form = form;
  return MenuBarLayout(entries);
}

MenuBarLayout MenuBarLayout::moving(MenuBarItem item, int offset) const {
  const auto index = indexOf(entries_, item);
  if (!index) return *this;
  Entries entries = entries_;
  moveEntry(entries, *index, offset);
  return MenuBarLayout(entries);
}

MenuBarLayout MenuBarLayout::moving(MenuBarItem item, MenuBarItem target) const {
  const auto from = indexOf(entries_, item);
  const auto to = indexOf(entries_, target);
  if (item == target || !from || !to) return *this;
  // The difference of the two indexes is the offset. From 1 to 3 it is 2: removing the item shifts
  // the target to 2, and the item goes in at 3, after it. From 3 to 1 it is -2, and the item goes
  // in at 1, before the target.
  return moving(item, static_cast<int>(*to) - static_cast<int>(*from));
}

// With A shown, B hidden, C shown and D hidden, showing B removes it, finds C from the back and
// gives A, C, B, D.
MenuBarLayout MenuBarLayout::showingAtEnd(MenuBarItem item) const {
  const auto index = indexOf(entries_, item);
  if (!index || entries_[*index].isShown) return *this;
  Entries entries = entries_;
  MenuBarEntry entry = entries[*index];
  entries.erase(entries.begin() + static_cast<long>(*index));
  // Searched after the erase, since erasing would invalidate the iterator. When nothing is shown,
  // the search ends at rend(), whose base() is the front of the list.
  const auto lastShown = std::find_if(entries.rbegin(), entries.rend(),
                                      [](const MenuBarEntry& e) { return e.isShown; });
  entry.isShown = true;
  entries.insert(lastShown.base(), entry);  // just after the last shown, or first
  return MenuBarLayout(entries);
}

// Reorders the shown entries alone, then appends the hidden ones in their old order. With A shown,
// B hidden and C shown, moving A by 1 gives C, A, B; moving A by -1 changes nothing, so B stays
// between them.
MenuBarLayout MenuBarLayout::movingAmongShown(MenuBarItem item, int offset) const {
  Entries shownEntries = shown();
  const auto index = indexOf(shownEntries, item);
  if (!index) return *this;
  moveEntry(shownEntries, *index, offset);
  Entries candidate = shownEntries;
  std::copy_if(entries_.begin(), entries_.end(), std::back_inserter(candidate),
               [](const MenuBarEntry& e) { return !e.isShown; });
  MenuBarLayout moved(candidate);
  // A move that changes nothing keeps hidden entries where they were.
  return moved.shown() == shown() ? *this : moved;
}

}  // namespace vorbel
