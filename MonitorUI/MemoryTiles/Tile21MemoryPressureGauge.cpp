/*
 * Draws a memory pressure gauge whose hand has two forms: still, painted into a canvas, or moving,
 * kept on layers that turn to each new percent. The body derives one reading from the machine and
 * picks the form; the face is painted either way. Both forms take their geometry from the same
 * point and arc functions, so the hand sits in the same place whichever draws it. The layers are
 * built once, hidden, and then changed only through show(), which remembers the last percent to
 * tell a first reading from a later one.
 */
#include "MonitorUI/MemoryTiles/Tile21MemoryPressureGauge.h"

#include "MonitorUI/Charts/ChartHeader.h"
#include "MonitorUI/Charts/LiveLevelMotion.h"
#include "MonitorUI/MemoryTiles/TileWell.h"
#include "MonitorUI/Theme/Theme.h"
#include "MonitorUI/Theme/ThemeCharts.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"
#include "ZidedezUzar/Snapshot/StatFormat.h"
#include "ZidedezUzar/Snapshot/StatName.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace vorbel {
namespace {

namespace T = Theme::Tile21;

// Brings a percent into 0...100: 130 becomes 100, while a negative, NaN or infinite value becomes
// 0, so positive infinity lands at the left end, not the right.
double clampedPercent(double p) { return std::isfinite(p) && p > 0 ? std::min(p, 100.0) : 0; }

// The y-down angle of a percent on the arc: -pi at the left end, 0 at the right.
double arcAngle(double percent) { return -(1 - clampedPercent(percent) / 100) * M_PI; }

Path disc(Point center, double radius) {
  Path path;
  path.addEllipse({{center.x - radius, center.y - radius}, {2 * radius, 2 * radius}});
  return path;
}

const StrokeStyle& gaugeStroke() {
  static const StrokeStyle stroke{.lineWidth = T::gaugeStroke};
  return stroke;
}

// Takes both ends explicitly, because the layer's own value is already at the target when the
// animation is added.
LayerAnimation turn(const char* key, double from, double to) {
  return LayerAnimation::basic(key, from, to, Tile21GaugeHandView::duration).timed(snappyCurve()).framed(kLiveFrameRates);
}

}  // namespace

// The sine is subtracted because y grows downwards. At 50 % theta is pi / 2, so with radius 118
// the point is (150, 32), the top of the arc.
Point Tile21Gauge::point(double percent, double radius) {
  const double theta = (1 - clampedPercent(percent) / 100) * M_PI;
  return {center.x + radius * std::cos(theta), center.y - radius * std::sin(theta)};
}

// From 0 to 100 % the angle runs from -pi through -pi / 2 to 0, and in y-down coordinates -pi / 2
// is the top.
Path tile21GaugeArc(double from, double to, double radius) {
  Path path;
  path.addArc(Tile21Gauge::center, radius, Angle{arcAngle(from)}, Angle{arcAngle(to)}, true);
  return path;
}

// The arc's path is the whole half circle and the knob is drawn at 0 %. No path changes later:
// show() only moves the stroke's end and turns the knob.
Tile21GaugeHandView::Tile21GaugeHandView() {
  LayerTransaction tx;
  tx.setDisableActions();
  const Rect box{{0, 0}, {T::gaugeWidth, T::gaugeHeight}};
  const Point zero = Tile21Gauge::point(0, T::gaugeRadius);
  arc_->setFrame(box);
  arc_->modify([](LayerState& s) {
    s.path = std::make_shared<const Path>(tile21GaugeArc(0, 100, T::gaugeRadius));
    s.lineWidth = T::gaugeStroke;
    s.lineCap = LineCap::butt;
  });
  // The anchor is a fraction of the box: 150 / 300 = 0.5 across and 150 / 168, about 0.89, down.
  // The knob thus turns about the arc's centre; about the middle of the box it would leave the
  // track.
  knob_->setAnchorPoint({Tile21Gauge::center.x / T::gaugeWidth, Tile21Gauge::center.y / T::gaugeHeight});
  knob_->setFrame(box);
  ring_->setFrame(box);
  ring_->modify([&](LayerState& s) {
    s.path = std::make_shared<const Path>(disc(zero, T::knobRadius));
    s.lineWidth = T::knobStroke;
  });
  dot_->setFrame(box);
  dot_->modify([&](LayerState& s) { s.path = std::make_shared<const Path>(disc(zero, T::knobDotRadius)); });
  knob_->addSublayer(ring_);
  knob_->addSublayer(dot_);
  layer().addSublayer(arc_);
  layer().addSublayer(knob_);
  // Nothing shows until show() brings a percent. Its comparison reads these flags to learn whether
  // a hand is visible.
  arc_->setHidden(true);
  knob_->setHidden(true);
}

