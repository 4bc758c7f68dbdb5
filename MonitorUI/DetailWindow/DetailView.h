#pragma once
// The detail window's content: the grid of tile rows of the current layout, the options button
// in the top trailing corner, the chart-size shortcuts, and the environment every tile reads
// (live charts, chart size, history range, rolling numbers, scrolling); the sample beat comes
// from each tile's chart, the one part that reads the sample. In the window it scrolls; drawn
// into an image it lays out the whole grid at once.
#include "MonitorUI/DetailWindow/DetailSelection.h"
#include "Platform/ViewKit/ScrollView.h"
#include "Platform/ViewKit/View.h"

#include <memory>
#include <string_view>

namespace vorbel {

struct DetailView {
  static constexpr Size minimumSize{1000, 700};
  // Shown in the middle of the window, outside layout editing, when every chart is hidden.
  static constexpr std::string_view allHiddenNote =
      "All charts are hidden. Open the options at the top right to show them or reset the layout.";

  std::shared_ptr<DetailSelection> selection;
  bool scrolls = true;
  // Where the grid is scrolled, for the window's owner to read and set; may be absent.
  std::shared_ptr<ScrollPosition> scrollPosition;

  View body(BodyContext& cx) const;
  bool operator==(const DetailView&) const = default;
};

// The machine's charts as the detail window shows them: the scrolling view, filling the window. The window keeps it to
// the minimum size where the screen has room for that; on a smaller screen the tiles scroll.
struct DetailWindowRoot {
  std::shared_ptr<DetailSelection> selection;
  std::shared_ptr<ScrollPosition> scrollPosition;

  View body() const;
  bool operator==(const DetailWindowRoot&) const = default;
};

}  // namespace vorbel
