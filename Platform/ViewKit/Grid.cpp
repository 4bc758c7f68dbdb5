/*
 * Lays rows of cells out in columns shared by the whole grid. The grid's plan first turns its
 * children into rows and cells, then fixes column widths, then row heights, which need those
 * widths, and last places each cell. Cells go into the plan directly, not through their row, so
 * once they are placed the row and the modifiers on it are given a frame spanning them. Cell
 * settings travel as wrapper nodes around a cell's view, which the grid looks for when it collects
 * the rows. That collection is rebuilt for each plan and each placement and holds plain pointers
 * into the node tree.
 */
#include "Platform/ViewKit/Grid.h"

#include "Platform/ViewKit/Internal/ViewNode.h"

#include <algorithm>
#include <numeric>

namespace vorbel {
namespace {

constexpr double kDefaultSpacing = 8;

// Outside a grid a row lays its cells out as a horizontal stack does.
class GridRowNode final : public ViewNode {
 public:
  bool drawsItself() const override { return false; }
  // `row_` must stay declared before `stack_`: members are initialised in declaration order, and
  // the stack is built from `row_` after the parameter has been moved into it.
  explicit GridRowNode(GridRow row)
      : row_(std::move(row)), stack_(HStack(row_.alignment.value_or(VerticalAlignment::center), std::nullopt, row_.cells)) {}
  // The cast is unchecked, so callers may only pass another GridRowNode; the same holds for the
  // other comparisons here.
  bool equals(const ViewNode& o) const override {
    const auto& r = static_cast<const GridRowNode&>(o);
    return row_.alignment == r.row_.alignment && row_.cells == r.row_.cells;
  }
  bool laysOutAlike(const ViewNode& o) const override { return row_.alignment == static_cast<const GridRowNode&>(o).row_.alignment; }
  std::span<const View> heldChildViews() const override { return row_.cells; }
  // GridNode reads this node's alignment through `collectRows`, so a change here matters to the
  // container and not just to the row.
  bool setsWhatContainersRead() const override { return true; }
  std::optional<Axis> childStackAxis(const Node&) const override { return Axis::horizontal; }
  LayoutPlan plan(Node& node, ProposedSize p) const override { return stack_.node()->plan(node, p); }
  std::optional<VerticalAlignment> alignment() const { return row_.alignment; }

 private:
  GridRow row_;
  View stack_;
};

// The row a grid's child stands for, itself or inside the modifiers around it.
Node* gridRowIn(Node& child) {
  // Walks down only while a node has exactly one child and its view is unary. Anything else ends
  // the search with null, and the grid then treats the child as a plain view spanning all columns.
  for (Node* n = &child; n;) {
    if (dynamic_cast<const GridRowNode*>(n->view.get())) return n;
    bool wraps = n->children.size() == 1 && n->view->isUnary();
    n = wraps ? n->children[0].get() : nullptr;
  }
  return nullptr;
}

// What a cell tells its grid; the outermost setting of each wins.
struct CellSettings {
  std::optional<int> columns;
  std::optional<HorizontalAlignment> columnAlignment;
  std::optional<AxisSet> unsized;
  bool operator==(const CellSettings&) const = default;
};

class GridCellNode final : public Modifier<GridCellNode> {
 public:
  bool drawsItself() const override { return false; }
  GridCellNode(View content, CellSettings settings) : Modifier(std::move(content)), settings_(settings) {}
  bool equals(const ViewNode& o) const override {
    const auto& c = static_cast<const GridCellNode&>(o);
    return settings_ == c.settings_ && contentEquals(c);
  }
  bool setsWhatContainersRead() const override { return true; }
  // Fills only what is still empty. `settingsOf` visits the outer nodes first, so with
  // `gridCellColumns(2)` inside `gridCellColumns(3)` the 3 is stored first and the 2 is ignored.
  void addTo(CellSettings& s) const {
    if (!s.columns) s.columns = settings_.columns;
    if (!s.columnAlignment) s.columnAlignment = settings_.columnAlignment;
    if (!s.unsized) s.unsized = settings_.unsized;
  }

