/*
 * Keeps the tiles as one ordered list of entries, and every operation works on that list. Reading
 * a saved value rebuilds it with each tile exactly once, which lets a lookup by id stop at the
 * first match. Hidden tiles keep their place in the list: they are left out when the visible
 * entries are packed into rows, and moves up or down step over them.
 */
#include "ZidedezUzar/Layouts/DetailLayout.h"

#include "Platform/Base/Json.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>

namespace vorbel {

// The switch names the tiles that cannot be halved, so a tile added to the enum can be halved
// unless it is listed here.
bool allowsWidth(DetailTileID tile, DetailTileWidth width) {
  if (width == DetailTileWidth::full) return true;
  switch (tile) {
    case DetailTileID::coreLoadAll:
    case DetailTileID::coreLoadEach:
    case DetailTileID::cpuSlowdowns:
    case DetailTileID::gpuSlowdowns:
    case DetailTileID::cpuTempRibbon:
    case DetailTileID::cpuTempVsYesterday:
      return false;
    default:
      return true;
  }
}

std::vector<DetailTileWidth> allowedWidths(DetailTileID tile) {
  std::vector<DetailTileWidth> widths;
  for (DetailTileWidth width : allCases<DetailTileWidth>()) {
    if (allowsWidth(tile, width)) widths.push_back(width);
  }
  return widths;
}

DetailLayout DetailLayout::standard() {
  DetailLayout layout;
  for (DetailTileID id : detailTileDefaultOrder()) layout.entries.push_back({id});
  return layout;
}

namespace {

// An unknown or missing id rejects the whole element, but a bad width or hidden flag only falls
// back to full width or shown.
std::optional<DetailLayoutEntry> savedEntry(const nlohmann::json& element) {
  if (!element.is_object()) return std::nullopt;
  const auto id = element.find("id");
  if (id == element.end() || !id->is_string()) return std::nullopt;
  const auto tile = fromRawValue<DetailTileID>(id->get_ref<const std::string&>());
  if (!tile) return std::nullopt;

  DetailLayoutEntry entry{*tile};
  const auto width = element.find("width");
  // A stored half width counts only for a tile that allows it, so an entry read here cannot hold a
  // forbidden width.
  if (width != element.end() && *width == "half" && allowsWidth(*tile, DetailTileWidth::half)) {
    entry.width = DetailTileWidth::half;
  }
  const auto hidden = element.find("hidden");
  if (hidden != element.end() && hidden->is_boolean()) entry.isHidden = hidden->get<bool>();
  return entry;
}

}  // namespace

DetailLayout DetailLayout::fromSaved(const nlohmann::json* saved) {
  if (saved == nullptr || !saved->is_array()) return standard();
  DetailLayout layout;
  std::set<DetailTileID> seen;
  for (const nlohmann::json& element : *saved) {
    const auto entry = savedEntry(element);
    // The first usable element for a tile wins. Rejected elements never enter `seen`, so their
    // tile can still come from a later element or from the loop below.
    if (entry && seen.insert(entry->id).second) layout.entries.push_back(*entry);
  }
  for (DetailTileID id : detailTileDefaultOrder()) {
    if (!seen.contains(id)) layout.entries.push_back({id});
  }
  return layout;
}

nlohmann::json DetailLayout::saved() const {
  nlohmann::json array = nlohmann::json::array();
  for (const DetailLayoutEntry& entry : entries) {
    // Each inner pair starts with a string, so the JSON library turns the three of them into one
    // object rather than nested arrays.
    array.push_back({{"id", rawValue(entry.id)},
                     {"width", rawValue(entry.width)},
                     {"hidden", entry.isHidden}});
  }
  return array;
}

std::optional<std::size_t> DetailLayout::indexOf(DetailTileID id) const {
  const auto found = std::find_if(entries.begin(), entries.end(),
                                  [id](const DetailLayoutEntry& e) { return e.id == id; });
  if (found == entries.end()) return std::nullopt;
  return static_cast<std::size_t>(found - entries.begin());
}

std::optional<DetailLayoutEntry> DetailLayout::entry(DetailTileID id) const {
  const auto index = indexOf(id);
  if (!index) return std::nullopt;
  return entries[*index];
}

std::vector<DetailLayoutEntry> DetailLayout::visibleEntries() const {
  std::vector<DetailLayoutEntry> visible;
  std::copy_if(entries.begin(), entries.end(), std::back_inserter(visible),
               [](const DetailLayoutEntry& e) { return !e.isHidden; });
  return visible;
}

// `waiting` holds a half tile until the next visible tile decides its row. Half A, half B, half C
// and full D give the rows A+B, C and D.
std::vector<DetailRow> DetailLayout::rows() const {
  std::vector<DetailRow> rows;
  std::optional<DetailLayoutEntry> waiting;
  for (const DetailLayoutEntry& entry : visibleEntries()) {
    if (entry.width == DetailTileWidth::half) {
      if (waiting) {
        rows.push_back(DetailRow::pair(*waiting, entry));
        waiting.reset();
      } else {
        waiting = entry;
      }
      continue;
    }
    // Flushing the waiting half tile first keeps the grid order; otherwise a later half tile could
    // pair with one from above this full row.
    if (waiting) rows.push_back(DetailRow::full(*std::exchange(waiting, std::nullopt)));
    rows.push_back(DetailRow::full(entry));
  }
  if (waiting) rows.push_back(DetailRow::full(*waiting));
  return rows;
}

void DetailLayout::move(int from, int to) {
  const int count = static_cast<int>(entries.size());
  if (from < 0 || to < 0 || from >= count || to >= count) return;
  const DetailLayoutEntry moved = entries[static_cast<std::size_t>(from)];
  // `moved` had to be copied out before this erases it. The list is then one shorter, so `to` is
  // at most its end and the insert stays in range. With A B C D, move(0, 2) gives B C A D.
  entries.erase(entries.begin() + from);
  entries.insert(entries.begin() + to, moved);
}

void DetailLayout::move(DetailTileID id, DetailTileID onto) {
  const auto from = indexOf(id);
  const auto to = indexOf(onto);
  if (!from || !to || *from == *to) return;
  move(static_cast<int>(*from), static_cast<int>(*to));
}

// The running index is signed so that stepping below 0 ends the loop. `delta` must not be 0, which
// would never get past a hidden entry; the callers pass -1 or +1.
std::optional<std::size_t> DetailLayout::nearestShown(std::size_t index, int delta) const {
  for (auto i = static_cast<long>(index) + delta; i >= 0 && i < static_cast<long>(entries.size());
       i += delta) {
    if (!entries[static_cast<std::size_t>(i)].isHidden) return static_cast<std::size_t>(i);
  }
  return std::nullopt;
}

void DetailLayout::swapWithNearestShown(DetailTileID id, int delta) {
  const auto index = indexOf(id);
  if (!index || entries[*index].isHidden) return;
  // Whole entries are swapped, so each tile takes its width along. With A, hidden B and C, moving
  // C up gives C, B, A.
  if (const auto other = nearestShown(*index, delta)) std::swap(entries[*index], entries[*other]);
}

void DetailLayout::moveUp(DetailTileID id) { swapWithNearestShown(id, -1); }
void DetailLayout::moveDown(DetailTileID id) { swapWithNearestShown(id, +1); }

// Tests the same conditions as swapWithNearestShown, so it is true exactly when moveUp would
// change the list.
bool DetailLayout::canMoveUp(DetailTileID id) const {
  const auto index = indexOf(id);
  return index && !entries[*index].isHidden && nearestShown(*index, -1).has_value();
}

bool DetailLayout::canMoveDown(DetailTileID id) const {
  const auto index = indexOf(id);
  return index && !entries[*index].isHidden && nearestShown(*index, +1).has_value();
}

bool DetailLayout::setWidth(DetailTileWidth width, DetailTileID id) {
  const auto index = indexOf(id);
  if (!index || !allowsWidth(id, width)) return false;
  entries[*index].width = width;
  return true;
}

// Only the flag changes; the entry keeps its position and width for when the tile is shown again.
void DetailLayout::hide(DetailTileID id) {
  if (const auto index = indexOf(id)) entries[*index].isHidden = true;
}

void DetailLayout::show(DetailTileID id) {
  if (const auto index = indexOf(id)) entries[*index].isHidden = false;
}

}  // namespace vorbel
