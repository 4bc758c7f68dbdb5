#pragma once
// Scrolling: a vertical (or horizontal) scroll view with indicators, a lazy stack that lays out
// and draws only the rows in view, and a reader whose proxy scrolls to a view by its id.
//
//   ScrollViewReader([&](ScrollViewProxy proxy) {
//     return ScrollView(LazyVStack(HorizontalAlignment::leading, 2, rows))
//         .frame(FlexibleFrame{.maxHeight = 240})
//         .task(ringed, [proxy](TaskContext&) { proxy.scrollTo(ringed, UnitPoint::center()); });
//   });
#include "Platform/ViewKit/View.h"

#include <functional>
#include <memory>
#include <optional>

namespace vorbel {

struct ScrollViewOptions {
  Axis axis = Axis::vertical;
  bool showsIndicators = true;
  std::function<void(Point)> onOffsetChange;  // the content offset after each change
};

View ScrollView(View content, ScrollViewOptions options = {});

// A vertical stack for long lists inside a scroll view: rows outside the visible part are not
// made, laid out or drawn; their heights are estimated from the rows seen so far.
View LazyVStack(HorizontalAlignment alignment, std::optional<double> spacing, ViewList children);

class ScrollViewProxy {
 public:
  struct Target;
  explicit ScrollViewProxy(std::shared_ptr<Target> target) : target_(std::move(target)) {}
  // Scrolls the scroll view around the view with that id: its `anchor` point lines up with the
  // same point of the visible area, or, without an anchor, by as little as shows it whole.
  // Animated (`animated`, or called inside withAnimation) it scrolls from where it is shown on the
  // window's layer engine; with reduce motion on, or without an engine, it jumps.
  void scrollTo(ViewId id, std::optional<UnitPoint> anchor = std::nullopt, bool animated = false) const;

 private:
  std::shared_ptr<Target> target_;
};

View ScrollViewReader(std::function<View(ScrollViewProxy)> content);

}  // namespace vorbel
