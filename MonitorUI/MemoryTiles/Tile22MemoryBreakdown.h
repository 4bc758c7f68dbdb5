#pragma once
// The memory breakdown tile: the total in the header, the five parts as one stacked bar and a
// legend that wraps. While the machine's values move, the bar is Tile22BarView: each part's
// pattern is drawn once per bar size and display scale onto its own layer, and a new sample
// only slides and resizes the clipping windows over them.
#include "MonitorUI/Charts/LiveLayerView.h"
#include "MonitorUI/Charts/LiveLevelMotion.h"
#include "MonitorUI/MemoryTiles/Tile22MemoryBreakdownModel.h"
#include "Platform/ViewKit/Layout.h"
#include "ZidedezUzar/Snapshot/LabelMode.h"

#include <map>
#include <optional>
#include <utility>

namespace vorbel {

class Tile22BarView final : public LiveLayerView {
 public:
  using PartValue = Tile22MemoryBreakdownModel::PartValue;
  using Part = Tile22MemoryBreakdownModel::Part;
  struct Segment {
    std::shared_ptr<Layer> window;   // clips to its bounds; hidden until its part has bytes
    std::shared_ptr<Layer> pattern;  // the part's look over the whole bar
  };

  Tile22BarView();
  // New values: stored and, only when they differ, the windows slide to them (animated when asked).
  void show(std::vector<PartValue> parts, ColorScheme scheme, double displayScale);
  void layout() override;
  void applySegments(bool animated);
  void redrawPatternsIfNeeded();

  const std::vector<PartValue>& parts() const { return parts_; }
  const Segment& segment(Part part) const { return segments_.at(part); }
  // How many times the patterns were drawn.
  int patternDraws() const { return patternDraws_; }

 private:
  std::vector<PartValue> parts_;
  std::map<Part, Segment> segments_;
  std::optional<std::pair<Size, double>> drawnFor_;
  ColorScheme scheme_ = ColorScheme::dark;
  double scale_ = 2;
  int patternDraws_ = 0;
};

// Items in rows, each row as full as the width allows.
struct Tile22Legend {
  struct Row {
    std::vector<std::size_t> indices;
    double width = 0;
    double height = 0;
    bool operator==(const Row&) const = default;
  };
  double spacingX = 18;
  double spacingY = 8;

  std::vector<Row> rows(const std::vector<Size>& sizes, double maxWidth) const;
  Size sizeThatFits(ProposedSize proposal, const LayoutSubviews& subviews) const;
  void placeSubviews(Rect bounds, ProposedSize proposal, const LayoutSubviews& subviews) const;
  bool operator==(const Tile22Legend&) const = default;
};

struct Tile22MemoryBreakdown {
  Tile22MemoryBreakdownModel model;
  LiveChartMachine machine;  // without the sample's time: the bar moves only when a part changes
  LabelMode labels = LabelMode::both;

  Tile22MemoryBreakdown(const MachineEntry& entry, LabelMode labels)
      : model(entry), machine(LiveChartMachine::still(entry)), labels(labels) {}

  View body(BodyContext& cx) const;
  bool operator==(const Tile22MemoryBreakdown&) const = default;
};

}  // namespace vorbel