// Works in two steps: first colours and visibility, at once, then the position, animated only if
// there was a percent before. The new percent is stored up front, so even an empty one counts as
// the previous reading next time.
void Tile21GaugeHandView::show(std::optional<double> percent, Color color, ColorScheme scheme) {
  const std::optional<double> previous = std::exchange(shown_, percent);
  const Color well = Theme::colors(scheme).chartWell;
  // Touching a layer asks the engine for a frame: a sample that changes nothing touches none.
  if (std::tuple(percent.has_value(), color, well) != std::tuple(!arc_->model().hidden, arc_->model().strokeColor.value_or(Color::clear()),
                                                                  ring_->model().fillColor.value_or(Color::clear()))) {
    LayerTransaction tx;
    tx.setDisableActions();
    arc_->setHidden(!percent);
    knob_->setHidden(!percent);
    arc_->modify([&](LayerState& s) { s.strokeColor = color; });
    ring_->modify([&](LayerState& s) {
      s.strokeColor = color;
      s.fillColor = well;
    });
    dot_->modify([&](LayerState& s) { s.fillColor = color; });
  }
  // An unchanged percent leaves a running turn alone. After a gap the previous percent is empty,
  // so even the same number passes here and is set again without a turn.
  if (!percent || (previous && *previous == *percent)) return;
  const double p = *percent;
  // The knob starts at the left end, so 75 % is a turn of 0.75 pi from there. The arc's end is the
  // same share of its path, 0.75, but never under 0.005, which keeps a sliver of arc visible at 0
  // %.
  const double angle = p <= 0 ? 0 : p > 100 ? M_PI : p / 100 * M_PI;
  const double end = p <= 0 ? 0.005 : p > 100 ? 1 : std::max(p / 100, 0.005);
  // Read before the new values go in. If a turn from 40 to 60 is at 50 when 70 arrives, the next
  // one runs from 50 to 70 instead of jumping to 60 first.
  const double endOnScreen = arc_->presentation().strokeEnd;
  const double angleOnScreen = knob_->presentation().transform.rotationZ;
  {
    // The layers take their final values with actions off, so only the two explicit animations
    // below move them and the hand rests at the target afterwards.
    LayerTransaction tx;
    tx.setDisableActions();
    arc_->setValue("strokeEnd", end);
    knob_->setValue("transform.rotation.z", angle);
  }
  if (!previous) return;
  // Both animations share one curve and duration, which keeps the knob on the arc's moving end.
  arc_->addAnimation(turn("strokeEnd", endOnScreen, end), "strokeEnd");
  knob_->addAnimation(turn("transform.rotation.z", angleOnScreen, angle), "transform.rotation.z");
}

void Tile21MemoryPressureGauge::drawFace(GraphicsContext& context) {
  const EnvironmentValues& env = context.environment();
  const Theme::Colors& c = Theme::colors(env);
  // The zones leave gaps of 1.4 % centred on the guides, such as 49.3 to 50.7 around 50 %.
  for (const auto& [from, to] : tile21GaugeZones) {
    context.stroke(tile21GaugeArc(from, to, T::gaugeRadius), Shading::color(c.tile21Guide), gaugeStroke());
  }
  // Levels are in percent, but the formatter is given a fraction, hence the division. The larger
  // radius puts each label outside the track.
  for (double v : tile21GuideLevels) {
    const Text label = Text(StatFormat::percent(v / 100))
                           .font(Font::system(T::zoneLabel, FontWeight::semibold).monospacedDigit())
                           .foregroundColor(c.text3Low);
    context.draw(label, Tile21Gauge::point(v, T::gaugeRadius + T::zoneLabelOffset));
  }
}

