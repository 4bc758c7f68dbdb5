#pragma once
// A two-dimensional grid: rows of cells in shared columns. A row that is a plain view rather
// than a GridRow spans every column. Columns are as wide as their widest cell and rows as tall
// as their tallest; offered space is shared among columns and rows the way a stack shares it.
// Cells say how they take part through View::gridCellColumns, gridColumnAlignment and
// gridCellUnsizedAxes.
#include "Platform/ViewKit/View.h"

#include <optional>
#include <variant>
#include <vector>

namespace vorbel {

struct GridRow {
  ViewList cells;
  std::optional<VerticalAlignment> alignment = std::nullopt;  // absent: the grid's
};

// A row as a view, so rows can come from ForEach or a view's body.
View makeGridRow(GridRow row);

using GridItem = std::variant<GridRow, View>;

View Grid(Alignment alignment, std::optional<double> horizontalSpacing, std::optional<double> verticalSpacing,
          std::vector<GridItem> rows);
inline View Grid(std::vector<GridItem> rows) { return Grid(Alignment::center(), std::nullopt, std::nullopt, std::move(rows)); }

}  // namespace vorbel