 private:
  CellSettings settings_;
};

// Settings found on the cell's view or the single-child views it wraps.
CellSettings settingsOf(const Node& cell) {
  CellSettings s;
  for (const Node* n = &cell; n;) {
    if (auto* g = dynamic_cast<const GridCellNode*>(n->view.get())) g->addTo(s);
    // Unlike `gridRowIn`, this also descends through views that pass their list through, as long
    // as they hold a single child.
    bool wraps = n->children.size() == 1 &&
                 (n->view->isUnary() || n->view->passesListThrough());
    n = wraps ? n->children[0].get() : nullptr;
  }
  return s;
}

// One cell of a row: `column` is the first column it covers, counted from 0, and `span` is at
// least 1. The node is borrowed from the tree, not owned.
struct Cell {
  Node* node;
  size_t column;
  size_t span;
  CellSettings settings;
  // False only for an axis the cell has opted out of; the cell is still placed there, but does not
  // widen columns or heighten rows.
  bool sizes(Axis axis) const { return !settings.unsized || !contains(*settings.unsized, axis); }
};
struct Row {
  Node* node;
  bool spansAll;  // a plain view rather than a GridRow
  std::optional<VerticalAlignment> alignment;
  std::vector<Cell> cells;
  Node* rowNode = nullptr;  // the GridRow itself (r.node or inside the modifiers on it)
};

// Shares `available` among `count` tracks the way a stack does: the least flexible first, each
// offered an equal part of what is left. `sizeAt(i, offer)` is track i's size for an offer.
template <class SizeAt>
std::vector<double> share(size_t count, double available, SizeAt sizeAt) {
  // Flexibility is the size at an infinite offer less the size at zero. With 100 available, a
  // fixed track of 20 has flexibility 0 and goes first: it is offered 50, takes 20, and a growing
  // track is then offered 80. In the other order the growing track would take 50 and leave 30
  // unused.
  std::vector<double> flexibility(count), sizes(count);
  for (size_t i = 0; i < count; ++i) flexibility[i] = sizeAt(i, kInfinity) - sizeAt(i, 0.0);
  std::vector<size_t> order(count);
  std::iota(order.begin(), order.end(), 0);
  // The stable sort lets equally flexible tracks keep their order, so the result does not vary
  // between passes.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return flexibility[a] < flexibility[b]; });
  for (size_t j = 0; j < count; ++j) {
    size_t i = order[j];
    // Tracks may take more than they were offered, which can drive `available` below zero; the
    // clamp keeps later offers from being negative.
    sizes[i] = sizeAt(i, std::max(0.0, available / double(count - j)));
    available -= sizes[i];
  }
  return sizes;
}

class GridNode final : public ViewNode {
 public:
  bool drawsItself() const override { return false; }
  GridNode(Alignment alignment, std::optional<double> h, std::optional<double> v, ViewList rows)
      : alignment_(alignment), hSpacing_(h), vSpacing_(v), rows_(std::move(rows)) {}
  bool equals(const ViewNode& o) const override {
    const auto& g = static_cast<const GridNode&>(o);
    return alignment_ == g.alignment_ && hSpacing_ == g.hSpacing_ && vSpacing_ == g.vSpacing_ && rows_ == g.rows_;
  }
  // Compares alignment and spacing only; the rows are not looked at, so a true result does not
  // mean equal content.
  bool laysOutAlike(const ViewNode& o) const override {
    const auto& g = static_cast<const GridNode&>(o);
    return alignment_ == g.alignment_ && hSpacing_ == g.hSpacing_ && vSpacing_ == g.vSpacing_;
  }
  std::span<const View> heldChildViews() const override { return rows_; }

