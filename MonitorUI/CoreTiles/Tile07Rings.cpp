/*
 * Turns a machine card into a ring model and draws that model. RingsModel::make does the reading
 * and judging: it fills three rings, the middle text and the spoken strings, and reads the
 * snapshot only while the card is live. Tile07Rings::body then works from the model alone,
 * stacking a canvas and a symbol per ring with the middle column on top. A ring without heat
 * stands for no reading; it has zero length and shows only its track, in the off colour.
 */
#include "MonitorUI/CoreTiles/Tile07Rings.h"

#include "MonitorUI/Controls/ValueText.h"
#include "MonitorUI/Theme/HeatRamp.h"
#include "MonitorUI/Theme/StateMark.h"
#include "MonitorUI/Theme/SymbolSource.h"
#include "MonitorUI/Theme/Theme.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Canvas.h"
#include "Platform/ViewKit/Text.h"
#include "ZidedezUzar/Board/HeatBand.h"
#include "ZidedezUzar/Snapshot/StatKind.h"
#include "ZidedezUzar/Snapshot/StatName.h"
#include "ZidedezUzar/Snapshot/StatReading.h"

#include <array>
#include <cmath>
#include <tuple>

namespace vorbel {
namespace {

using Ring = RingsModel::Ring;

// Turns away a missing value, NaN, infinity and magnitudes above 1e12: std::clamp would pass NaN
// on to the drawing and make infinity a full ring.
bool usable(std::optional<double> value) { return value && std::isfinite(*value) && std::abs(*value) <= 1e12; }

// A load ring: its length from the load, its colour from its part's temperature.
Ring loadRing(std::optional<double> load, const StatReading& temperature, const HeatThresholds& thresholds) {
  // A ring needs both readings: a known load without a temperature still gives an empty ring,
  // since there is no heat to colour it by.
  if (!usable(load) || !temperature.value) return {};
  return {std::clamp(*load, 0.0, 1.0), heatOfTemperature(*temperature.value, thresholds)};
}

Ring memoryRing(const std::optional<MemoryStats>& memory) {
  if (!memory || !memory->pressureLevel || !usable(memory->pressure)) return {};
  // The level sets the colour and the pressure sets the length, so 0.6 at warn gives a ring of 0.6
  // with heat 0.68. Any level other than warn and critical keeps 0.45.
  double heat = 0.45;
  if (*memory->pressureLevel == MemoryPressureLevel::warn) heat = 0.68;
  if (*memory->pressureLevel == MemoryPressureLevel::critical) heat = 0.92;
  return {std::clamp(*memory->pressure, 0.0, 1.0), heat};
}

std::string spokenText(const StatText& text) { return text.isMissing() ? "no reading" : text.number + text.unit; }

constexpr std::array<const char*, 2> kRingSymbols{"cpu", "custom.graphics.card"};

std::string ringSymbol(std::size_t i) {
  // The table covers the first two rings; the third, memory, takes the symbol its stat uses.
  return i < kRingSymbols.size() ? kRingSymbols[i] : symbolName(StatKind::memoryPressure);
}

}  // namespace

Color Ring::color(ColorScheme scheme) const { return heat ? heatRamp(*heat) : Theme::colors(scheme).off; }

Color RingsModel::temperatureColor(ColorScheme scheme) const {
  const Theme::Colors& c = Theme::colors(scheme);
  return temperatureHeat ? numberColor(*temperatureHeat, c.calm, scheme) : c.off;
}

RingsModel RingsModel::make(const MachineCardModel& card) {
  RingsModel model;
  model.name = card.name;
  // All three rings exist before the live check, so the indexed writes below are in range and a
  // machine that is not live still shows three empty tracks.
  model.rings = {Ring{}, Ring{}, Ring{}};
  const bool live = card.presence == MachineCardModel::Presence::live && card.entry.snapshot;
  if (live) {
    const MetricsSnapshot& s = *card.entry.snapshot;
    const ChipProfile& chip = card.entry.info.chip;
    const auto die = [&](auto field) -> std::optional<double> { return s.temperatures ? (*s.temperatures).*field : std::nullopt; };
    const StatReading cpuTemp = StatReading::make(StatKind::cpuTemp, die(&TemperatureStats::cpuDieF), chip);
    const StatReading gpuTemp = StatReading::make(StatKind::gpuTemp, die(&TemperatureStats::gpuDieF), chip);
    model.temperature = cpuTemp.text;
    if (!cpuTemp.text.isMissing() && cpuTemp.value) model.temperatureHeat = heatOfTemperature(*cpuTemp.value, chip.cpuTempF);
    model.rings[0] = loadRing(s.cpu ? s.cpu->overallLoad() : std::nullopt, cpuTemp, chip.cpuTempF);
    model.rings[1] = loadRing(s.gpu ? s.gpu->load : std::nullopt, gpuTemp, chip.gpuTempF);
    model.rings[2] = memoryRing(s.memory);
  }
  // A plain calm pill leaves the middle to the machine's name, yet its word is still spoken in the
  // label below. Without a pill word the label falls back to the as-of text.
  if (card.pill && card.pill->word() && !card.pill->isPlainCalm()) model.state = card.pill;
  model.accessibilityLabel = model.name + ", CPU " + spokenText(card.cpuTemp.text);
  if (card.pill && card.pill->word()) {
    model.accessibilityLabel += ", " + *card.pill->word();
  } else if (card.asOfText) {
    model.accessibilityLabel += ", " + *card.asOfText;
  }
  model.accessibilityValue = "CPU load " + spokenText(card.cpuLoad.text) + ", " + StatName::gpuActive.spoken() + " " +
                             spokenText(card.gpuLoad.text) + ", memory pressure " +
                             spokenText(card.memoryPressure.text);
  return model;
}

View Tile07Rings::body(BodyContext& cx) const {
  namespace R = Theme::Rings;
  const ColorScheme scheme = cx.environment().colorScheme;
  const Theme::Colors& c = Theme::colors(scheme);
  ViewList layers;
  const std::size_t count = std::min(model.rings.size(), R::radii.size());
  for (std::size_t i = 0; i < count; ++i) {
    const Ring ring = model.rings[i];
    const double radius = R::radii[i];
    const Color color = ring.color(scheme);
    // Drawn from its fill, radius and colour alone: a new temperature or name leaves the ring.
    const std::tuple<double, double, Color> look{ring.fraction, radius, color};
    // The ring's id is its radius cut to a whole number, so two radii must not share their whole
    // part.
    layers.push_back(Canvas(look, [fraction = ring.fraction, radius, color](GraphicsContext& g, Size size) {
                       const Point centre{size.width / 2, size.height / 2};
                       Path track;
                       track.addEllipse(Rect{{centre.x - radius, centre.y - radius}, {2 * radius, 2 * radius}});
                       g.stroke(track, color.withOpacity(R::trackOpacity), StrokeStyle{.lineWidth = R::strokeWidth});
                       // At zero the round line cap could still paint a dot, so only the track is
                       // left.
                       if (fraction <= 0) return;
                       Path arc;
                       // The arc starts at the top and runs clockwise: a fraction of 0.25 ends at
                       // 0 degrees, the three o'clock point.
                       arc.addArc(centre, radius, Angle::degrees(-90), Angle::degrees(-90 + 360 * fraction), true);
                       g.stroke(arc, color, StrokeStyle{.lineWidth = R::strokeWidth, .lineCap = LineCap::round});
                     })
                         .accessibilityHidden()
                         .id(ViewId(static_cast<int>(radius))));
    // The symbol sits at the top of its ring, where the arc begins, and is pushed after the canvas
    // so that it lies over the stroke.
    layers.push_back(SymbolSource::image(ringSymbol(i))
                         .font(Font::system(R::iconSize, FontWeight::bold))
                         .foregroundStyle(c.rings.iconColor)
                         .frame(FixedFrame{.width = R::iconSize, .height = R::iconSize})
                         .position(R::boxSize / 2, R::boxSize / 2 - radius)
                         .accessibilityHidden());
  }
  ViewList middle{Text("CPU").font(Font::system(R::partSize, FontWeight::semibold)).foregroundColor(c.text3),
                  View(ValueText(model.temperature, R::temperatureSize, R::temperatureUnitSize, FontWeight::semibold,
                                 FontWeight::semibold, model.temperatureColor(scheme), std::nullopt, 2))};
  if (model.state) {
    const StateStyle style = model.state->style(scheme);
    middle.push_back(View(StateMark{.style = style, .word = style.compactWord(), .size = 11}));
  } else {
    middle.push_back(Text(model.name).font(Font::system(R::nameSize, FontWeight::medium)).foregroundColor(c.text2).lineLimit(1));
  }
  layers.push_back(VStack(HorizontalAlignment::center, 0, std::move(middle)).offset(0, R::centerOffsetY));
  return ZStack(std::move(layers))
      .frame(FixedFrame{.width = R::boxSize, .height = R::boxSize})
      .accessibilityElement(AccessibilityChildBehavior::ignore)
      .accessibilityLabel(model.accessibilityLabel)
      .accessibilityValue(model.accessibilityValue);
}

}  // namespace vorbel
