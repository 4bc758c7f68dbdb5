#include "Platform/ViewKit/Grid.h"

#include "Platform/ViewKit/Internal/ViewNode.h"

#include <algorithm>
#include <numeric>

namespace vorbel {
namespace {

constexpr double kDefaultSpacing = 8;

class GridNode final : public ViewNode {
 public:
  GridNode(Alignment alignment, std::optional<double> h, std::optional<double> v, std::vector<GridItem> rows)
      : alignment_(alignment), hSpacing_(h), vSpacing_(v), rows_(std::move(rows)) {}
  bool equals(const ViewNode& o) const override {
    const auto& g = static_cast<const GridNode&>(o);
    if (!(alignment_ == g.alignment_ && hSpacing_ == g.hSpacing_ && vSpacing_ == g.vSpacing_ &&
          rows_.size() == g.rows_.size()))
      return false;
    for (size_t i = 0; i < rows_.size(); ++i) {
      if (rows_[i].index() != g.rows_[i].index()) return false;
      if (auto* r = std::get_if<GridRow>(&rows_[i])) {
        const auto& s = std::get<GridRow>(g.rows_[i]);
        if (r->alignment != s.alignment || r->cells != s.cells) return false;
      } else if (!(std::get<View>(rows_[i]) == std::get<View>(g.rows_[i]))) {
        return false;
      }
    }
    return true;
  }
  // Every cell becomes exactly one child (an empty cell a zero-sized one), so rows can be counted.
  ViewList childViews(Node&) const override {
    ViewList out;
    for (const auto& row : rows_) {
      if (auto* r = std::get_if<GridRow>(&row))
        for (const auto& cell : r->cells) out.push_back(ZStack({cell}));
      else
        out.push_back(ZStack({std::get<View>(row)}));
    }
    return out;
  }

  LayoutPlan plan(Node& node, ProposedSize p) const override {
    LayoutPlan plan;
    size_t columns = 0;
    for (const auto& row : rows_)
      if (auto* r = std::get_if<GridRow>(&row)) columns = std::max(columns, r->cells.size());
    double hs = hSpacing_.value_or(kDefaultSpacing), vs = vSpacing_.value_or(kDefaultSpacing);

    // Cells of each column, and the spanning rows.
    std::vector<std::vector<Node*>> byColumn(columns);
    size_t k = 0;
    for (const auto& row : rows_) {
      if (auto* r = std::get_if<GridRow>(&row)) {
        for (size_t c = 0; c < r->cells.size(); ++c) byColumn[c].push_back(node.children[k++].get());
      } else {
        ++k;
      }
    }
    auto columnWidth = [&](size_t c, std::optional<double> w) {
      double width = 0;
      for (Node* cell : byColumn[c]) width = std::max(width, cell->measure({w, std::nullopt}).width);
      return width;
    };
    std::vector<double> widths(columns);
    if (!p.width) {
      for (size_t c = 0; c < columns; ++c) widths[c] = columnWidth(c, std::nullopt);
    } else {
      // Columns share the width like a stack's children: the least flexible first.
      std::vector<double> flexibility(columns);
      for (size_t c = 0; c < columns; ++c) flexibility[c] = columnWidth(c, kInfinity) - columnWidth(c, 0.0);
      std::vector<size_t> order(columns);
      std::iota(order.begin(), order.end(), 0);
      std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return flexibility[a] < flexibility[b]; });
      double available = *p.width - hs * double(columns > 0 ? columns - 1 : 0);
      for (size_t j = 0; j < columns; ++j) {
        size_t c = order[j];
        widths[c] = columnWidth(c, std::max(0.0, available / double(columns - j)));
        available -= widths[c];
      }
    }
    double gridWidth = std::accumulate(widths.begin(), widths.end(), 0.0) + hs * double(columns > 0 ? columns - 1 : 0);

    double y = 0;
    k = 0;
    for (size_t ri = 0; ri < rows_.size(); ++ri) {
      const auto& row = rows_[ri];
      if (ri > 0) y += vs;
      if (auto* r = std::get_if<GridRow>(&row)) {
        double height = 0;
        std::vector<Size> sizes;
        for (size_t c = 0; c < r->cells.size(); ++c) {
          sizes.push_back(node.children[k + c]->measure({widths[c], std::nullopt}));
          height = std::max(height, sizes.back().height);
        }
        Alignment a{alignment_.horizontal, r->alignment.value_or(alignment_.vertical)};
        double x = 0;
        for (size_t c = 0; c < r->cells.size(); ++c) {
          Node& cell = *node.children[k + c];
          ProposedSize proposal{widths[c], std::nullopt};
          Point o = alignedOrigin(cell, a, proposal, sizes[c], {widths[c], height});
          plan.children.push_back({&cell, proposal, {{x + o.x, y + o.y}, sizes[c]}});
          x += widths[c] + hs;
        }
        k += r->cells.size();
        y += height;
      } else {
        Node& cell = *node.children[k++];
        ProposedSize proposal{p.width ? std::optional(gridWidth) : std::nullopt, std::nullopt};
        Size s = cell.measure(proposal);
        gridWidth = std::max(gridWidth, p.width ? gridWidth : s.width);
        Point o = alignedOrigin(cell, alignment_, proposal, s, {gridWidth, s.height});
        plan.children.push_back({&cell, proposal, {{o.x, y + o.y}, s}});
        y += s.height;
      }
    }
    plan.size = {gridWidth, y};
    return plan;
  }

 private:
  Alignment alignment_;
  std::optional<double> hSpacing_, vSpacing_;
  std::vector<GridItem> rows_;
};

}  // namespace

View Grid(Alignment alignment, std::optional<double> h, std::optional<double> v, std::vector<GridItem> rows) {
  return View(std::make_shared<GridNode>(alignment, h, v, std::move(rows)));
}

}  // namespace vorbel
