/*
 * Reports all system batteries as one: signed power on each read, and a cached answer on power
 * source and time left. listSupplies sorts the supplies into batteries and adapters and reopens
 * their files when the set changes. read then polls the present batteries, has readPowerSource
 * refresh the cache when it is due, and combines both. Each Reading points into batteries_, so the
 * supplies must not be listed again while readings are in use.
 */
#include "MachineSensors/Sampling/BatteryReader.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "MachineSensors/Sampling/Linux/KernelText.h"

namespace vorbel {
namespace {

namespace fs = std::filesystem;

std::optional<std::int64_t> number(KernelFile& file) {
  const auto text = file.read();
  return text ? KernelText::signedNumber(*text) : std::nullopt;
}

std::string word(const fs::path& path) {
  const auto text = readKernelText(path);
  return text ? std::string(KernelText::trimmed(*text)) : std::string();
}

}  // namespace

// The open files of one battery. A value whose file gives no number is simply absent, and watts
// and wattHoursLeft then try another pair of files or give none.
struct BatteryReader::Battery {
  KernelFile present, status, voltage, current, power, energy, charge, timeToEmpty;

  explicit Battery(const fs::path& folder)
      : present(folder / "present"),
        status(folder / "status"),
        voltage(folder / "voltage_now"),
        current(folder / "current_now"),
        power(folder / "power_now"),
        energy(folder / "energy_now"),
        charge(folder / "charge_now"),
        timeToEmpty(folder / "time_to_empty_now") {}

  std::string statusWord() {
    const auto text = status.read();
    return text ? std::string(KernelText::trimmed(*text)) : std::string();
  }

  // Microvolts times microamperes, or microwatts. Drivers disagree on the sign of the current,
  // so the charging state decides it when it is known.
  std::optional<double> watts(const std::string& state) {
    std::optional<double> watts;
    const auto volts = number(voltage);
    const auto amps = number(current);
    if (volts && amps) {
      // 12,000,000 microvolts times 2,000,000 microamperes is 2.4e13, so 24 W.
      watts = static_cast<double>(*volts) * static_cast<double>(*amps) / 1e12;
    } else if (const auto microwatts = number(power)) {
      watts = static_cast<double>(*microwatts) / 1e6;
    }
    if (!watts) return std::nullopt;
    // In any other state the driver's own sign stays.
    if (state == "Discharging") watts = -std::fabs(*watts);
    if (state == "Charging") watts = std::fabs(*watts);
    // An implausible value is dropped rather than clamped, so it adds nothing to the sum.
    if (std::fabs(*watts) > largestWatts) return std::nullopt;
    return watts;
  }

