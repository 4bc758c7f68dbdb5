#pragma once
// The detail window's grid of chart tiles as the user arranged it: order, width, hidden tiles,
// and its packing into rows.
#include <optional>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "ZidedezUzar/Layouts/DetailTileID.h"

namespace vorbel {

struct DetailLayoutEntry {
  DetailTileID id = DetailTileID::cpuLoad;
  DetailTileWidth width = DetailTileWidth::full;
  bool isHidden = false;

  bool operator==(const DetailLayoutEntry&) const = default;
};

// One row of the grid: a tile alone, or two half tiles side by side (left, right). A half tile
// without a neighbour to pair with gets a row of its own and keeps its half width.
struct DetailRow {
  DetailLayoutEntry left;
  std::optional<DetailLayoutEntry> right;

  static DetailRow full(DetailLayoutEntry entry) { return {entry, std::nullopt}; }
  static DetailRow pair(DetailLayoutEntry left, DetailLayoutEntry right) { return {left, right}; }
  bool isPair() const { return right.has_value(); }

  bool operator==(const DetailRow&) const = default;
};

struct DetailLayout {
  std::vector<DetailLayoutEntry> entries;

  // Every tile in the default order, full width and shown.
  static DetailLayout standard();
  // What the settings store holds under the key (null: nothing). Never fails: unusable
  // elements are skipped, and tiles the value lacks are appended full width and shown.
  static DetailLayout fromSaved(const nlohmann::json* saved);
  // The stored form: an array of {"id", "width", "hidden"} dictionaries in grid order.
  nlohmann::json saved() const;

  std::optional<DetailLayoutEntry> entry(DetailTileID id) const;
  std::vector<DetailLayoutEntry> visibleEntries() const;
  std::vector<DetailRow> rows() const;

  // Moves the entry at `from` to `to` (an index into the list after removal); out-of-range
  // indices change nothing.
  void move(int from, int to);
  // Drops `id` onto `target`: it takes the target's place.
  void move(DetailTileID id, DetailTileID onto);
  // Swaps the tile with the nearest shown tile above (below); hidden tiles stay in place.
  void moveUp(DetailTileID id);
  void moveDown(DetailTileID id);
  bool canMoveUp(DetailTileID id) const;
  bool canMoveDown(DetailTileID id) const;
  // False, and nothing changes, when the tile does not allow the width or has no entry.
  bool setWidth(DetailTileWidth width, DetailTileID id);
  void hide(DetailTileID id);
  void show(DetailTileID id);
  void reset() { *this = standard(); }

  bool operator==(const DetailLayout&) const = default;

 private:
  std::optional<std::size_t> indexOf(DetailTileID id) const;
  // The index of the nearest shown entry from `index` in direction `delta`, if any.
  std::optional<std::size_t> nearestShown(std::size_t index, int delta) const;
  void swapWithNearestShown(DetailTileID id, int delta);
};

}  // namespace vorbel
