#pragma once
// The container in which live history charts draw themselves. While the machine is live, each
// new sample scrolls the chart left by exactly one step: the picture with the new sample is
// rendered at once but held back, the old one stays until the slide's start, then the new one
// replaces it shifted right and glides linearly to rest. Otherwise the content is drawn once.
#include "MonitorUI/Charts/ChartNewestTime.h"
#include "MonitorUI/Charts/LiveSlideMotion.h"
#include "MonitorUI/Charts/ViewPicture.h"
#include "Platform/ViewKit/Layers/ContentsColumns.h"
#include "Platform/ViewKit/Layers/LayerHost.h"
#include "ZidedezUzar/Board/MachineEntry.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vorbel {

using LiveSlideContent = std::function<View(const LiveSlideFrame&)>;

// A chart's promise that lets its sliding pictures be kept and only their newest columns drawn:
// while `look` stays the same, a sample is drawn from its values alone (and those within
// `reachSteps` of it), the same wherever it lies. Each picture then holds the chart in
// coordinates that do not move, wider than the view, and lies a step further left for each
// step the values moved; when its room runs out, its pixels move left by whole device pixels.
struct LiveSlideStrip {
  // What the samples are drawn from: per series one value a slot, oldest first, all as long.
  std::vector<std::vector<std::optional<double>>> series;
  std::uint64_t look = 0;  // anything else the drawing depends on (the y axis's scale)
  int reachSteps = 2;      // a sample added changes the drawing this many steps back, one dropped as far on
  double reach = 0;        // and this far beyond those columns: line width, joins, marks
  // Whether the newest sample is drawn as any other, from the values around it alone. A chart
  // that draws its newest point from the value before it as well redraws that point when a
  // sample comes: the columns a sample changes then start a step further back.
  bool newestDrawnAlike = false;
  // Whether, over a stretch where every series keeps one value (or has none), each column is
  // drawn alike, the newest sample's too: no marks at the samples. The end of a line beside a gap
  // or at an end of the chart then draws `reach` out from its last point and nothing into it. The
  // pictures tell which of their columns look alike, and a slide draws again only where the
  // values change along the chart (the end of a filling history, the bends of a line).
  bool flatDrawnEvenly = false;

  bool operator==(const LiveSlideStrip&) const = default;
};

struct LiveSlide {
  std::optional<Instant> lastHeardAt;  // none: do not move
  int slots = 0;             // sample slots the chart spans: the plot plus one step
  double trailing = 0;       // kept free at the right of the plot
  double overhang = 0;       // drawing may spill this far over the top, bottom and trailing edges
  std::optional<double> step;  // a fixed distance between samples; none: from `slots`
  bool endsAtPlot = false;   // clip the moving picture at the plot's right edge
  LiveSlideContent content;  // the whole chart for a geometry, newest sample at the plot's right edge
  std::optional<LiveSlideStrip> strip;  // none: each sample draws the pictures whole
  // Where the chart keeps the instant apart, read instead of `lastHeardAt`: a sample that leaves
  // the chart's drawing as it was (a flat line) then makes only the slide again, not the chart.
  std::shared_ptr<const ChartNewestTime> heardFrom;

  // Moves only for a live machine with a heard sample while the charts are live.
  LiveSlide(const std::optional<MachineEntry>& entry, bool chartsLive, int slots, double trailing, double overhang,
            std::optional<double> step, bool endsAtPlot, LiveSlideContent content);
  // Moves with samples heard at `lastHeardAt`; none: does not move.
  LiveSlide(std::optional<Instant> lastHeardAt, int slots, double trailing, double overhang, std::optional<double> step,
            bool endsAtPlot, LiveSlideContent content);

  View body(BodyContext& cx) const;
};

class LiveSlideView final : public LayerHostView {
 public:
  LiveSlideView(double trailing, double overhang);

  void update(LiveSlideContent makeContent, Instant lastHeardAt, int slots, std::optional<double> step, bool endsAtPlot,
              double trailing, double overhang, const EnvironmentValues& environment,
              std::optional<LiveSlideStrip> strip = std::nullopt);
  void layout() override;
  void willDraw() override;

