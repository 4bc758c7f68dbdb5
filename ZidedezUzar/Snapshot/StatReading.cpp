/*
 * Turns a raw stat value into what is shown: a text, the figure behind that text and, for some
 * kinds, a heat level. StatReading::make picks a helper by kind, and a value that is absent or
 * unusable ends as the missing reading. Two paths lead to the figure: some helpers round first and
 * build the text from the rounded number, while others format first and let fromText read the
 * figure back out of the text. The only shared state it reads is the process-wide temperature
 * unit.
 */
#include "ZidedezUzar/Snapshot/StatReading.h"

#include <cmath>
#include <cstdint>

#include "ZidedezUzar/Board/ChipProfile.h"
#include "ZidedezUzar/Board/LoadThresholds.h"
#include "ZidedezUzar/Snapshot/StatFormat.h"

namespace vorbel {

namespace {

// A formatted text read back: its value is the figure as shown, in the unit shown.
StatReading fromText(StatText text) {
  // The dash of a missing text is no number, so it is turned away before the figure is parsed.
  if (text.isMissing()) return StatReading::missing();
  const auto value = StatFormat::figure(text.number);
  if (!value) return StatReading::missing();
  return {std::move(text), value, std::nullopt};
}

// An unusable or negative value becomes none; zero passes.
std::optional<double> nonNegative(std::optional<double> value) {
  value = StatFormat::sane(value);
  if (value && *value < 0) return std::nullopt;
  return value;
}

// A usable value rounded to a whole number that is not negative.
std::optional<double> wholeCount(std::optional<double> value) {
  value = StatFormat::sane(value);
  if (!value) return std::nullopt;
  const double rounded = std::round(*value);
  // The test follows the rounding, so -0.4 becomes -0 and passes as zero, while -0.5 rounds away
  // from zero to -1 and gives none.
  if (rounded < 0) return std::nullopt;
  return rounded;
}

// The cast to an integer drops the decimals to_string would print for a double, and turns -0 into
// "0".
std::string digits(double whole) { return std::to_string(static_cast<std::int64_t>(whole)); }

// A share shown as a whole percent; its value is that percent as a fraction.
StatReading share(double value, std::optional<HeatLevel> level) {
  const double percentage = value * 100;
  // Checked after the multiplication, because the percentage is the number that gets rounded and
  // printed.
  if (!StatFormat::sane(percentage)) return StatReading::missing();
  const double shown = std::round(percentage) / 100;
  return {StatFormat::percentText(shown), shown, level};
}

// The level is judged on the same rounded share that is printed, so colour and text agree at a
// threshold: 0.896 is judged as 0.90 and shown as 90 percent.
StatReading load(double value) {
  const double shown = std::round(value * 100) / 100;
  return share(value, LoadThresholds::cpuAndGPU.level(shown));
}

// A limit to judge a share against: present, above 0 and usable.
std::optional<double> usableLimit(std::optional<double> limit) {
  limit = StatFormat::sane(limit);
  if (limit && *limit > 0) return limit;
  return std::nullopt;
}

// Whole watts are both shown and judged: 44.6 W against a limit of 50 W counts as 45 / 50 = 0.9.
// Without a usable limit the watts still show, with no level.
StatReading power(double value, const ChipProfile& chip) {
  const auto watts = wholeCount(value);
  if (!watts) return StatReading::missing();
  std::optional<HeatLevel> level;
  if (const auto limit = usableLimit(chip.cpuPackageLimitWatts)) {
    level = LoadThresholds::cpuAndGPU.level(*watts / *limit);
  }
  return {{digits(*watts), "W"}, *watts, level};
}

StatReading memorySize(double value) {
  if (!nonNegative(value)) return StatReading::missing();
  return fromText(StatFormat::memoryText(static_cast<std::uint64_t>(value)));
}

// The level comes from the unrounded value divided by the limit, so both must be in the same unit.
// A missing reading stays without a level.
StatReading gpuMemory(double value, std::optional<double> gpuMemoryLimit) {
  StatReading reading = memorySize(value);
  const auto limit = usableLimit(gpuMemoryLimit);
  if (!reading.text.isMissing() && limit) {
    reading.level = LoadThresholds::gpuMemoryShare.level(value / *limit);
  }
  return reading;
}

std::optional<HeatLevel> pressureHeat(std::optional<MemoryPressureLevel> level) {
  if (!level) return std::nullopt;
  switch (*level) {
    case MemoryPressureLevel::normal: return HeatLevel::calm;
    case MemoryPressureLevel::warn: return HeatLevel::warm;
    case MemoryPressureLevel::critical: return HeatLevel::hot;
  }
  // Reached only by a number outside the three enumerators.
  return std::nullopt;
}

}  // namespace

// The heat level is judged in °F even when the text is in Celsius, and the stored value stays in
// °F too. Changing the unit therefore alters the text but neither the value nor the level.
StatReading StatReading::temperature(std::optional<double> fahrenheit,
                                     const HeatThresholds& thresholds) {
  const auto usable = StatFormat::sane(fahrenheit);
  if (!usable) return missing();
  const double rounded = std::round(*usable);
  return {StatFormat::temperatureText(rounded, currentTemperatureUnit()), rounded,
          thresholds.level(rounded)};
}

StatReading StatReading::make(StatKind kind, std::optional<double> value, const ChipProfile& chip,
                              std::optional<MemoryPressureLevel> pressureLevel,
                              std::optional<bool> slowedByHeat,
                              std::optional<double> gpuMemoryLimit) {
  if (!value) return missing();
  const double v = *value;
  switch (kind) {
    case StatKind::cpuTemp: return temperature(v, chip.cpuTempF);
    case StatKind::gpuTemp: return temperature(v, chip.gpuTempF);
    case StatKind::fans: {
      const auto rpm = wholeCount(v);
      return rpm ? fromText(StatFormat::rpmText(*rpm)) : missing();
    }
    case StatKind::cpuLoad:
    case StatKind::gpuLoad:
    case StatKind::coreLoads: return load(v);
    case StatKind::gpuClock: {
      std::optional<HeatLevel> level;
      // Three cases: slowed is hot, not slowed is calm, and unknown leaves the clock uncoloured.
      if (slowedByHeat) level = *slowedByHeat ? HeatLevel::hot : HeatLevel::calm;
      return share(v, level);
    }
    case StatKind::power: return power(v, chip);
    case StatKind::gpuMemory: return gpuMemory(v, gpuMemoryLimit);
    case StatKind::memoryPressure: return share(v, pressureHeat(pressureLevel));
    case StatKind::swap:
    case StatKind::aiMemory: return memorySize(v);
    case StatKind::networkDown:
    case StatKind::networkUp:
    case StatKind::diskRead:
    case StatKind::diskWrite: return fromText(StatFormat::networkRateText(v));
    case StatKind::modelsLoaded: {
      const auto count = wholeCount(v);
      // A count has no unit, yet its digits never equal the dash, so the text is not taken for a
      // missing one.
      return count ? fromText({digits(*count), ""}) : missing();
    }
    case StatKind::swapActivity: return fromText(StatFormat::megabytesPerSecondText(v));
    case StatKind::batteryPower: return fromText(StatFormat::batteryWattsText(v));
    case StatKind::tokensPerSecond: return fromText(StatFormat::tokensPerSecondText(v));
    // These kinds give the missing reading even when a value is passed.
    case StatKind::cpuClock:
    case StatKind::throttle:
    case StatKind::neuralEngine:
    case StatKind::memoryUsed:
    case StatKind::memoryBreakdown:
    case StatKind::diskFree:
    case StatKind::topCPUApps:
    case StatKind::topMemoryApps:
    case StatKind::aiModels: return missing();
  }
  return missing();
}

}  // namespace vorbel
