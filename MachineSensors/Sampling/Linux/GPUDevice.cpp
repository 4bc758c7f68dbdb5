/*
 * Finds the graphics card in sysfs and reads its clock levels and monitor folder. findGPUDevice
 * tells which driver runs the card and where its files are; gpuClockLevelsMHz then uses that
 * driver to choose between amdgpu's level table, parsed by parseDPMLevels, and i915's two
 * frequency files. Nothing is kept between calls, and a file that cannot be read is skipped or
 * leaves the result empty.
 */
#include "MachineSensors/Sampling/Linux/GPUDevice.h"

#include <algorithm>
#include <map>

#include "MachineSensors/Sampling/Linux/KernelFile.h"
#include "MachineSensors/Sampling/Linux/KernelText.h"
#include "Platform/Base/TextTransform.h"

namespace vorbel {

namespace fs = std::filesystem;

namespace {

std::optional<std::uint64_t> numberIn(const fs::path& file) {
  const auto text = readKernelText(file);
  return text ? KernelText::unsignedNumber(*text) : std::nullopt;
}

// "KEY=value" of a uevent file.
std::string ueventValue(std::string_view text, std::string_view key) {
  while (!text.empty()) {
    const std::string_view line = KernelText::nextLine(text);
    // The "=" must follow the key at once, so "DRIVER" does not match a line such as "DRIVER_X=1".
    if (line.size() > key.size() && line.starts_with(key) && line[key.size()] == '=') {
      return std::string(line.substr(key.size() + 1));
    }
  }
  return {};
}

}  // namespace

std::optional<GPUDevice> findGPUDevice(const fs::path& root) {
  std::map<std::uint64_t, fs::path> cards;
  std::error_code error;
  // With the error code, a missing folder or a failed step ends the loop without an exception, and
  // the cards found so far are still used.
  for (fs::directory_iterator it(root / "sys/class/drm", error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (!name.starts_with("card")) continue;
    // cardN-DP-1 and the like are connectors, not cards.
    if (const auto number = KernelText::unsignedNumber(std::string_view(name).substr(4))) {
      // Ordered by number, so card2 is tried before card10.
      cards.emplace(*number, it->path());
    }
  }
  for (const auto& [number, card] : cards) {
    const auto uevent = readKernelText(card / "device/uevent");
    if (!uevent) continue;
    const std::string driver = ueventValue(*uevent, "DRIVER");
    GPUDevice device{GPUDevice::Driver::amdgpu, card, card / "device",
                     ueventValue(*uevent, "PCI_SLOT_NAME")};
    if (driver == "amdgpu") return device;
    if (driver == "i915") {
      device.driver = GPUDevice::Driver::i915;
      return device;
    }
  }
  return std::nullopt;
}

std::optional<DPMLevels> parseDPMLevels(std::string_view text) {
  DPMLevels levels;
  while (!text.empty()) {
    std::string_view line = KernelText::trimmed(KernelText::nextLine(text));
    if (line.empty()) continue;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    line.remove_prefix(colon + 1);
    // "1: 1800Mhz *" gives the word "1800Mhz" here and leaves " *", which marks the level as
    // current.
    std::string_view clock = KernelText::nextWord(line);
    const bool current = KernelText::trimmed(line) == "*";
    const std::size_t unit = clock.find_first_not_of("0123456789");
    // No unit at all, or no digits before it. One bad line rejects the whole text, so no partial
    // list is returned.
    if (unit == std::string_view::npos || unit == 0) return std::nullopt;
    if (asciiLowercased(clock.substr(unit)) != "mhz") return std::nullopt;
    const auto mhz = KernelText::unsignedNumber(clock.substr(0, unit));
    if (!mhz) return std::nullopt;
    levels.levelsMHz.push_back(static_cast<double>(*mhz));
    if (current) levels.currentMHz = static_cast<double>(*mhz);
  }
  if (levels.levelsMHz.empty()) return std::nullopt;
  return levels;
}

std::vector<double> gpuClockLevelsMHz(const GPUDevice& device) {
  std::vector<double> levels;
  if (device.driver == GPUDevice::Driver::amdgpu) {
    const auto text = readKernelText(device.device / "pp_dpm_sclk");
    const auto parsed = text ? parseDPMLevels(*text) : std::nullopt;
    if (parsed) levels = parsed->levelsMHz;
  } else {
    for (const char* file : {"gt_RPn_freq_mhz", "gt_RP0_freq_mhz"}) {
      // One missing file still leaves the other's level; a zero is not taken as a level.
      if (const auto mhz = numberIn(device.card / file); mhz && *mhz > 0) {
        levels.push_back(static_cast<double>(*mhz));
      }
    }
  }
  // unique drops only equal neighbours, so the sort has to come first.
  std::sort(levels.begin(), levels.end());
  levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
  return levels;
}

std::optional<fs::path> deviceHwmon(const fs::path& device) {
  std::error_code error;
  std::optional<fs::path> first;
  for (fs::directory_iterator it(device / "hwmon", error), end; !error && it != end;
       it.increment(error)) {
    // The smallest name as text wins, whatever order the folder is listed in.
    if (!first || it->path().filename() < first->filename()) first = it->path();
  }
  return first;
}

}  // namespace vorbel