  const std::optional<LiveSlideMotion::Schedule>& schedule() const { return schedule_; }
  int newest() const { return newest_; }
  const Layer& picture(int index) const { return *pictures_[index].layer; }
  const Layer& pane() const { return *pane_; }
  double step() const { return geometry_.step; }
  // The frame picture `index` was last drawn for, in its own coordinates: a kept picture's
  // chart lies further right in it the more it moved since its pixels last moved left.
  LiveSlideFrame drawnFrame(int index) const;
  // The newest picture drawn whole again for its frame: what a kept one should show.
  LayerImage newestDrawnWhole() const;

  // A kept picture is this much wider than the view's, in steps: room for as many samples
  // before its pixels move left.
  static constexpr int stripRoomSteps = 96;

 private:
  // What a kept picture was drawn for, and how far right the chart lies in it, in points: a step
  // further for each step it moved, less the pixels moved out at its left.
  struct Strip {
    LiveSlideGeometry geometry;
    EnvironmentValues environment;
    std::uint64_t look = 0;
    std::vector<std::vector<std::optional<double>>> series;
    double lead = 0;
  };
  struct Picture {
    std::shared_ptr<Layer> layer = Layer::make();
    // Rendered only while hidden (held back until its turn) or when its layer takes the new
    // picture at once: drawn over its last, with no copy of the whole strip for each sample.
    ViewPicture view{ViewPicture::Drawing::overLast};
    std::optional<Strip> strip;
  };
  void applyGeometry();
  Rect pictureFrame(const Picture& picture) const;
  // The steps the chart moved since `picture` was drawn, when only its newest columns need drawing.
  std::optional<int> stripShift(const Picture& picture) const;
  // Moves the chart `steps` further along in `picture`: its pixels move left when it would run
  // past the picture's room.
  void advance(Picture& picture, int steps, double scale);
  // Whether the values drawn before, moved `steps` left, are the values now where both are.
  bool movedBy(const Strip& before, int steps) const;
  // Whether the picture in sight was drawn from the values now, unmoved.
  bool showsValuesNow() const;
  LayerImage renderStrip(Picture& picture, const EnvironmentValues& env, double scale);
  // What a picture of the values now drawn for `frame` shows column by column: the stretches
  // only samples of one value reach. None unless the chart draws flat values evenly.
  std::shared_ptr<const ContentsColumns> columnsOf(const LiveSlideFrame& frame);
  // The number that sets the columns' keys of the pictures drawn as the values now are apart
  // from those drawn at another size, look or scale.
  std::uint64_t columnLookStamp();
  void handleSample(Instant lastHeardAt);
  void render();
  void turn(double duration, double begin);
  Instant now() const;
  // The environment the pictures are drawn in: always the dark look.
  EnvironmentValues drawingEnvironment() const;

  std::array<Picture, 2> pictures_;
  int newest_ = 0;
  std::shared_ptr<Layer> pane_ = Layer::make();
  LiveSlideContent makeContent_;
  std::optional<LiveSlideStrip> strip_;
  EnvironmentValues environment_;
  int slots_ = 0;
  double trailing_;
  double overhang_;
  std::optional<double> fixedStep_;
  bool endsAtPlot_ = false;
  LiveSlideGeometry geometry_;
  std::optional<LiveSlideFrame> builtFrame_;
  bool laidOut_ = false;
  std::optional<Instant> pendingSample_;  // heard before the view had its size
  std::optional<Instant> movedFor_;
  std::optional<LiveSlideMotion::Schedule> schedule_;
  bool pictureStale_ = false;  // a picture put off while out of sight, made when it is drawn
  // What the pictures' columns were last told for, and its stamp.
  struct ColumnLook {
    LiveSlideGeometry geometry;
    EnvironmentValues environment;
    std::uint64_t look = 0;
  };
  std::optional<ColumnLook> columnLook_;
  std::uint64_t columnLookStamp_ = 0;
};

}  // namespace vorbel
