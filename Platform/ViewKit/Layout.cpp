/*
 * Lets a custom layout take part in the view tree as a node. The node wraps its child nodes in
 * LayoutSubview handles, through which the layout measures and places them. While a plan is made,
 * the handles share a pointer to the plan's list of children, so each placement is written
 * straight into it; when only a size is asked for, that pointer is null.
 */
#include "Platform/ViewKit/Layout.h"

#include "Platform/ViewKit/Internal/ViewNode.h"

#include <algorithm>

namespace vorbel {

Size LayoutSubview::sizeThatFits(ProposedSize proposal) const { return node_->measure(proposal); }

void LayoutSubview::place(Point point, UnitPoint anchor, ProposedSize proposal) const {
  // Without a list to record in, as during measuring, placing does nothing.
  if (!placements_) return;
  Size s = node_->measure(proposal);
  // The anchor is a fraction of the measured size: a 40 by 20 subview placed at (100, 50) by
  // anchor (0.5, 0.5) has its origin at (80, 40).
  placements_->push_back({node_, proposal, {{point.x - anchor.x * s.width, point.y - anchor.y * s.height}, s}});
}

double LayoutSubview::priority() const { return node_->priority(); }
std::optional<double> LayoutSubview::firstBaseline(ProposedSize p) const { return node_->baseline(p, false); }
std::optional<double> LayoutSubview::lastBaseline(ProposedSize p) const { return node_->baseline(p, true); }

namespace {

class CustomLayoutNode final : public ViewNode {
 public:
  bool drawsItself() const override { return false; }
  CustomLayoutNode(std::shared_ptr<const detail::LayoutBase> layout, ViewList children)
      : layout_(std::move(layout)), children_(std::move(children)) {}
  bool equals(const ViewNode& o) const override {
    // The cast is unchecked, so the caller must pass a node of this class. The layouts' types are
    // compared first, before equals is given the other layout.
    const auto& c = static_cast<const CustomLayoutNode&>(o);
    return layout_->type() == c.layout_->type() && layout_->equals(*c.layout_) && children_ == c.children_;
  }
  // Leaves the children out, so nodes holding different children can still count as alike.
  bool laysOutAlike(const ViewNode& o) const override {
    const auto& c = static_cast<const CustomLayoutNode&>(o);
    return layout_->type() == c.layout_->type() && layout_->equals(*c.layout_);
  }
  std::span<const View> heldChildViews() const override { return children_; }

  LayoutSubviews subviews(Node& node, std::vector<Placement>* record) const {
    LayoutSubviews out;
    for (Node* c : vorbel::subviews(node)) out.emplace_back(c, record);
    return out;
  }
  Size sizeThatFits(Node& node, ProposedSize p) const override { return layout_->sizeThatFits(p, subviews(node, nullptr)); }
  // Placement in bounds at the origin. A subview the layout does not place sits at the
  // centre with the container's proposal, as on the platform.
  LayoutPlan plan(Node& node, ProposedSize p) const override {
    LayoutPlan plan;
    plan.size = node.measure(p);
    layout_->placeSubviews({{0, 0}, plan.size}, p, subviews(node, &plan.children));
    for (Node* child : vorbel::subviews(node)) {
      // Found by node, not by position, since the layout may place its subviews in any order.
      bool placed = std::any_of(plan.children.begin(), plan.children.end(),
                                [&](const Placement& c) { return c.node == child; });
      if (placed) continue;
      Size s = child->measure(p);
      plan.children.push_back({child, p, {{(plan.size.width - s.width) / 2, (plan.size.height - s.height) / 2}, s}});
    }
    return plan;
  }

 private:
  std::shared_ptr<const detail::LayoutBase> layout_;
  ViewList children_;
};

}  // namespace

View detail::makeCustomLayout(std::shared_ptr<const LayoutBase> layout, ViewList children) {
  return View(std::make_shared<CustomLayoutNode>(std::move(layout), std::move(children)));
}

}  // namespace vorbel