  // The energy left: microwatt-hours, or microampere-hours at the present voltage.
  std::optional<double> wattHoursLeft() {
    // 50,000,000 microwatt-hours are 50 Wh. By charge, 4,000,000 microampere-hours at 12,000,000
    // microvolts are 48 Wh.
    if (const auto microwattHours = number(energy)) return static_cast<double>(*microwattHours) / 1e6;
    const auto microampHours = number(charge);
    const auto volts = number(voltage);
    if (!microampHours || !volts) return std::nullopt;
    return static_cast<double>(*microampHours) * static_cast<double>(*volts) / 1e12;
  }
};

// A present battery at this instant.
struct BatteryReader::Reading {
  // Not owned; valid until listSupplies rebuilds batteries_.
  Battery* battery;
  std::string status;
  std::optional<double> watts;  // negative while discharging
};

namespace {

// The state that speaks for all batteries: discharging when any discharges, else charging when
// any charges, else the first that says more than "Unknown".
template <class Reading>
std::string combinedStatus(const std::vector<Reading>& batteries) {
  for (const char* state : {"Discharging", "Charging"}) {
    for (const Reading& battery : batteries) {
      if (battery.status == state) return state;
    }
  }
  for (const Reading& battery : batteries) {
    if (!battery.status.empty() && battery.status != "Unknown") return battery.status;
  }
  // Needs at least one battery, which read ensures by returning early when there is none.
  return batteries.front().status;
}

}  // namespace

BatteryReader::BatteryReader(const fs::path& root) : root_(root) { listSupplies(); }

// Defined here, where Battery is complete, as destroying its unique_ptrs requires.
BatteryReader::~BatteryReader() = default;

void BatteryReader::listSupplies() {
  std::error_code error;
  std::vector<fs::path> folders;
  for (const auto& entry : fs::directory_iterator(root_ / "sys/class/power_supply", error)) {
    folders.push_back(entry.path());
  }
  // Directory order is unspecified. Sorting lets the comparison below see an unchanged set as
  // equal.
  std::sort(folders.begin(), folders.end());
  std::vector<fs::path> batteries, adapters;
  for (const fs::path& folder : folders) {
    // Batteries of mice, keyboards and phones report the scope "Device".
    if (word(folder / "scope") == "Device") continue;
    (word(folder / "type") == "Battery" ? batteries : adapters).push_back(folder);
  }
  // An unchanged set keeps its open files and the cached power source.
  if (batteries == batteryFolders_ && adapters == adapterFolders_) return;
  batteryFolders_ = std::move(batteries);
  adapterFolders_ = std::move(adapters);
  batteries_.clear();
  for (const fs::path& folder : batteryFolders_) batteries_.push_back(std::make_unique<Battery>(folder));
  adaptersOnline_.clear();
  for (const fs::path& folder : adapterFolders_) adaptersOnline_.emplace_back(folder / "online");
  // The cached answer described the old set; clearing it makes the next refresh immediate.
  powerSource_.reset();
}

std::vector<BatteryReader::Reading> BatteryReader::readPresentBatteries() {
  std::vector<Reading> readings;
  for (const auto& battery : batteries_) {
    // Only a reported 0 skips the battery. A missing value does not equal 0, so a battery without
    // this file counts as present.
    if (number(battery->present) == 0) continue;
    const std::string status = battery->statusWord();
    readings.push_back({battery.get(), status, battery->watts(status)});
  }
  return readings;
}

std::optional<BatteryStats> BatteryReader::read() {
  // Comes before the readings are taken, since listing may destroy the batteries they point to.
  // The constructor has listed once, so this first happens on the 60th call.
  if (++calls_ % listSuppliesEvery == 0) listSupplies();
  const std::vector<Reading> batteries = readPresentBatteries();
  if (batteries.empty()) return std::nullopt;
  // tick_ advances only on reads that found a battery, so the refresh falls on ticks 0, 5, 10 and
  // so on, and on every read while there is no answer.
  if (!powerSource_ || tick_ % 5 == 0) powerSource_ = readPowerSource(batteries);

  BatteryStats stats{.watts = std::nullopt, .secondsToEmpty = std::nullopt, .isOnBattery = std::nullopt};
  for (const Reading& battery : batteries) {
    // Stays none when no battery reports its power, rather than becoming 0.
    if (battery.watts) stats.watts = stats.watts.value_or(0) + *battery.watts;
  }
  if (powerSource_) {
    stats.isOnBattery = powerSource_->isOnBattery;
    const auto minutes = powerSource_->minutesToEmpty;
    // An unknown power source still lets the time through; only a known charger suppresses it. 90
    // minutes become 5400 seconds.
    if (minutes && *minutes > 0 && stats.isOnBattery != false) {
      stats.secondsToEmpty = static_cast<double>(*minutes) * 60;
    }
  }
  ++tick_;
  return stats;
}

std::optional<PowerSourceReading> BatteryReader::readPowerSource(const std::vector<Reading>& batteries) {
  const std::string status = combinedStatus(batteries);
  PowerSourceReading reading;
  // A charger that is online decides; all chargers offline mean battery power.
  bool anyAdapter = false;
  for (KernelFile& online : adaptersOnline_) {
    const auto value = number(online);
    if (!value) continue;
    // An adapter whose state cannot be read does not count, so it cannot suggest battery power by
    // itself.
    anyAdapter = true;
    if (*value == 1) reading.isOnBattery = false;
  }
  if (anyAdapter && !reading.isOnBattery) reading.isOnBattery = true;
  // With no readable adapter the combined status decides, and a status not named here leaves the
  // source unknown.
  if (!anyAdapter) {
    if (status == "Discharging") reading.isOnBattery = true;
    if (status == "Charging" || status == "Full" || status == "Not charging") {
      reading.isOnBattery = false;
    }
  }

  // The kernel's own estimate covers its battery only.
  const auto kernelSeconds =
      batteries.size() == 1 ? number(batteries.front().battery->timeToEmpty) : std::nullopt;
  if (kernelSeconds) {
    // Whole minutes, rounded down: 5399 seconds give 89.
    reading.minutesToEmpty = *kernelSeconds / 60;
  } else if (status == "Discharging") {
    // What is left in all batteries over their present drain, in whole minutes.
    std::optional<double> wattHours;
    double drain = 0;
    for (const Reading& battery : batteries) {
      if (const auto left = battery.battery->wattHoursLeft()) wattHours = wattHours.value_or(0) + *left;
      if (battery.watts) drain += std::fabs(*battery.watts);
    }
    // 45 Wh at a drain of 10 W give 4.5 hours, so 270 minutes. Unknown energy or no drain gives
    // -1, which the range check below refuses.
    const double hours = wattHours && drain != 0 ? *wattHours / drain : -1;
    // The upper limit is checked before the cast, so the value is sure to fit the integer.
    if (std::isfinite(hours) && hours >= 0 && hours * 60 <= longestMinutesToEmpty) {
      reading.minutesToEmpty = static_cast<std::int64_t>(hours * 60);
    }
  }
  // Here for the kernel's estimate, as the computed one is already limited. An empty optional
  // compares below any value and stays empty.
  if (reading.minutesToEmpty > longestMinutesToEmpty) reading.minutesToEmpty.reset();
  if (!reading.isOnBattery && !reading.minutesToEmpty && status.empty()) return std::nullopt;
  return reading;
}

}  // namespace vorbel
