#pragma once
// IOReport channels from the kernel's own counters, for the IOReport readers:
// - "CPU Stats" / "CPU Core Performance States": one channel per CPU of the chip layout, named
//   <letter>CPU<cluster ordinal><core>, with the time its cpufreq policy spent at each
//   frequency (stats/time_in_state), or, without statistics, its current clock
//   (scaling_cur_freq) placed between the table's lowest and highest clock;
// - "Energy Model": RAPL energy counters (core as "<package> CPU Energy", the package itself
//   where it has no core zone, dram as "DRAM <package>", uncore as "GPU Energy" unless the GPU's
//   own hwmon gives its energy or power);
// - "GPU Stats" / "GPU Performance States" / "GPUPH": idle and per-clock-level time of the GPU
//   (amdgpu: gpu_busy_percent and the current pp_dpm_sclk level; i915: RC6 residency and the
//   actual clock);
// - "Internal Statistics" / "In use system memory": amdgpu's VRAM in use, for other GPUs the
//   memory resident for all DRM clients.
// Every counter is cumulative; readings that are momentary (load, current clock, power) are
// accumulated by the source. A counter the machine lacks, or that only root may read, gives no
// channel.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MachineSensors/Sampling/ChipLayout.h"
#include "MachineSensors/Sampling/IOReportChannelSource.h"
#include "MachineSensors/Sampling/Linux/GPUDevice.h"
#include "Platform/Base/Clock.h"

namespace vorbel {

class LinuxIOReportSource final : public IOReportChannelSource {
 public:
  LinuxIOReportSource(const std::filesystem::path& root, const ChipLayout& layout,
                      const Clock& clock = ContinuousClock::shared());

  std::optional<std::vector<IOReportChannel>> channelsInGroup(
      const std::string& group, const std::optional<std::string>& subgroup) override;
  std::unique_ptr<IOReportSubscription> subscribe(
      const std::vector<IOReportChannel>& channels) override;
  // The counters this machine lacks for CPU clocks, power, GPU use and GPU memory, each as one
  // sentence for the log.
  std::optional<std::vector<std::string>> missingCounters() const override { return missing_; }

  // A channel reader with its own accumulated state; none when the counter cannot be read.
  using ChannelRead = std::function<std::optional<IOReportChannel>()>;
  struct Offer {
    IOReportChannel descriptor;
    std::function<ChannelRead()> open;  // a fresh reader for each subscription
  };

 private:
  std::vector<std::string> gaps(const std::optional<GPUDevice>& gpu, bool hasRAPL) const;

  std::vector<Offer> offers_;
  std::vector<std::string> missing_;
};

// Splits `weight` between the two levels around `mhz` so that their weighted mean is `mhz`
// (clamped to the table); adds the parts to `residencies` (one per level, ascending levels).
void spreadOverLevels(const std::vector<double>& levelsMHz, double mhz, std::int64_t weight,
                      std::vector<std::int64_t>& residencies);

}  // namespace vorbel
