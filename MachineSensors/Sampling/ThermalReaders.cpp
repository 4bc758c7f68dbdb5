/*
 * Turns the kernel's trip points and package throttle counters into one pressure level.
 * Construction walks sysfs once, keeping just the zones with a usable trip point and one throttle
 * counter per package; each `read()` then takes fresh temperatures and counts and reports the
 * worst level found. The throttle total carries over between reads, so a result depends on the
 * previous call too. The `std::max` calls rely on `ThermalPressure` being ordered from mildest to
 * worst.
 */
#include "MachineSensors/Sampling/ThermalReaders.h"

#include <algorithm>
#include <set>

#include "MachineSensors/Sampling/Linux/KernelText.h"

namespace vorbel {
namespace {

namespace fs = std::filesystem;

std::optional<ThermalPressure> levelOfTripType(std::string_view type) {
  if (type == "active") return ThermalPressure::moderate;
  if (type == "passive") return ThermalPressure::heavy;
  if (type == "hot") return ThermalPressure::trapping;
  if (type == "critical") return ThermalPressure::sleeping;
  return std::nullopt;
}

// A folder that cannot be opened gives an empty list, since the iterator then starts at its end.
// Sorting is by path text, so cpu10 comes before cpu2.
std::vector<fs::path> sortedEntries(const fs::path& folder, std::string_view prefix) {
  std::vector<fs::path> entries;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    if (entry.path().filename().string().starts_with(prefix)) entries.push_back(entry.path());
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

}  // namespace

// Takes the worst trip point reached, whatever their order: with moderate at 60000 and heavy at
// 90000, 92000 gives heavy and 59999 nominal.
ThermalPressure zoneLevel(std::int64_t milliCelsius, const std::vector<TripPoint>& trips) {
  ThermalPressure level = ThermalPressure::nominal;
  for (const TripPoint& trip : trips) {
    if (milliCelsius >= trip.milliCelsius) level = std::max(level, trip.level);
  }
  return level;
}

ThermalState thermalStateFor(ThermalPressure pressure) {
  switch (pressure) {
    case ThermalPressure::nominal: return ThermalState::nominal;
    case ThermalPressure::moderate: return ThermalState::fair;
    case ThermalPressure::heavy: return ThermalState::serious;
    case ThermalPressure::trapping:
    case ThermalPressure::sleeping: return ThermalState::critical;
  }
  return ThermalState::nominal;
}

struct ThermalSignals::Zone {
  KernelFile temperature;
  std::vector<TripPoint> trips;
  explicit Zone(const fs::path& folder) : temperature(folder / "temp") {}
};

ThermalSignals::ThermalSignals(const fs::path& root) {
  for (const fs::path& folder : sortedEntries(root / "sys/class/thermal", "thermal_zone")) {
    auto zone = std::make_unique<Zone>(folder);
    for (int trip = 0;; ++trip) {
      const std::string name = "trip_point_" + std::to_string(trip);
      const auto type = readKernelText(folder / (name + "_type"));
      const auto temp = readKernelText(folder / (name + "_temp"));
      // Trip points are numbered without gaps, so the first missing file ends the list.
      if (!type || !temp) break;
      const auto level = levelOfTripType(KernelText::trimmed(*type));
      const auto milliCelsius = KernelText::signedNumber(*temp);
      // Unused trip points read as 0 or below.
      if (level && milliCelsius && *milliCelsius > 0) zone->trips.push_back({*milliCelsius, *level});
    }
    if (!zone->trips.empty()) zones_.push_back(std::move(zone));
  }
  std::set<std::string> packages;
  for (const fs::path& cpu : sortedEntries(root / "sys/devices/system/cpu", "cpu")) {
    const fs::path counter = cpu / "thermal_throttle/package_throttle_count";
    std::error_code error;
    if (!fs::exists(counter, error)) continue;
    const auto package = readKernelText(cpu / "topology/physical_package_id");
    // CPUs of one package share its counter, so only the first one found is kept; CPUs without a
    // readable package id count as one package.
    if (!packages.insert(package ? std::string(KernelText::trimmed(*package)) : "").second) continue;
    throttleCounters_.emplace_back(counter);
  }
}

// Defined here, where `Zone` is complete, because the `unique_ptr`s must be able to delete it.
ThermalSignals::~ThermalSignals() = default;

std::optional<ThermalPressure> ThermalSignals::read() {
  std::optional<ThermalPressure> level;
  for (const auto& zone : zones_) {
    const auto text = zone->temperature.read();
    const auto milliCelsius = text ? KernelText::signedNumber(*text) : std::nullopt;
    if (!milliCelsius) continue;
    level = std::max(level.value_or(ThermalPressure::nominal), zoneLevel(*milliCelsius, zone->trips));
  }
  std::optional<std::uint64_t> throttles;
  for (KernelFile& counter : throttleCounters_) {
    const auto text = counter.read();
    const auto count = text ? KernelText::unsignedNumber(*text) : std::nullopt;
    if (count) throttles = throttles.value_or(0) + *count;
  }
  if (throttles) {
    level = level.value_or(ThermalPressure::nominal);
    // The counters only accumulate, so a single total says nothing about now. The first read just
    // sets the baseline; going from 5 to 7 gives heavy for that read, and staying at 7 does not.
    if (previousThrottles_ && *throttles > *previousThrottles_) {
      level = std::max(*level, ThermalPressure::heavy);
    }
  }
  previousThrottles_ = throttles;
  last_ = level;
  return level;
}

}  // namespace vorbel