  // The grid places the cells itself; a row (and any modifier on it) covers its cells, across
  // the grid's width.
  void placeChildren(Node& node, ProposedSize proposal) const override {
    // Must come first: the union below reads the frames the cells have after being placed.
    ViewNode::placeChildren(node, proposal);
    for (const Row& r : collectRows(node)) {
      // A plain row was placed from the plan as a node of its own, and a row without cells has
      // nothing to cover.
      if (r.spansAll || r.cells.empty()) continue;
      Rect cells = r.cells.front().node->exactFrame;
      for (const Cell& c : r.cells) cells = cells.unionWith(c.node->exactFrame);
      Rect area{{node.exactFrame.minX(), cells.minY()}, {node.exactFrame.width(), cells.height()}};
      // Follows first children from the grid's child down to the GridRow. It ends because
      // `gridRowIn` reached `rowNode` by the same single-child path.
      std::vector<Node*> chain{r.node};  // the modifiers around the row, outermost first
      while (chain.back() != r.rowNode) chain.push_back(chain.back()->children[0].get());
      for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->cover(area, area.snappedToPixels((*it)->env->displayScale));
    }
  }

  // Widths are settled before heights because a cell's height is measured at the width it will
  // get. Spacing counts between tracks only, so n tracks have n - 1 gaps and an empty grid has
  // none.
  LayoutPlan plan(Node& node, ProposedSize p) const override {
    std::vector<Row> rows = collectRows(node);
    // Cells are stored left to right, so a row's last cell tells how far it reaches: cells
    // spanning 1, 2 and 1 make four columns.
    size_t columns = 0;
    for (const Row& r : rows)
      if (!r.cells.empty()) columns = std::max(columns, r.cells.back().column + r.cells.back().span);
    double hs = hSpacing_.value_or(kDefaultSpacing), vs = vSpacing_.value_or(kDefaultSpacing);

    std::vector<double> widths = columnWidths(rows, columns, p.width, hs);
    double columnsWidth = std::accumulate(widths.begin(), widths.end(), 0.0) + hs * double(columns ? columns - 1 : 0);
    double gridWidth = columnsWidth;
    // A wide plain row widens the grid but not its columns, so cells keep their widths and
    // `gridWidth` may exceed `columnsWidth`.
    for (const Row& r : rows)
      if (r.spansAll && !unsized(*r.node, Axis::horizontal))
        gridWidth = std::max(gridWidth, r.node->measure({p.width, std::nullopt}).width);
    auto spanWidth = [&](const Cell& c) {
      // A span also covers the gaps inside it: two columns of 40 and 60 with a spacing of 8 give
      // 108.
      double w = hs * double(c.span - 1);
      for (size_t k = c.column; k < c.column + c.span && k < columns; ++k) w += widths[k];
      return w;
    };
    // A row's height for an offer: its tallest cell that takes part in sizing rows.
    auto rowHeight = [&](size_t i, std::optional<double> offer) {
      const Row& r = rows[i];
      if (r.spansAll) return unsized(*r.node, Axis::vertical) ? 0.0 : r.node->measure({gridWidth, offer}).height;
      double h = 0;
      for (const Cell& c : r.cells)
        if (c.sizes(Axis::vertical)) h = std::max(h, c.node->measure({spanWidth(c), offer}).height);
      return h;
    };
    std::vector<double> heights(rows.size());
    // With a height offered, the rows share what is left after the gaps; without one, each row is
    // measured at its ideal height.
    if (p.height) {
      double available = *p.height - vs * double(rows.empty() ? 0 : rows.size() - 1);
      heights = share(rows.size(), available, [&](size_t i, double offer) { return rowHeight(i, offer); });
    } else {
      for (size_t i = 0; i < rows.size(); ++i) heights[i] = rowHeight(i, std::nullopt);
    }

    // The first cell in row order that sets an alignment decides for its column, and later ones
    // are ignored. Columns without a setting use the grid's own alignment.
    std::vector<HorizontalAlignment> columnAlignment(columns, alignment_.horizontal);
    std::vector<bool> columnAligned(columns, false);
    for (const Row& r : rows)
      for (const Cell& c : r.cells)
        if (c.settings.columnAlignment && !columnAligned[c.column]) {
          columnAlignment[c.column] = *c.settings.columnAlignment;
          columnAligned[c.column] = true;
        }

    LayoutPlan plan;
    double y = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
      if (i > 0) y += vs;
      const Row& r = rows[i];
      if (r.spansAll) {
        ProposedSize proposal{gridWidth, heights[i]};
        Size s = r.node->measure(proposal);
        Point o = alignedOrigin(*r.node, alignment_, proposal, s, {gridWidth, heights[i]});
        plan.children.push_back({r.node, proposal, {{o.x, y + o.y}, s}});
      } else {
        placeRow(r, y, heights[i], widths, hs, columnAlignment, spanWidth, plan);
      }
      y += heights[i];
    }
    // `y` now holds the row heights and the gaps between them, with no gap after the last row.
    plan.size = {gridWidth, y};
    return plan;
  }

