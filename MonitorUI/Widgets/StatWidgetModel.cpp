/*
 * Turns a machine card and a series of past values into the reading, state and line that stat
 * widgets show, and holds helpers the other widget models share. The constructor takes the live
 * snapshot first, and its presence decides the rest: with one, the state follows the reading's
 * level and the series becomes line values; without one, the state follows the machine's presence
 * and the line stays empty. Numbers pass through one filter before they are scaled.
 */
#include "MonitorUI/Widgets/StatWidgetModel.h"

#include "MonitorUI/Controls/ValueTextContent.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "ZidedezUzar/Board/HeatBand.h"
#include "ZidedezUzar/Snapshot/StatName.h"

#include <algorithm>
#include <cmath>

namespace vorbel {

namespace {

constexpr double kLargest = 1e12;

std::optional<StateStyle> liveState(WidgetStat stat, const CardReading& reading) {
  // Old readings get no state, so the old flag has to be set on the reading before this is called.
  if (reading.isOld || !reading.level) return std::nullopt;
  const HeatLevel level = *reading.level;
  switch (stat) {
    case WidgetStat::power: return StateStyle::power(level, ColorScheme::dark);
    case WidgetStat::memoryPressure: return StateStyle::memory(level, ColorScheme::dark);
    default: return StateStyle::of(level, ColorScheme::dark);
  }
}

}  // namespace

// Drops NaN, infinities and magnitudes above the limit, while negative numbers and the limit
// itself pass. Callers can then scale, compare and round the result without meeting a NaN.
std::optional<double> saneWidgetNumber(std::optional<double> value) {
  if (!value || !std::isfinite(*value) || std::abs(*value) > kLargest) return std::nullopt;
  return value;
}

// The pointer refers to the snapshot held by the card and is not owned by the caller, so it must
// not be kept longer than the card.
const MetricsSnapshot* liveSnapshot(const MachineCardModel& card) {
  if (card.presence != MachineCardModel::Presence::live || !card.entry.snapshot) return nullptr;
  return &*card.entry.snapshot;
}

std::optional<std::string> widgetStatLabelSymbol(WidgetStat stat) {
  switch (stat) {
    case WidgetStat::cpuTemp:
    case WidgetStat::cpuLoad: return "cpu";
    case WidgetStat::gpuTemp:
    case WidgetStat::gpuLoad: return "custom.graphics.card";
    default: return std::nullopt;
  }
}

const StateStyle& StatWidgetModel::notSetUp() {
  // The style is built on first use and kept for the rest of the program, so the returned
  // reference stays valid.
  static const StateStyle style = [] {
    const Theme::Colors& c = Theme::colors(ColorScheme::dark);
    StateStyle s;
    s.color = c.off;
    s.tint = c.offTint;
    s.word = "Not set up";
    s.symbolName = "circle.dashed";
    return s;
  }();
  return style;
}

std::optional<StateStyle> StatWidgetModel::notLiveState(MachineCardModel::Presence presence) {
  switch (presence) {
    // Live means there is no presence state to show. This is also the result for a live machine
    // that has no snapshot yet.
    case MachineCardModel::Presence::live: return std::nullopt;
    case MachineCardModel::Presence::waiting: return StateStyle::waiting(ColorScheme::dark);
    case MachineCardModel::Presence::offline: return StateStyle::offline(ColorScheme::dark);
    case MachineCardModel::Presence::notSetUp: return notSetUp();
  }
  return std::nullopt;
}

StatWidgetModel::StatWidgetModel(WidgetStat stat, const MachineCardModel& card,
                                 const std::optional<std::vector<std::optional<double>>>& series)
    : stat(stat), machineName(card.name), asOfText(card.asOfText), presence(card.presence), status(card.status) {
  const MetricsSnapshot* snapshot = liveSnapshot(card);
  const ChipProfile& chip = card.entry.info.chip;
  // The flag is false for just the two temperatures.
  const bool calmIsWhite = stat != WidgetStat::cpuTemp && stat != WidgetStat::gpuTemp;
  reading = CardReading::from(snapshot ? widgetStatReading(*snapshot, stat, chip) : StatReading::missing(), calmIsWhite);
  reading.isOld = card.isOldReading;
  state = snapshot ? liveState(stat, reading) : notLiveState(presence);
  if (snapshot) lastHour = lineValues(series.value_or(std::vector<std::optional<double>>{}), stat, chip);
}

std::vector<std::optional<double>> StatWidgetModel::lineValues(const std::vector<std::optional<double>>& series,
                                                               WidgetStat stat, const ChipProfile& chip) {
  std::vector<std::optional<double>> values;
  values.reserve(series.size());
  // Unusable values become gaps and keep their place, so the line's spacing in time is unchanged.
  for (const auto& v : series) values.push_back(saneWidgetNumber(v));
  switch (stat) {
    case WidgetStat::cpuTemp:
    case WidgetStat::gpuTemp: {
      const HeatThresholds& t = stat == WidgetStat::cpuTemp ? chip.cpuTempF : chip.gpuTempF;
      // The line spans a little below the warm limit to a little above the hot one. If those ends
      // were 100 and 200, a value of 150 would become 0.5 and 210 would become 1.1, as nothing is
      // clamped here.
      const double low = t.warmAt - TemperatureRamp::belowWarmF, high = t.hotAt + TemperatureRamp::aboveHotF;
      for (auto& v : values)
        if (v) v = (*v - low) / (high - low);
      break;
    }
    case WidgetStat::power: {
      double scale = 0;
      // A positive package limit gives a fixed scale: 45 W against 60 W is 0.75. Without one the
      // series' own largest value is the scale, so 10, 20 and 40 W become 0.25, 0.5 and 1.
      if (chip.cpuPackageLimitWatts && *chip.cpuPackageLimitWatts > 0) {
        scale = *chip.cpuPackageLimitWatts;
      } else {
        for (const auto& v : values)
          if (v) scale = std::max(scale, *v);
      }
      for (auto& v : values)
        if (v) v = scale > 0 ? *v / scale : 0.0;
      break;
    }
    // The remaining stats are passed on as filtered, with no scaling.
    default: break;
  }
  return values;
}

// A single known value is enough for a live machine's line not to count as flat; an empty series
// counts as flat.
bool StatWidgetModel::lineIsFlat() const {
  if (presence != MachineCardModel::Presence::live) return true;
  return std::none_of(lastHour.begin(), lastHour.end(), [](const auto& v) { return v.has_value(); });
}

std::string StatWidgetModel::spoken() const {
  std::string text = machineName + ", " + name(kind(stat)).full() + ", " + ValueTextContent::from(reading.text).spoken();
  // State and time are added only when present, so no stray commas are left in the sentence.
  if (state && state->word) text += ", " + *state->word;
  if (asOfText) text += ", " + *asOfText;
  return text;
}

}  // namespace vorbel
