/*
 * Turns the hwmon folders into a list of keys and answers reads of those keys from the sensor
 * files. readHwmonInventory lists the sensors and classify gives them roles; adopt then derives
 * the keys from that inventory, and read finds the sensor behind a key by counting in the same
 * order. Each read first lists the monitors again if that is due, sooner when an earlier read
 * failed. The fan keys depend on "FNum": reading it fills fanSpeeds_, from which the "F<n>" keys
 * are answered.
 */
#include "MachineSensors/Sampling/Linux/HwmonKeyTable.h"

#include <algorithm>
#include <bit>
#include <map>

#include "MachineSensors/Sampling/Linux/KernelFile.h"
#include "MachineSensors/Sampling/Linux/KernelText.h"

namespace vorbel {

namespace fs = std::filesystem;

namespace {

// Some chips give this for a fan they cannot measure; real fans stay far below it.
constexpr double noFanReading = 65535;
constexpr std::string_view keyDigits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Writes the index as two base-36 digits: 0 gives "00", 35 gives "0Z" and 36 gives "10". 1296
// indexes fit before the digits repeat.
std::string indexedKey(std::string_view prefix, std::size_t index) {
  return std::string(prefix) + keyDigits[(index / keyDigits.size()) % keyDigits.size()] +
         keyDigits[index % keyDigits.size()];
}

std::string trimmedText(const fs::path& path) {
  const auto text = readKernelText(path);
  return text ? std::string(KernelText::trimmed(*text)) : std::string();
}

// Sensor files "<kind><n>_<suffix>" of one monitor, by number.
std::map<std::uint64_t, fs::path> numberedInputs(const fs::path& monitor, std::string_view kind) {
  std::map<std::uint64_t, fs::path> inputs;
  std::error_code error;
  for (fs::directory_iterator it(monitor, error), end; !error && it != end; it.increment(error)) {
    const std::string file = it->path().filename().string();
    if (!file.starts_with(kind) || !file.ends_with("_input")) continue;
    // The 6 is the length of "_input": "temp12_input" has 12 - 4 - 6 = 2 characters left, "12".
    const std::string_view digits =
        std::string_view(file).substr(kind.size(), file.size() - kind.size() - 6);
    if (const auto n = KernelText::unsignedNumber(digits)) inputs.emplace(*n, it->path());
  }
  return inputs;
}

using Role = HwmonTemperature::Role;

// Sets the roles of one monitor's sensors by its chip name and their labels. Sensors that match no
// rule keep the role they came with.
void classify(const std::string& monitor, std::vector<HwmonTemperature>& sensors) {
  const auto labelled = [&](std::string_view label) {
    return std::any_of(sensors.begin(), sensors.end(),
                       [&](const HwmonTemperature& s) { return s.name == monitor + " " + std::string(label); });
  };
  const auto mark = [&](auto&& isCPU, Role role) {
    for (HwmonTemperature& sensor : sensors) {
      // Each name is the monitor, a space and the label, so skipping one more character than the
      // monitor's length leaves the label.
      if (isCPU(std::string_view(sensor.name).substr(monitor.size() + 1))) sensor.role = role;
    }
  };
  if (monitor == "coretemp") {
    // With a package sensor present the single cores stay "other"; without one, every coretemp
    // sensor counts as CPU.
    const bool packages = std::any_of(sensors.begin(), sensors.end(), [](const auto& s) {
      return s.name.find(" Package id") != std::string::npos;
    });
    mark([&](std::string_view label) { return !packages || label.starts_with("Package id"); }, Role::cpu);
  } else if (monitor == "k10temp" || monitor == "zenpower") {
    // When both are present only "Tdie" counts, and "Tctl" stays "other" so that it cannot raise
    // the CPU maximum.
    const std::string_view die = labelled("Tdie") ? "Tdie" : "Tctl";
    mark([&](std::string_view label) { return label == die; }, Role::cpu);
  } else if (monitor == "cpu_thermal" || monitor == "cpu-thermal" || monitor == "soc_thermal") {
    mark([](std::string_view) { return true; }, Role::cpu);
  } else if (monitor == "amdgpu" || monitor == "radeon" || monitor == "nouveau") {
    mark([](std::string_view label) {
      return label == "edge" || label == "junction" || label.starts_with("temp");
    }, Role::gpu);
  }
}

// The float's bytes go lowest first: 1.0 is 0x3F800000 and becomes 00 00 80 3F. The "ui32" count
// in read goes highest first.
SMCValue floatValue(double number) {
  const auto raw = std::bit_cast<std::uint32_t>(static_cast<float>(number));
  return {"flt ", {std::uint8_t(raw), std::uint8_t(raw >> 8), std::uint8_t(raw >> 16),
                   std::uint8_t(raw >> 24)}};
}

std::optional<double> readNumber(const fs::path& path) {
  const auto text = readKernelText(path);
  if (!text) return std::nullopt;
  const auto value = KernelText::signedNumber(*text);
  if (!value) return std::nullopt;
  return static_cast<double>(*value);
}

}  // namespace

std::optional<double> readCelsius(const fs::path& input) {
  const auto milli = readNumber(input);
  if (!milli) return std::nullopt;
  return *milli / 1000.0;
}

HwmonInventory readHwmonInventory(const fs::path& root) {
  std::map<std::uint64_t, fs::path> monitors;
  std::error_code error;
  for (fs::directory_iterator it(root / "sys/class/hwmon", error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (!name.starts_with("hwmon")) continue;
    if (const auto n = KernelText::unsignedNumber(std::string_view(name).substr(5))) {
      // The map puts hwmon2 before hwmon10, so the key order does not depend on how the folder is
      // listed.
      monitors.emplace(*n, it->path());
    }
  }
  HwmonInventory inventory;
  for (const auto& [number, folder] : monitors) {
    const std::string monitor = trimmedText(folder / "name");
    // The name starts every sensor name and selects the rules in classify, so a monitor without
    // one is left out, its fans too.
    if (monitor.empty()) continue;
    std::vector<HwmonTemperature> sensors;
    for (const auto& [n, input] : numberedInputs(folder, "temp")) {
      std::string label = trimmedText(folder / ("temp" + std::to_string(n) + "_label"));
      if (label.empty()) label = "temp" + std::to_string(n);
      sensors.push_back({monitor + " " + label, input, Role::other});
    }
    classify(monitor, sensors);
    inventory.temperatures.insert(inventory.temperatures.end(), sensors.begin(), sensors.end());
    for (const auto& [n, input] : numberedInputs(folder, "fan")) {
      const std::string fan = "fan" + std::to_string(n);
      inventory.fans.push_back({input, folder / (fan + "_min"), folder / (fan + "_max")});
    }
  }
  return inventory;
}

// The inventory is taken as fresh, so the first rescan is counted from now. The clock is held by
// reference and must outlive the table.
HwmonKeyTable::HwmonKeyTable(fs::path root, HwmonInventory inventory, const Clock& clock)
    : root_(std::move(root)), clock_(clock), lastScan_(clock.now()) {
  adopt(std::move(inventory));
}

void HwmonKeyTable::adopt(HwmonInventory inventory) {
  inventory_ = std::move(inventory);
  keys_.clear();
  // The speeds hold indexes into the old inventory, so they must go with it; the fan keys then
  // fail until "FNum" is read again.
  fanSpeeds_.clear();
  const auto& sensors = inventory_.temperatures;
  if (std::any_of(sensors.begin(), sensors.end(), [](const auto& s) { return s.role == Role::cpu; })) {
    keys_.push_back("TCMz");
  }
  std::size_t gpu = 0, other = 0;
  for (const HwmonTemperature& sensor : sensors) {
    // Each role has its own counter, in inventory order; celsiusOf in read counts the same way, so
    // the two must change together.
    if (sensor.role == Role::gpu) keys_.push_back(indexedKey("Tg", gpu++));
    if (sensor.role == Role::other) keys_.push_back(indexedKey("Ts", other++));
  }
  if (!inventory_.fans.empty()) keys_.push_back("FNum");
  for (std::size_t fan = 0; fan < std::min(inventory_.fans.size(), maxFans); ++fan) {
    for (const char* suffix : {"Ac", "Mn", "Mx"}) keys_.push_back("F" + std::to_string(fan) + suffix);
  }
}

std::unique_ptr<SMCKeyTable> HwmonKeyTable::open(const fs::path& root, const Clock& clock) {
  HwmonInventory inventory = readHwmonInventory(root);
  if (inventory.temperatures.empty() && inventory.fans.empty()) return nullptr;
  return std::make_unique<HwmonKeyTable>(root, std::move(inventory), clock);
}

void HwmonKeyTable::rescanWhenDue() {
  const Instant now = clock_.now();
  // A failed read shortens the wait from 60 to 10 seconds since the last scan, not since the
  // failure: one at 25 seconds makes the next read scan at once.
  if (now - lastScan_ < (readFailed_ ? rescanAfterFailedRead : rescanEvery)) return;
  lastScan_ = now;
  readFailed_ = false;
  HwmonInventory inventory = readHwmonInventory(root_);
  // An unchanged inventory keeps the keys and the fan speeds already read.
  if (inventory != inventory_) adopt(std::move(inventory));
}

std::optional<double> HwmonKeyTable::readCelsiusNoting(const fs::path& input) {
  const auto celsius = readCelsius(input);
  if (!celsius) readFailed_ = true;
  return celsius;
}

// Fills the slots without gaps: if fan 1 of fans 0, 1 and 2 fails, slot 0 is fan 0 and slot 1 is
// fan 2. A value outside the range is skipped but does not count as a failed read, so it brings no
// early rescan.
void HwmonKeyTable::readFanSpeeds() {
  fanSpeeds_.clear();
  for (std::size_t fan = 0; fan < inventory_.fans.size() && fanSpeeds_.size() < maxFans; ++fan) {
    const auto rpm = readNumber(inventory_.fans[fan].input);
    if (!rpm) readFailed_ = true;
    if (rpm && *rpm >= 0 && *rpm < noFanReading) fanSpeeds_.push_back({fan, *rpm});
  }
}

SMCReadResult HwmonKeyTable::readFanKey(const std::string& key) const {
  // read has already found the key in keys_, so the second character is a digit.
  const auto slot = static_cast<std::size_t>(key[1] - '0');
  if (slot >= fanSpeeds_.size()) return SMCFailed{};
  const FanSpeed& speed = fanSpeeds_[slot];
  const std::string_view what = std::string_view(key).substr(2);
  // The speed is the one stored at the last "FNum"; the limits are read from their files on each
  // call.
  if (what == "Ac") return floatValue(speed.rpm);
  const HwmonFan& fan = inventory_.fans[speed.fan];
  const auto number = readNumber(what == "Mn" ? fan.min : fan.max);
  if (!number) return SMCFailed{};
  return floatValue(*number);
}

std::optional<std::string> HwmonKeyTable::keyName(std::uint32_t index) {
  if (index >= keys_.size()) return std::nullopt;
  return keys_[index];
}

SMCReadResult HwmonKeyTable::read(const std::string& key) {
  // Comes before the key is looked up, so that the lookup and the sensors both use the current
  // inventory.
  rescanWhenDue();
  if (key == "#KEY") {
    const auto count = static_cast<std::uint32_t>(keys_.size());
    return SMCValue{"ui32", {std::uint8_t(count >> 24), std::uint8_t(count >> 16),
                             std::uint8_t(count >> 8), std::uint8_t(count)}};
  }
  // Fans that are not exposed are unknown, not absent: without fan inputs "FNum" fails, and so
  // it does while none of them gives a speed.
  if (key == "FNum") {
    if (inventory_.fans.empty()) return SMCFailed{};
    readFanSpeeds();
    if (fanSpeeds_.empty()) return SMCFailed{};
    // At most maxFans, 10, so the count fits in one byte.
    return SMCValue{"ui8 ", {std::uint8_t(fanSpeeds_.size())}};
  }
  // Beyond this point the key has the form adopt gave it, which the character indexing below
  // relies on.
  if (std::find(keys_.begin(), keys_.end(), key) == keys_.end()) return SMCNoSuchKey{};
  if (key.starts_with("F")) return readFanKey(key);
  const auto celsiusOf = [&](Role role, std::size_t index) -> std::optional<double> {
    std::size_t seen = 0;
    for (const HwmonTemperature& sensor : inventory_.temperatures) {
      if (sensor.role == role && seen++ == index) return readCelsiusNoting(sensor.input);
    }
    return std::nullopt;
  };
  std::optional<double> number;
  if (key == "TCMz") {
    for (const HwmonTemperature& sensor : inventory_.temperatures) {
      if (sensor.role != Role::cpu) continue;
      // A sensor that fails is passed over and the hottest of the others is given. The first
      // reading starts the maximum, so values below zero work too.
      if (const auto celsius = readCelsiusNoting(sensor.input)) number = std::max(number.value_or(*celsius), *celsius);
    }
  } else {
    // Reverses indexedKey: "Tg10" gives 1 * 36 + 0 = 36.
    const std::size_t index = keyDigits.find(key[2]) * keyDigits.size() + keyDigits.find(key[3]);
    number = celsiusOf(key.starts_with("Tg") ? Role::gpu : Role::other, index);
  }
  if (!number) return SMCFailed{};
  return floatValue(*number);
}

}  // namespace vorbel
