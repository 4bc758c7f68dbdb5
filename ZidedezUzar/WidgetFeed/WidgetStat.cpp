/*
 * Connects each widget stat with its general stat kind, label, series key and value in a snapshot,
 * and builds the finished reading from them. widgetStatReading takes the value from
 * widgetStatValue and the kind from kind(), then lets StatReading judge it against the chip. A new
 * stat needs a case in each switch: otherwise its kind and series fall back to the CPU temperature
 * and its value to none.
 */
#include "ZidedezUzar/WidgetFeed/WidgetStat.h"

#include "ZidedezUzar/Snapshot/StatFormat.h"
#include "ZidedezUzar/Snapshot/StatName.h"

#include <cmath>

namespace vorbel {
namespace {

bool usable(double v) { return std::isfinite(v) && std::abs(v) <= 1e12; }

// NaN, infinities and magnitudes above 1e12 become no value.
std::optional<double> screened(std::optional<double> v) { return v && usable(*v) ? v : std::nullopt; }

}  // namespace

StatKind kind(WidgetStat stat) {
  switch (stat) {
    case WidgetStat::cpuTemp: return StatKind::cpuTemp;
    case WidgetStat::gpuTemp: return StatKind::gpuTemp;
    case WidgetStat::cpuLoad: return StatKind::cpuLoad;
    case WidgetStat::gpuLoad: return StatKind::gpuLoad;
    case WidgetStat::memoryPressure: return StatKind::memoryPressure;
    case WidgetStat::power: return StatKind::power;
  }
  return StatKind::cpuTemp;
}

const std::string& label(WidgetStat stat) { return name(kind(stat)).full(); }

SeriesKey series(WidgetStat stat) {
  switch (stat) {
    case WidgetStat::cpuTemp: return SeriesKey(SeriesKey::Case::cpuDieF);
    case WidgetStat::gpuTemp: return SeriesKey(SeriesKey::Case::gpuDieF);
    case WidgetStat::cpuLoad: return SeriesKey(SeriesKey::Case::cpuLoad);
    case WidgetStat::gpuLoad: return SeriesKey(SeriesKey::Case::gpuLoad);
    case WidgetStat::memoryPressure: return SeriesKey(SeriesKey::Case::memoryPressure);
    case WidgetStat::power: return SeriesKey(SeriesKey::Case::packageWatts);
  }
  return SeriesKey(SeriesKey::Case::cpuDieF);
}

std::optional<double> widgetStatValue(const MetricsSnapshot& s, WidgetStat stat) {
  switch (stat) {
    case WidgetStat::cpuTemp: return s.temperatures ? s.temperatures->cpuDieF : std::nullopt;
    case WidgetStat::gpuTemp: return s.temperatures ? s.temperatures->gpuDieF : std::nullopt;
    // Only the two loads are screened here; the other stats are returned as the snapshot holds
    // them.
    case WidgetStat::cpuLoad: return s.cpu ? screened(s.cpu->overallLoad()) : std::nullopt;
    case WidgetStat::gpuLoad: return s.gpu ? screened(s.gpu->load) : std::nullopt;
    case WidgetStat::memoryPressure: return s.memory ? s.memory->pressure : std::nullopt;
    case WidgetStat::power: return s.power ? s.power->packageWatts : std::nullopt;
  }
  return std::nullopt;
}

StatReading widgetStatReading(const MetricsSnapshot& s, WidgetStat stat, const ChipProfile& chip) {
  const std::optional<double> value = widgetStatValue(s, stat);
  StatReading reading = StatReading::make(kind(stat), value, chip, s.memory ? s.memory->pressureLevel : std::nullopt);
  // Package watts arrive unscreened, hence the second check. From 0.05 up to but not including
  // 0.95 W only the text is replaced, so 0.4 W gets the compact form and the level stays as
  // judged.
  if (stat == WidgetStat::power && value && usable(*value) && *value >= 0.05 && *value < 0.95) {
    reading.text = {StatFormat::compactWatts(*value, false), "W"};
  }
  return reading;
}

}  // namespace vorbel

std::size_t std::hash<vorbel::WidgetStatPick>::operator()(const vorbel::WidgetStatPick& pick) const noexcept {
  const std::size_t a = std::hash<std::string>{}(pick.machine.rawValue);
  const std::size_t b = std::hash<std::string_view>{}(vorbel::rawValue(pick.stat));
  // The shifts make the two parts count differently; a plain XOR would give zero whenever both
  // hashes were equal.
  return a ^ (b + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
}
