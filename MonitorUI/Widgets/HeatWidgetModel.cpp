/*
 * Builds the figures and wording for the heat widget from a machine card and an optional ribbon of
 * past CPU temperatures. The constructor copies the card's texts, pairs each temperature with a
 * state, then walks the ribbon once to make the cells and track the hottest value. That pass runs
 * just for a live machine with a ribbon; otherwise the cells stay empty and the caption keeps its
 * plain wording. The spoken text is put together later from the same fields.
 */
#include "MonitorUI/Widgets/HeatWidgetModel.h"

#include "MonitorUI/Controls/ValueTextContent.h"
#include "MonitorUI/Widgets/StatWidgetModel.h"
#include "ZidedezUzar/Board/HeatBand.h"
#include "ZidedezUzar/Snapshot/StatFormat.h"
#include "ZidedezUzar/Snapshot/TemperatureUnit.h"

#include <algorithm>
#include <cmath>

namespace vorbel {

namespace {

std::optional<StateStyle> sensorState(const MachineCardModel& card, const CardReading& reading) {
  // Presence is tested first, so a machine that is not live shows its presence state whatever
  // level its reading carries. A live machine with an old or unrated reading gets no state at all.
  if (card.presence != MachineCardModel::Presence::live) return StatWidgetModel::notLiveState(card.presence);
  if (card.isOldReading || !reading.level) return std::nullopt;
  return StateStyle::of(*reading.level, ColorScheme::dark);
}

HeatWidgetModel::Sensor sensor(std::string label, std::string symbol, const MachineCardModel& card,
                               const CardReading& reading) {
  return {std::move(label), std::move(symbol), reading, sensorState(card, reading)};
}

std::string spokenSensor(const HeatWidgetModel::Sensor& s) {
  std::string text = s.label + " " + ValueTextContent::from(s.reading.text).spoken();
  if (s.state && s.state->word) text += ", " + *s.state->word;
  return text;
}

}  // namespace

HeatWidgetModel::HeatWidgetModel(const MachineCardModel& card,
                                 const std::optional<std::vector<std::optional<double>>>& heatRibbon)
    : machineName(card.name),
      asOfText(card.asOfText),
      presence(card.presence),
      status(card.status),
      cpu(sensor("CPU", "cpu", card, card.cpuTemp)),
      gpu(sensor("GPU", "custom.graphics.card", card, card.gpuTemp)),
      fans(card.fans),
      caption("Last 12 hours") {
  // The caption must already hold its default here, because this return and the one after the loop
  // both leave it unchanged.
  if (presence != MachineCardModel::Presence::live || !heatRibbon) return;
  const HeatThresholds& limits = card.entry.info.chip.cpuTempF;
  std::optional<std::size_t> hottestIndex;
  double hottestF = 0;
  cells.reserve(heatRibbon->size());
  for (std::size_t i = 0; i < heatRibbon->size(); ++i) {
    std::optional<double> t = saneWidgetNumber((*heatRibbon)[i]);
    if (!t) {
      // A missing or unusable value still takes a place, since a cell's index is its moment in
      // time.
      cells.push_back(std::nullopt);
      continue;
    }
    const double heat = heatOfTemperature(*t, limits);
    cells.push_back(Tile05HeatRibbonModel::Cell{heat, cellHeight(heat)});
    // Equal temperatures move the mark forward, so the latest of several equal peaks is named. The
    // index test lets the first usable value in even when it is below zero.
    if (!hottestIndex || *t >= hottestF) {
      hottestIndex = i;
      hottestF = *t;
    }
  }
  if (!hottestIndex) return;
  const TemperatureUnit unit = currentTemperatureUnit();
  hottest = StatFormat::temperatureText(hottestF, unit);
  // The newest slot counts as 0: in a ribbon of 72, index 71 gives 0 and index 65 gives 6, an hour
  // ago. An empty ribbon has returned by now, so the subtraction cannot wrap.
  const int slotsAgo = static_cast<int>(heatRibbon->size() - 1 - *hottestIndex);
  caption = "Hottest " + StatFormat::temperature(hottestF, unit) + ", " + agoText(slotsAgo);
}

double HeatWidgetModel::cellHeight(double heat) {
  // Heat 0.725 gives a rise of 0.5 and so a height of 25; heat above 1 is held at 40.
  const double rise = (heat - 0.45) / 0.55;
  return rise <= 0 ? 10 : 10 + 30 * std::min(rise, 1.0);
}

std::string HeatWidgetModel::agoText(int slotsAgo) {
  const int minutes = slotMinutes * slotsAgo;
  if (minutes == 0) return "just now";
  if (minutes < 60) return std::to_string(minutes) + " min ago";
  // Halves round up: 80 minutes reads as 1 h and 90 minutes as 2 h.
  return std::to_string(static_cast<int>(std::floor(minutes / 60.0 + 0.5))) + " h ago";
}

bool HeatWidgetModel::hasCells() const {
  return std::any_of(cells.begin(), cells.end(), [](const auto& c) { return c.has_value(); });
}

std::string HeatWidgetModel::spoken() const {
  std::string text = machineName + ", " + spokenSensor(cpu) + ", " + spokenSensor(gpu);
  if (fans != StatText::missing()) text += ", fans " + ValueTextContent::from(fans).spoken();
  if (hasCells()) text += ", " + caption;
  return text;
}

}  // namespace vorbel
