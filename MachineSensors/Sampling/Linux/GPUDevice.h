#pragma once
// The machine's GPU as the kernel's DRM and driver files describe it: the first card driven
// by amdgpu or i915, its clock levels and current clock, load and memory counters.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorbel {

struct GPUDevice {
  enum class Driver { amdgpu, i915 };
  Driver driver = Driver::amdgpu;
  std::filesystem::path card;    // .../class/drm/cardN
  std::filesystem::path device;  // the card's device folder
  std::string pciSlot;           // PCI_SLOT_NAME, as DRM fdinfo's drm-pdev gives it

  bool operator==(const GPUDevice&) const = default;
};

// The first card (by number) whose driver is amdgpu or i915; none otherwise.
std::optional<GPUDevice> findGPUDevice(const std::filesystem::path& root);

// The clock levels in MHz, ascending and distinct: amdgpu's pp_dpm_sclk levels, i915's lowest
// and highest (RPn, RP0) frequencies. Empty when unreadable.
std::vector<double> gpuClockLevelsMHz(const GPUDevice& device);

struct DPMLevels {
  std::vector<double> levelsMHz;  // in file order
  std::optional<double> currentMHz;  // the level marked with "*"
  bool operator==(const DPMLevels&) const = default;
};
// amdgpu's "N: 1800Mhz *" lines; none when malformed.
std::optional<DPMLevels> parseDPMLevels(std::string_view text);

// The first hwmon folder of a device (device/hwmon/hwmonN); none without one.
std::optional<std::filesystem::path> deviceHwmon(const std::filesystem::path& device);

}  // namespace vorbel
