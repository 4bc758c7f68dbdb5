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
#include <utility>

namespace vorbel {

struct Node;

// A scroll view's position shared with its owner outside the view graph: how far the content is
// scrolled and can be scrolled, and a way to scroll it. A scroll view made again with the same
// position (its window's content rebuilt) starts where the last one was, and a lazy stack in it
// takes the row heights the last one measured, so the same rows stand where they stood.
class ScrollPosition {
 public:
  // Points from the start; a requested scroll counts at once, within what the content allows.
  double offset() const;
  // How far the content reaches past the visible part (0 when it fits).
  double scrollableLength() const { return room_; }
  // Whether a scroll view shows this position now.
  bool isShown() const;
  // Scrolls there without animation at the next layout.
  void scrollTo(double offset);

  // The scroll view's side: what it placed, and the request it takes.
  void placed(std::weak_ptr<Node*> scroller, double offset, double room);
  std::optional<double> takeRequest() { return std::exchange(requested_, std::nullopt); }
  double lastPlaced() const { return offset_; }
  // The lazy stack's side: the heights it measured, by row, kept past its tree.
  struct RowHeightsByKey;
  std::shared_ptr<RowHeightsByKey> rowHeights();

 private:
  std::shared_ptr<RowHeightsByKey> rowHeights_;
  std::weak_ptr<Node*> scroller_;
  double offset_ = 0;
  double room_ = 0;
  std::optional<double> requested_;
};

struct ScrollViewOptions {
  Axis axis = Axis::vertical;
  bool showsIndicators = true;
  std::function<void(Point)> onOffsetChange;  // the content offset after each change
  std::shared_ptr<ScrollPosition> position;   // shared with an owner outside the graph
};

View ScrollView(View content, ScrollViewOptions options = {});

// A vertical stack for long lists inside a scroll view: rows outside the visible part are not
// made, laid out or drawn; their heights are estimated from the rows seen so far.
View LazyVStack(HorizontalAlignment alignment, std::optional<double> spacing, ViewList children);

class ScrollViewProxy {
 public:
  struct Target;
  explicit ScrollViewProxy(std::shared_ptr<Target> target) : target_(std::move(target)) {}
  // Scrolls the scroll view around the view with that id (a reader that stands inside a scroll
  // view reaches the views of that one): its `anchor` point lines up with the same point of the
  // visible area, or, without an anchor, by as little as shows it whole.
  // Animated (`animated`, or called inside withAnimation) it scrolls from where it is shown on the
  // window's layer engine; with reduce motion on, or without an engine, it jumps.
  void scrollTo(ViewId id, std::optional<UnitPoint> anchor = std::nullopt, bool animated = false) const;
  // The same, and the view is kept lined up while the content around it changes (rows that
  // arrive or grow above it later), until the scroll is taken over: by the wheel, the owner's
  // scroll, another scroll to a view, or the user acting inside it (a press, a key, the focus
  // landing there).
  void scrollToAndHold(ViewId id, UnitPoint anchor, bool animated = false) const;

 private:
  void request(ViewId id, std::optional<UnitPoint> anchor, bool animated, bool holds) const;
  std::shared_ptr<Target> target_;
};

View ScrollViewReader(std::function<View(ScrollViewProxy)> content);

}  // namespace vorbel
