#pragma once
// A two-dimensional grid: rows of cells in shared columns. A row that is a plain view rather
// than a GridRow spans every column.
#include "Platform/ViewKit/View.h"

#include <optional>
#include <variant>
#include <vector>

namespace vorbel {

struct GridRow {
  ViewList cells;
  std::optional<VerticalAlignment> alignment = std::nullopt;  // absent: the grid's
};

using GridItem = std::variant<GridRow, View>;

View Grid(Alignment alignment, std::optional<double> horizontalSpacing, std::optional<double> verticalSpacing,
          std::vector<GridItem> rows);
inline View Grid(std::vector<GridItem> rows) { return Grid(Alignment::center(), std::nullopt, std::nullopt, std::move(rows)); }

}  // namespace vorbel