 private:
  static bool unsized(const Node& n, Axis axis) {
    CellSettings s = settingsOf(n);
    return s.unsized && contains(*s.unsized, axis);
  }

  // Each subview of the grid gives one Row, even a GridRow without cells, which has height 0 but
  // still gets its spacing. Columns are numbered by adding up the spans before a cell.
  std::vector<Row> collectRows(Node& node) const {
    std::vector<Row> rows;
    for (Node* child : subviews(node)) {
      Node* rowNode = gridRowIn(*child);
      auto* row = rowNode ? static_cast<const GridRowNode*>(rowNode->view.get()) : nullptr;
      Row r{child, row == nullptr, row ? row->alignment() : std::nullopt, {}, rowNode};
      size_t column = 0;
      if (row) {
        for (Node* cell : subviews(*rowNode)) {
          CellSettings s = settingsOf(*cell);
          // A count of zero or less is taken as one, which keeps `span - 1` from wrapping around
          // in the unsigned arithmetic elsewhere.
          size_t span = size_t(std::max(1, s.columns.value_or(1)));
          r.cells.push_back({cell, column, span, s});
          column += span;
        }
      }
      rows.push_back(std::move(r));
    }
    return rows;
  }

  // Columns take their widest single-column cell; a spanning cell wider than its columns
  // widens them equally; an offered width is shared among columns as a stack shares it.
  static std::vector<double> columnWidths(const std::vector<Row>& rows, size_t columns, std::optional<double> offered,
                                          double hs) {
    // A column's width for one offer. Spanning cells are left out here, since their width cannot
    // be charged to a single column; they are handled once all columns have a width.
    auto widthAt = [&](size_t column, std::optional<double> offer) {
      double w = 0;
      for (const Row& r : rows)
        for (const Cell& c : r.cells)
          if (c.column == column && c.span == 1 && c.sizes(Axis::horizontal))
            w = std::max(w, c.node->measure({offer, std::nullopt}).width);
      return w;
    };
    std::vector<double> widths(columns);
    if (offered) {
      double available = *offered - hs * double(columns ? columns - 1 : 0);
      widths = share(columns, available, [&](size_t c, double offer) { return widthAt(c, offer); });
    } else {
      for (size_t c = 0; c < columns; ++c) widths[c] = widthAt(c, std::nullopt);
    }
    // Runs after the single-column pass and in row order, so a later span sees columns already
    // widened. With columns of 40 and 60 and a spacing of 8, a cell needing 128 has 108, and each
    // column grows by 10. This can take the total beyond the offered width.
    for (const Row& r : rows)
      for (const Cell& c : r.cells) {
        if (c.span == 1 || !c.sizes(Axis::horizontal)) continue;
        size_t end = std::min(columns, c.column + c.span);
        double have = hs * double(end - c.column - 1);
        for (size_t k = c.column; k < end; ++k) have += widths[k];
        double need = c.node->measure({offered, std::nullopt}).width;
        if (need > have)
          for (size_t k = c.column; k < end; ++k) widths[k] += (need - have) / double(end - c.column);
      }
    return widths;
  }

