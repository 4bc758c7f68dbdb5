#pragma once
// Custom layouts: a value that answers the size it needs for a proposal and places its
// subviews in given bounds, like the platform's Layout protocol.
//
//   struct Columns {
//     double spacing;
//     bool operator==(const Columns&) const = default;
//     Size sizeThatFits(ProposedSize proposal, const LayoutSubviews& subviews) const;
//     void placeSubviews(Rect bounds, ProposedSize proposal, const LayoutSubviews& subviews) const;
//   };
//   View v = CustomLayout(Columns{8}, {a, b, c});
#include "Platform/ViewKit/View.h"

#include <memory>
#include <typeinfo>
#include <vector>

namespace vorbel {

struct Node;
struct Placement;

class LayoutSubview {
 public:
  LayoutSubview(Node* node, std::vector<Placement>* placements) : node_(node), placements_(placements) {}
  Size sizeThatFits(ProposedSize proposal) const;
  // Places the subview with `anchor` of its box at `point` (in the bounds' coordinates).
  void place(Point point, UnitPoint anchor = UnitPoint::topLeading(),
             ProposedSize proposal = ProposedSize::unspecified()) const;
  double priority() const;
  std::optional<double> firstBaseline(ProposedSize proposal) const;
  std::optional<double> lastBaseline(ProposedSize proposal) const;

 private:
  Node* node_;
  std::vector<Placement>* placements_;  // where place() records, when placing
};
using LayoutSubviews = std::vector<LayoutSubview>;

namespace detail {
class LayoutBase {
 public:
  virtual ~LayoutBase() = default;
  virtual Size sizeThatFits(ProposedSize proposal, const LayoutSubviews& subviews) const = 0;
  virtual void placeSubviews(Rect bounds, ProposedSize proposal, const LayoutSubviews& subviews) const = 0;
  virtual bool equals(const LayoutBase& other) const = 0;  // same dynamic type guaranteed
  virtual const std::type_info& type() const = 0;
};
template <class T>
class LayoutOf final : public LayoutBase {
 public:
  explicit LayoutOf(T v) : value_(std::move(v)) {}
  Size sizeThatFits(ProposedSize p, const LayoutSubviews& s) const override { return value_.sizeThatFits(p, s); }
  void placeSubviews(Rect b, ProposedSize p, const LayoutSubviews& s) const override { value_.placeSubviews(b, p, s); }
  bool equals(const LayoutBase& other) const override {
    if constexpr (std::equality_comparable<T>) {
      return value_ == static_cast<const LayoutOf&>(other).value_;
    } else {
      return false;
    }
  }
  const std::type_info& type() const override { return typeid(T); }

 private:
  T value_;
};
View makeCustomLayout(std::shared_ptr<const LayoutBase> layout, ViewList children);
}  // namespace detail

template <class T>
concept LayoutValue = requires(const T& t, ProposedSize p, const LayoutSubviews& s, Rect b) {
  { t.sizeThatFits(p, s) } -> std::convertible_to<Size>;
  t.placeSubviews(b, p, s);
};

template <LayoutValue T>
View CustomLayout(T layout, ViewList children) {
  return detail::makeCustomLayout(std::make_shared<detail::LayoutOf<T>>(std::move(layout)), std::move(children));
}

}  // namespace vorbel
