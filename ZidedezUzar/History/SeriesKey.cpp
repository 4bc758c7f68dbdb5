/*
 * Turns series keys into text ids and back, and turns a snapshot into pairs of key and value. id
 * and fromID share one name table, indexed by the case's number, so the table and the enum must
 * list the cases in the same order. forEachSample is the single walk over a snapshot: plain
 * readings pass through a small helper, keys with a payload go straight to the callback, and held
 * or non-finite readings are left out. samples runs that walk to fill a map.
 */
#include "ZidedezUzar/History/SeriesKey.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "ZidedezUzar/History/HistoryLevel.h"
#include "ZidedezUzar/Snapshot/MetricsSnapshot.h"

namespace vorbel {
namespace {

using Case = SeriesKey::Case;

// Each case's name, which is also its id or its id's prefix, in case order.
constexpr std::array<std::string_view, 38> caseNames{
    "cpuDieF", "gpuDieF", "cpuLoad", "coreTypeShare", "clusterLoad", "clusterClockMHz",
    "coreLoad", "cpuThrottleClockMHz", "cpuThrottleFullSpeedMHz", "cpuThrottleLoad",
    "thermalState", "thermalPressure", "lowPowerMode", "gpuLoad", "gpuClockMHz",
    "gpuFullSpeedMHz", "gpuMemoryUsedBytes", "cpuWatts", "gpuWatts", "aneWatts", "dramWatts",
    "packageWatts", "memoryPressure", "memoryPressureLevel", "memoryUsedBytes", "memoryAppBytes",
    "memoryWiredBytes", "memoryCompressedBytes", "memoryCachedBytes", "swapUsedBytes",
    "swapWriteBytesPerSecond", "networkInBytesPerSecond", "networkOutBytesPerSecond",
    "diskReadBytesPerSecond", "diskWriteBytesPerSecond", "batteryWatts", "tokensPerSecond",
    "fanRPM"};

// Indexes by the enum's value: coreLoad is case 6 and caseNames[6] is "coreLoad". A name added in
// a different place from its case would shift the ids after it.
std::string_view caseName(Case kind) { return caseNames[static_cast<std::size_t>(kind)]; }

// A new case with a payload must be listed here. Otherwise the plain constructor would accept it
// and fromID would take its bare name as a whole id.
bool hasPayload(Case kind) {
  switch (kind) {
    case Case::coreTypeShare:
    case Case::clusterLoad:
    case Case::clusterClockMHz:
    case Case::coreLoad:
    case Case::fanRPM:
      return true;
    default:
      return false;
  }
}

// A decimal 64-bit integer: an optional "+" or "-", then digits only, no overflow.
std::optional<std::int64_t> parseDecimal(std::string_view text) {
  // from_chars does not accept a leading "+", so it is removed first. A "-" after it is then no
  // sign but a bad digit, so "+-3" is refused.
  const bool plus = !text.empty() && text.front() == '+';
  if (plus) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  const bool negative = !plus && text.front() == '-';
  const std::string_view digits = negative ? text.substr(1) : text;
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  std::int64_t value = 0;
  // Parses the text with its minus sign still on, so the smallest 64-bit value reads correctly; a
  // number out of range comes back as an error.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool usable(std::optional<double> value) { return value && std::isfinite(*value); }

}  // namespace

SeriesKey::SeriesKey(Case plainCase) : case_(plainCase) {
  if (hasPayload(plainCase)) std::abort();
}

SeriesKey SeriesKey::coreTypeShare(CoreType type) {
  return {Case::coreTypeShare, static_cast<std::int64_t>(type), {}};
}
SeriesKey SeriesKey::clusterLoad(std::string clusterID) {
  return {Case::clusterLoad, 0, std::move(clusterID)};
}
SeriesKey SeriesKey::clusterClockMHz(std::string clusterID) {
  return {Case::clusterClockMHz, 0, std::move(clusterID)};
}
SeriesKey SeriesKey::coreLoad(std::int64_t coreIndex) { return {Case::coreLoad, coreIndex, {}}; }
SeriesKey SeriesKey::fanRPM(std::int64_t fanIndex) { return {Case::fanRPM, fanIndex, {}}; }

std::optional<CoreType> SeriesKey::coreType() const {
  if (case_ != Case::coreTypeShare) return std::nullopt;
  return static_cast<CoreType>(number_);
}

// A core type is written by its raw name, not by the number the key stores, so these ids do not
// depend on the order of the CoreType enum.
std::string SeriesKey::id() const {
  std::string text(caseName(case_));
  switch (case_) {
    case Case::coreTypeShare:
      return text + "." + std::string(rawValue(static_cast<CoreType>(number_)));
    case Case::clusterLoad:
    case Case::clusterClockMHz:
      return text + "." + text_;
    case Case::coreLoad:
    case Case::fanRPM:
      return text + "." + std::to_string(number_);
    default:
      return text;
  }
}

// Plain names must match the whole text. A bare payload name such as "coreLoad" is passed over in
// this loop and then fails below for want of a dot.
std::optional<SeriesKey> SeriesKey::fromID(std::string_view id) {
  for (std::size_t i = 0; i < caseNames.size(); ++i) {
    const auto kind = static_cast<Case>(i);
    if (!hasPayload(kind) && caseNames[i] == id) return SeriesKey(kind);
  }
  // Two pieces: leading dots skipped, the first piece up to the next dot, the rest after it.
  const std::size_t first = id.find_first_not_of('.');
  if (first == std::string_view::npos) return std::nullopt;
  id.remove_prefix(first);
  const std::size_t dot = id.find('.');
  // Only the first dot splits, so "clusterLoad.P0.x" gives the cluster id "P0.x". An id that ends
  // at that dot, such as "coreLoad.", names nothing.
  if (dot == std::string_view::npos || dot + 1 == id.size()) return std::nullopt;
  const std::string_view head = id.substr(0, dot);
  const std::string_view rest = id.substr(dot + 1);

  if (head == caseName(Case::coreTypeShare)) {
    const auto type = fromRawValue<CoreType>(rest);
    if (!type || !isClassed(*type)) return std::nullopt;
    return coreTypeShare(*type);
  }
  if (head == caseName(Case::clusterLoad)) return clusterLoad(std::string(rest));
  if (head == caseName(Case::clusterClockMHz)) return clusterClockMHz(std::string(rest));
  if (head == caseName(Case::coreLoad) || head == caseName(Case::fanRPM)) {
    const auto number = parseDecimal(rest);
    if (!number) return std::nullopt;
    return head == caseName(Case::coreLoad) ? coreLoad(*number) : fanRPM(*number);
  }
  return std::nullopt;
}

// The two groups match the two held flags in forEachSample: clock series follow cpuClocksHeld, GPU
// and power series follow powerAndGPUHeld. Keep both places in step when a series is added or
// moved.
IOReportParts SeriesKey::ioReportParts() const {
  switch (case_) {
    case Case::clusterClockMHz:
    case Case::cpuThrottleClockMHz:
    case Case::cpuThrottleFullSpeedMHz:
      return IOReportParts::cpuClocks();
    case Case::gpuLoad:
    case Case::gpuClockMHz:
    case Case::gpuFullSpeedMHz:
    case Case::gpuMemoryUsedBytes:
    case Case::cpuWatts:
    case Case::gpuWatts:
    case Case::aneWatts:
    case Case::dramWatts:
    case Case::packageWatts:
      return IOReportParts::powerAndGPU();
    default:
      return IOReportParts::none();
  }
}

void SeriesKey::forEachSample(const MetricsSnapshot& s,
                              const std::function<void(const SeriesKey&, double)>& body) {
  // For plain cases only, since the constructor aborts on a payload case. Code that calls body
  // directly must check for a finite value itself.
  auto record = [&](Case kind, std::optional<double> value) {
    if (usable(value)) body(SeriesKey(kind), *value);
  };
  // A snapshot without the flag counts as not held.
  const bool powerAndGPUHeld = s.powerAndGPUHeld.value_or(false);
  const bool cpuClocksHeld = s.cpuClocksHeld.value_or(false);
  auto unlessHeld = [](bool held, std::optional<double> value) {
    return held ? std::nullopt : value;
  };

  if (s.temperatures) {
    record(Case::cpuDieF, s.temperatures->cpuDieF);
    record(Case::gpuDieF, s.temperatures->gpuDieF);
  }

  if (s.cpu && !s.cpu->cores.empty()) {
    const auto& cores = s.cpu->cores;
    const double coreCount = static_cast<double>(cores.size());
    double total = 0;
    for (const auto& core : cores) {
      if (std::isfinite(core.load)) body(coreLoad(core.index), core.load);
      // The total also takes in a load that is not finite. cpuLoad then becomes non-finite too and
      // is dropped, as is the share of that core's class, while the other cores keep their own
      // values.
      total += core.load;
    }
    record(Case::cpuLoad, total / coreCount);
    // Divides by the count of all cores, not of the class: four cores at 0.5 in a machine of ten
    // give 2.0 / 10 = 0.2. The flag tells a class without cores, which records nothing, from an
    // idle one, which records 0.
    for (CoreType type : coreTypeClasses) {
      double sum = 0;
      bool any = false;
      for (const auto& core : cores) {
        if (core.type != type) continue;
        sum += core.load;
        any = true;
      }
      if (any && std::isfinite(sum / coreCount)) body(coreTypeShare(type), sum / coreCount);
    }
    // Clusters are read only when the snapshot has cores, because this loop sits inside that
    // check. A held clock leaves the cluster's load recorded.
    for (const auto& cluster : s.cpu->clusters) {
      if (std::isfinite(cluster.averageLoad)) body(clusterLoad(cluster.id), cluster.averageLoad);
      if (auto clock = unlessHeld(cpuClocksHeld, cluster.clockMHz); usable(clock)) {
        body(clusterClockMHz(cluster.id), *clock);
      }
    }
  }

  // Only the two clocks are subject to the hold; the throttle load is recorded regardless.
  const ThrottleSignals throttle = s.throttle();
  record(Case::cpuThrottleClockMHz, unlessHeld(cpuClocksHeld, throttle.cpuClockMHz));
  record(Case::cpuThrottleFullSpeedMHz, unlessHeld(cpuClocksHeld, throttle.cpuFullSpeedMHz));
  record(Case::cpuThrottleLoad, throttle.cpuLoad);

  if (s.thermalState) record(Case::thermalState, historyLevel(*s.thermalState));
  if (s.thermalPressure) record(Case::thermalPressure, historyLevel(*s.thermalPressure));
  if (s.lowPowerMode) record(Case::lowPowerMode, *s.lowPowerMode ? 1.0 : 0.0);

  if (s.gpu && !powerAndGPUHeld) {
    record(Case::gpuLoad, s.gpu->load);
    record(Case::gpuClockMHz, s.gpu->clockMHz);
    record(Case::gpuFullSpeedMHz, s.gpu->maxClockMHz);
    if (s.gpu->memoryUsedBytes) {
      record(Case::gpuMemoryUsedBytes, static_cast<double>(*s.gpu->memoryUsedBytes));
    }
  }
  if (s.power && !powerAndGPUHeld) {
    record(Case::cpuWatts, s.power->cpuWatts);
    record(Case::gpuWatts, s.power->gpuWatts);
    record(Case::aneWatts, s.power->aneWatts);
    record(Case::dramWatts, s.power->dramWatts);
    record(Case::packageWatts, s.power->packageWatts);
  }

  if (s.memory) {
    const MemoryStats& memory = *s.memory;
    record(Case::memoryPressure, memory.pressure);
    if (memory.pressureLevel) record(Case::memoryPressureLevel, historyLevel(*memory.pressureLevel));
    // Byte counts become doubles, which hold whole numbers exactly up to 2^53.
    record(Case::memoryUsedBytes, static_cast<double>(memory.usedBytes));
    record(Case::memoryAppBytes, static_cast<double>(memory.appBytes));
    record(Case::memoryWiredBytes, static_cast<double>(memory.wiredBytes));
    record(Case::memoryCompressedBytes, static_cast<double>(memory.compressedBytes));
    record(Case::memoryCachedBytes, static_cast<double>(memory.cachedBytes));
  }

  if (s.swap) record(Case::swapUsedBytes, static_cast<double>(s.swap->usedBytes));
  if (s.swapActivity) record(Case::swapWriteBytesPerSecond, s.swapActivity->writeBytesPerSecond);
  if (s.network) {
    record(Case::networkInBytesPerSecond, s.network->bytesInPerSecond);
    record(Case::networkOutBytesPerSecond, s.network->bytesOutPerSecond);
  }
  if (s.diskActivity) {
    record(Case::diskReadBytesPerSecond, s.diskActivity->readBytesPerSecond);
    record(Case::diskWriteBytesPerSecond, s.diskActivity->writeBytesPerSecond);
  }
  if (s.battery) record(Case::batteryWatts, s.battery->watts);

  // Adds up the runners that report a finite rate of 0 or more. Rates of 20, none and 0 give 20;
  // if no runner has a usable rate, nothing is recorded rather than 0.
  if (s.runners) {
    double sum = 0;
    bool any = false;
    for (const auto& runner : *s.runners) {
      const auto rate = runner.tokensPerSecond;
      if (!usable(rate) || *rate < 0) continue;
      sum += *rate;
      any = true;
    }
    if (any) record(Case::tokensPerSecond, sum);
  }

  if (s.fans) {
    for (const auto& fan : *s.fans) {
      if (std::isfinite(fan.rpm)) body(fanRPM(fan.index), fan.rpm);
    }
  }
}

// If the walk yields one key twice, as with two cores of the same index, the later value replaces
// the earlier.
std::unordered_map<SeriesKey, double> SeriesKey::samples(const MetricsSnapshot& snapshot) {
  std::unordered_map<SeriesKey, double> values;
  forEachSample(snapshot, [&](const SeriesKey& key, double value) { values[key] = value; });
  return values;
}

}  // namespace vorbel
