#pragma once
// The memory pressure gauge of an expanded card: a half-round track with gaps at 50 % and
// 80 %, an arc from the left end up to the current pressure with a knob at its end, the level
// word and the pressure in the middle and the used memory below. While the machine's values
// move, arc and knob are Tile21GaugeHandView, which animates each new sample on the layer engine.
#include "MonitorUI/Charts/LiveLayerView.h"
#include "MonitorUI/MemoryTiles/Tile21Reading.h"
#include "Platform/ViewKit/Canvas.h"
#include "ZidedezUzar/Snapshot/LabelMode.h"

#include <optional>

namespace vorbel {

// The gauge's geometry in its 300 x 168 box, y down: centre (150, 150), radius 118. Percent p
// sits at the angle (1 - p / 100) x pi counter-clockwise from 3 o'clock.
namespace Tile21Gauge {
inline constexpr Point center{150, 150};
// The point at `radius` for a percent (clamped to 0...100; not positive or not finite: 0).
Point point(double percent, double radius);
}  // namespace Tile21Gauge

// The arc about the centre from the first percent's point to the second's, over the top.
Path tile21GaugeArc(double from, double to, double radius);
// The track pieces between the gaps, in percent.
inline constexpr std::pair<double, double> tile21GaugeZones[] = {{0, 49.3}, {50.7, 79.3}, {80.7, 100}};

class Tile21GaugeHandView final : public LiveLayerView {
 public:
  static constexpr double duration = 0.45;

  Tile21GaugeHandView();
  // A new reading: colours change at once; a new percent turns the hand from where it is on
  // screen (the first percent after none jumps there).
  void show(std::optional<double> percent, Color color, ColorScheme scheme = ColorScheme::dark);

  const Layer& arc() const { return *arc_; }
  const Layer& knob() const { return *knob_; }
  std::optional<double> shown() const { return shown_; }

 private:
  std::shared_ptr<Layer> arc_ = Layer::make();
  std::shared_ptr<Layer> knob_ = Layer::make();
  std::shared_ptr<Layer> ring_ = Layer::make();
  std::shared_ptr<Layer> dot_ = Layer::make();
  std::optional<double> shown_;
};

struct Tile21MemoryPressureGauge {
  MemoryTileMachine machine;  // without the sample's time: the gauge stays while its reading does
  LabelMode labels = LabelMode::both;

  Tile21MemoryPressureGauge(const MachineEntry& entry, LabelMode labels)
      : machine(MemoryTileMachine::still(entry)), labels(labels) {}

  // The track and the zone labels.
  static void drawFace(GraphicsContext& context);
  // The still arc and knob of a reading; nothing without a percent.
  static void drawHand(const Tile21Reading& reading, GraphicsContext& context);

  View body(BodyContext& cx) const;
  bool operator==(const Tile21MemoryPressureGauge&) const = default;
};

}  // namespace vorbel
