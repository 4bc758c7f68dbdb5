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
};

BatteryReader::BatteryReader(const fs::path& root) {
  const fs::path supplies = root / "sys/class/power_supply";
  std::error_code error;
  std::vector<fs::path> folders;
  for (const auto& entry : fs::directory_iterator(supplies, error)) folders.push_back(entry.path());
  std::sort(folders.begin(), folders.end());
  for (const fs::path& folder : folders) {
    // Batteries of mice, keyboards and phones report the scope "Device".
    if (word(folder / "scope") == "Device") continue;
    if (word(folder / "type") == "Battery") {
      if (!battery_) battery_ = std::make_unique<Battery>(folder);
    } else {
      adaptersOnline_.emplace_back(folder / "online");
    }
  }
}

BatteryReader::~BatteryReader() = default;

std::optional<BatteryStats> BatteryReader::read() {
  if (!battery_) return std::nullopt;
  if (number(battery_->present) == 0) return std::nullopt;
  if (!powerSource_ || tick_ % 5 == 0) powerSource_ = readPowerSource();

  // Microvolts times microamperes, or microwatts. Drivers disagree on the sign of the current,
  // so the charging state decides it when it is known.
  std::optional<double> watts;
  const auto volts = number(battery_->voltage);
  const auto amps = number(battery_->current);
  if (volts && amps) {
    watts = static_cast<double>(*volts) * static_cast<double>(*amps) / 1e12;
  } else if (const auto microwatts = number(battery_->power)) {
    watts = static_cast<double>(*microwatts) / 1e6;
  }
  if (watts) {
    const std::string status = battery_->statusWord();
    if (status == "Discharging") watts = -std::fabs(*watts);
    if (status == "Charging") watts = std::fabs(*watts);
    if (std::fabs(*watts) > largestWatts) watts.reset();
  }

  BatteryStats stats{.watts = watts, .secondsToEmpty = std::nullopt, .isOnBattery = std::nullopt};
  if (powerSource_) {
    stats.isOnBattery = powerSource_->isOnBattery;
    const auto minutes = powerSource_->minutesToEmpty;
    if (minutes && *minutes > 0 && stats.isOnBattery != false) {
      stats.secondsToEmpty = static_cast<double>(*minutes) * 60;
    }
  }
  ++tick_;
  return stats;
}

std::optional<PowerSourceReading> BatteryReader::readPowerSource() {
  const std::string status = battery_->statusWord();
  PowerSourceReading reading;
  // A charger that is online decides; all chargers offline mean battery power.
  bool anyAdapter = false;
  for (KernelFile& online : adaptersOnline_) {
    const auto value = number(online);
    if (!value) continue;
    anyAdapter = true;
    if (*value == 1) reading.isOnBattery = false;
  }
  if (anyAdapter && !reading.isOnBattery) reading.isOnBattery = true;
  if (!anyAdapter) {
    if (status == "Discharging") reading.isOnBattery = true;
    if (status == "Charging" || status == "Full" || status == "Not charging") {
      reading.isOnBattery = false;
    }
  }

  if (const auto seconds = number(battery_->timeToEmpty)) {
    reading.minutesToEmpty = *seconds / 60;
  } else if (status == "Discharging") {
    // The kernel gives no estimate: what is left over the present drain, in whole minutes.
    const auto energy = number(battery_->energy);
    const auto power = number(battery_->power);
    const auto charge = number(battery_->charge);
    const auto current = number(battery_->current);
    std::optional<double> hours;
    if (energy && power && *power != 0) {
      hours = static_cast<double>(*energy) / std::fabs(static_cast<double>(*power));
    } else if (charge && current && *current != 0) {
      hours = static_cast<double>(*charge) / std::fabs(static_cast<double>(*current));
    }
    if (hours && std::isfinite(*hours) && *hours >= 0 && *hours < 1e6) {
      reading.minutesToEmpty = static_cast<std::int64_t>(*hours * 60);
    }
  }
  if (!reading.isOnBattery && !reading.minutesToEmpty && status.empty()) return std::nullopt;
  return reading;
}

}  // namespace vorbel
