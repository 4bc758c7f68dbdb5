#pragma once
// Thermal pressure and thermal state from the kernel's thermal zones and the processors'
// thermal throttle counters, and Low Power Mode from the active power profile.
//
// Pressure levels: a zone at or above an active (fan) trip point is moderate; at or above a
// passive trip point (the kernel slows the CPU), or a throttle counter that rose since the
// previous read, is heavy; a hot trip point is trapping; a critical one (the kernel shuts
// down) is sleeping. A machine with neither trip points nor throttle counters gives nothing.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MachineSensors/Sampling/Linux/KernelFile.h"
#include "ZidedezUzar/Snapshot/ThermalPressure.h"
#include "ZidedezUzar/Snapshot/ThermalState.h"

namespace vorbel {

struct TripPoint {
  std::int64_t milliCelsius = 0;
  ThermalPressure level = ThermalPressure::nominal;
  bool operator==(const TripPoint&) const = default;
};

// The worst level of one zone at a temperature.
ThermalPressure zoneLevel(std::int64_t milliCelsius, const std::vector<TripPoint>& trips);

// The process-level thermal state that matches a pressure level.
ThermalState thermalStateFor(ThermalPressure pressure);

// Reads the zones' temperatures and the throttle counters; the trip points are read once.
class ThermalSignals {
 public:
  explicit ThermalSignals(const std::filesystem::path& root = "/");
  ~ThermalSignals();

  // A fresh reading, also kept as `last()`.
  std::optional<ThermalPressure> read();
  std::optional<ThermalPressure> last() const { return last_; }

 private:
  struct Zone;
  std::vector<std::unique_ptr<Zone>> zones_;
  std::vector<KernelFile> throttleCounters_;  // one per processor package
  std::optional<std::uint64_t> previousThrottles_;
  std::optional<ThermalPressure> last_;
};

// Low Power Mode is on while the power profile daemon's active profile is "power-saver".
// The query gives the active profile, or none when no daemon answers.
using PowerProfileQuery = std::function<std::optional<std::string>()>;

class LowPowerModeReader {
 public:
  static constexpr std::string_view powerSaver = "power-saver";

  explicit LowPowerModeReader(PowerProfileQuery query) : query_(std::move(query)) {}
  bool read() const { return query_ && query_() == powerSaver; }

 private:
  PowerProfileQuery query_;
};

}  // namespace vorbel