  template <class SpanWidth>
  void placeRow(const Row& r, double y, double height, const std::vector<double>& widths, double hs,
                const std::vector<HorizontalAlignment>& columnAlignment, SpanWidth spanWidth, LayoutPlan& plan) const {
    VerticalAlignment vertical = r.alignment.value_or(alignment_.vertical);
    bool baseline = vertical == VerticalAlignment::firstTextBaseline || vertical == VerticalAlignment::lastTextBaseline;
    // Left edges as running sums: widths 40 and 60 with a spacing of 8 give 0, 48 and 116. The
    // last entry lies past the final column and is not used for a cell.
    std::vector<double> columnX(widths.size() + 1, 0);
    for (size_t k = 0; k < widths.size(); ++k) columnX[k + 1] = columnX[k] + widths[k] + hs;
    // Index of this row's first cell in the plan, which lets `guides[k]` be matched to its child
    // afterwards.
    size_t first = plan.children.size();
    double line = 0;
    std::vector<double> guides;
    for (const Cell& c : r.cells) {
      ProposedSize proposal{spanWidth(c), height};
      Size s = c.node->measure(proposal);
      // A column's alignment applies to cells of that one column; a spanning cell falls back to
      // the grid's horizontal alignment.
      Alignment a{c.span == 1 ? columnAlignment[c.column] : alignment_.horizontal, vertical};
      Point o = alignedOrigin(*c.node, a, proposal, s, {*proposal.width, height});
      if (baseline) {
        guides.push_back(verticalGuide(*c.node, vertical, proposal, s));
        line = std::max(line, guides.back());
      }
      plan.children.push_back({c.node, proposal, {{columnX[c.column] + o.x, y + o.y}, s}});
    }
    // Replaces the vertical position set above. With guides at 10 and 14 the line is 14, so the
    // first cell moves down by 4 and the second stays at the row's top.
    if (baseline)  // cells share one baseline, the lowest one among them
      for (size_t k = 0; k < guides.size(); ++k) plan.children[first + k].frame.origin.y = y + line - guides[k];
  }

  Alignment alignment_;
  std::optional<double> hSpacing_, vSpacing_;
  ViewList rows_;
};

}  // namespace

View makeGridRow(GridRow row) { return View(std::make_shared<GridRowNode>(std::move(row))); }

// Wraps each GridRow in a node so that all rows are views; plain views go in unchanged, and the
// order is kept.
View Grid(Alignment alignment, std::optional<double> h, std::optional<double> v, std::vector<GridItem> rows) {
  ViewList views;
  for (auto& row : rows) {
    if (auto* r = std::get_if<GridRow>(&row))
      views.push_back(makeGridRow(std::move(*r)));
    else
      views.push_back(std::move(std::get<View>(row)));
  }
  return View(std::make_shared<GridNode>(alignment, h, v, std::move(views)));
}

// Each of these three sets one field and leaves the others empty, so they can be chained on a cell
// in any order. The count is stored as given and raised to at least 1 when the grid collects its
// rows.
View View::gridCellColumns(int count) const {
  return View(std::make_shared<GridCellNode>(*this, CellSettings{count, std::nullopt, std::nullopt}));
}
View View::gridColumnAlignment(HorizontalAlignment alignment) const {
  return View(std::make_shared<GridCellNode>(*this, CellSettings{std::nullopt, alignment, std::nullopt}));
}
View View::gridCellUnsizedAxes(AxisSet axes) const {
  return View(std::make_shared<GridCellNode>(*this, CellSettings{std::nullopt, std::nullopt, axes}));
}

}  // namespace vorbel