// The order matters: the knob's well-coloured disc must cover the end of the arc before its ring
// and dot go on top.
void Tile21MemoryPressureGauge::drawHand(const Tile21Reading& reading, GraphicsContext& context) {
  if (!reading.percent) return;
  const double p = *reading.percent;
  const Color color = reading.style.color;
  const Color well = Theme::colors(context.environment()).chartWell;
  // At least 0.5 % of arc, the same floor as the 0.005 in show(), so the still and the moving hand
  // look alike near zero.
  context.stroke(tile21GaugeArc(0, std::max(p, 0.5), T::gaugeRadius), Shading::color(color), gaugeStroke());
  const Point k = Tile21Gauge::point(p, T::gaugeRadius);
  context.fill(disc(k, T::knobRadius), Shading::color(well));
  context.stroke(disc(k, T::knobRadius), Shading::color(color), T::knobStroke);
  context.fill(disc(k, T::knobDotRadius), Shading::color(color));
}

View Tile21MemoryPressureGauge::body(BodyContext& cx) const {
  const EnvironmentValues& env = cx.environment();
  const Theme::Colors& c = Theme::colors(env);
  const Tile21Reading reading(machine, env.colorScheme);
  // Decides which form draws the hand. Exactly one must, or a second hand would stand still
  // beneath the moving one.
  const bool moves = liveLevelMoves(env, machine.chart);
  const StatName& name = StatName::memoryPressure;
  const Size box{T::gaugeWidth, T::gaugeHeight};

  // While the hand moves on its own layers the face stays the same picture from sample to sample.
  const std::optional<Tile21Reading> still = moves ? std::nullopt : std::optional(reading);
  ViewList dial{Canvas(still, [reading, moves](GraphicsContext& context, Size) {
                  drawFace(context);
                  if (!moves) drawHand(reading, context);
                }).frame(FixedFrame{box.width, box.height})};
  if (moves) {
    // The host creates the view through the first function and hands it each reading through the
    // second, so show() can compare with what the layers already hold.
    dial.push_back(LayerHost<Tile21GaugeHandView>(
                       [] { return std::make_unique<Tile21GaugeHandView>(); },
                       [percent = reading.percent, color = reading.style.color](Tile21GaugeHandView& v,
                                                                                 const EnvironmentValues& e) {
                         v.show(percent, color, e.colorScheme);
                       })
                       .frame(FixedFrame{box.width, box.height}));
  }
  // Without a percent the name stays and the missing mark takes the number's place.
  const std::string pressure =
      name.shortName() + " " +
      (reading.percent ? StatFormat::percent(*reading.percent / 100) : std::string(StatFormat::missing));
  // Added last, so the words lie above the face and the hand in the stack.
  dial.push_back(VStack(HorizontalAlignment::center, 0,
                        {Text(reading.style.word.value_or(std::string(StatFormat::missing)))
                             .font(Font::system(T::stateWord, FontWeight::bold))
                             .foregroundColor(reading.style.color)
                             .frame(FixedFrame{.height = T::stateWordLineHeight}),
                         Text(pressure)
                             .font(Font::system(T::pressureText, FontWeight::medium).monospacedDigit())
                             .foregroundColor(c.tile21PressureText)})
                     .padding(Edge::top, T::centerTextTop));
  View column = VStack(HorizontalAlignment::center, T::gaugeGap,
                       {ChartHeader{name.full(), name.symbol(), std::nullopt, labels},
                        ZStack(Alignment::top(), std::move(dial))
                            .frame(FixedFrame{T::gaugeWidth, T::gaugeBoxHeight, Alignment::top()})
                            .padding(Edge::top, 12),
                        Text(reading.usedText)
                            .font(Font::system(T::usedText).monospacedDigit())
                            .foregroundColor(c.text3Mid)})
                    .lineLimit(1)
                    .padding(20)
                    .frame(FlexibleFrame{.maxWidth = kInfinity});
  // The children are hidden from accessibility and one label speaks for the tile. The used memory
  // is appended because the reading's text leaves it out.
  return column
      .background(ShapeStyle(c.chartWell), RoundedRectangle(Theme::Radius::chartWell))
      .accessibilityElement(AccessibilityChildBehavior::ignore)
      .accessibilityLabel(reading.accessibilityText() + ", " + reading.usedText);
}

}  // namespace vorbel
