/*
 * Finds the CPU frequency, energy, GPU and memory counters under a root folder and presents them
 * as IOReport channels. The LinuxIOReportSource constructor probes the files once and builds a
 * list of offers, each a channel descriptor with a function that opens a reader for it.
 * channelsInGroup lists descriptors from that list, while subscribe looks up the wanted channels
 * in it and opens one reader per match, which LinuxSubscription then calls at each sample. Running
 * totals live inside the readers, so subscriptions do not disturb each other. Readers that measure
 * elapsed time keep a reference to the clock, which must outlive them.
 */
#include "MachineSensors/Sampling/Linux/LinuxIOReportSource.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "MachineSensors/Sampling/Linux/CPUFreq.h"
#include "MachineSensors/Sampling/Linux/DRMHolders.h"
#include "MachineSensors/Sampling/Linux/GPUDevice.h"
#include "MachineSensors/Sampling/Linux/KernelFile.h"
#include "MachineSensors/Sampling/Linux/KernelText.h"

namespace vorbel {

namespace fs = std::filesystem;

namespace {

// The weight of one sample of a momentary reading.
constexpr std::int64_t sampleWeight = 1'000'000;

// None stands for two cases alike: the file could not be read, or its text is not a number. The
// readers turn both into a missing reading.
std::optional<std::uint64_t> numberIn(KernelFile& file) {
  const auto text = file.read();
  return text ? KernelText::unsignedNumber(*text) : std::nullopt;
}

std::optional<std::uint64_t> numberAt(const fs::path& path) {
  KernelFile file(path);
  return numberIn(file);
}

IOReportChannel stateChannel(std::string group, std::string subgroup, std::string name,
                             const std::vector<std::string>& stateNames) {
  IOReportChannel channel{std::move(group), std::move(subgroup), std::move(name), "", 0, {}};
  for (const std::string& state : stateNames) channel.states.push_back({state, 0});
  return channel;
}

// The number in a state name is the index of its level in the clock table, so prefix "V" and three
// levels give V0, V1 and V2.
std::vector<std::string> numberedStates(std::string_view prefix, std::size_t count) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < count; ++i) names.push_back(std::string(prefix) + std::to_string(i));
  return names;
}

// Overwrites instead of adding, so callers pass complete running totals. The GPU readers pass 1 as
// `first` to leave the IDLE state at index 0 alone. The loop stops at the shorter of the two
// lists, so a length mismatch cannot index past the end.
void setResidencies(IOReportChannel& channel, std::size_t first,
                    const std::vector<std::int64_t>& residencies) {
  for (std::size_t i = 0; i < residencies.size() && first + i < channel.states.size(); ++i) {
    channel.states[first + i].residency = residencies[i];
  }
}

// --- CPU performance states ---

LinuxIOReportSource::ChannelRead cpuChannelReader(IOReportChannel channel, CPUFreqPolicy policy,
                                                  std::vector<double> tableMHz) {
  // With residency statistics the kernel has already done the summing and its totals are copied.
  // Without them there is only a momentary clock, which the second reader has to accumulate
  // itself.
  if (policy.hasResidency()) {
    // The reader is stored in a std::function, which needs a copyable closure. A shared pointer
    // meets that need, and copies of the reader use the same file object.
    auto file = std::make_shared<KernelFile>(policy.folder / "stats/time_in_state");
    return [channel, file, tableMHz]() mutable -> std::optional<IOReportChannel> {
      const auto text = file->read();
      const auto rows = text ? parseTimeInState(*text) : std::nullopt;
      if (!rows) return std::nullopt;
      // Starts from zero at each read because the tick counts in the file are cumulative already;
      // adding them to the previous read would count them twice. A level without a row in the file
      // stays 0.
      std::vector<std::int64_t> residencies(tableMHz.size(), 0);
      for (const auto& [khz, ticks] : *rows) {
        for (std::size_t i = 0; i < tableMHz.size(); ++i) {
          // The table is in MHz and the file in kHz, so 2400.0 is compared as 2400000. Rounding
          // absorbs floating-point error in the product. A row that matches no level is dropped.
          if (std::llround(tableMHz[i] * 1000) == static_cast<long long>(khz)) {
            residencies[i] = static_cast<std::int64_t>(std::min<std::uint64_t>(ticks, INT64_MAX));
          }
        }
      }
      setResidencies(channel, 0, residencies);
      return channel;
    };
  }
  auto file = std::make_shared<KernelFile>(policy.folder / "scaling_cur_freq");
  auto totals = std::make_shared<std::vector<std::int64_t>>(tableMHz.size(), 0);
  return [channel, file, tableMHz, totals]() mutable -> std::optional<IOReportChannel> {
    const auto khz = numberIn(*file);
    if (!khz) return std::nullopt;
    // Each successful read adds the same weight however long ago the last one was, so these
    // residencies count samples and not time. A failed read has returned before this and leaves
    // the totals as they were.
    spreadOverLevels(tableMHz, static_cast<double>(*khz) / 1000.0, sampleWeight, *totals);
    setResidencies(channel, 0, *totals);
    return channel;
  };
}

void offerCPUChannels(const fs::path& root, const ChipLayout& layout,
                      std::vector<LinuxIOReportSource::Offer>& offers) {
  const auto policies = readCPUFreqPolicies(root);
  for (const CPUCluster& cluster : layout.clusters) {
    // Without a clock table there are no levels to name as states, so the cluster gets no
    // channels.
    if (cluster.tableMHz.empty()) continue;
    for (const auto& [core, cpu] : cluster.logicalCPUByCoreID) {
      // Named again for the lambda: clang before 16 cannot capture a structured binding.
      const auto served = [cpu = cpu](const auto& p) {
        return std::find(p.cpus.begin(), p.cpus.end(), cpu) != p.cpus.end();
      };
      const auto policy = std::find_if(policies.begin(), policies.end(), served);
      // A logical CPU that belongs to no cpufreq policy has no frequency file to read and is left
      // out.
      if (policy == policies.end()) continue;
      const std::string name = cluster.clusterType + "CPU" +
                               (cluster.ordinal > 0 ? std::to_string(cluster.ordinal) : "") +
                               std::to_string(core);
      IOReportChannel channel = stateChannel("CPU Stats", "CPU Core Performance States", name,
                                             numberedStates("V", cluster.tableMHz.size()));
      // Policy and table are copied into the closure: `policies` ends with this function, and the
      // layout need not live as long as the source.
      offers.push_back({channel, [channel, policy = *policy, table = cluster.tableMHz] {
                          return cpuChannelReader(channel, policy, table);
                        }});
    }
  }
}

// --- Energy ---

// A cumulative microjoule counter that wraps at `range` (RAPL), kept as a 64-bit total.
LinuxIOReportSource::ChannelRead energyCounter(IOReportChannel channel, fs::path file,
                                               std::optional<std::uint64_t> range) {
  auto counter = std::make_shared<KernelFile>(std::move(file));
  std::optional<std::uint64_t> last;
  std::uint64_t total = 0;
  return [=]() mutable -> std::optional<IOReportChannel> {
    const auto now = numberIn(*counter);
    if (!now) return std::nullopt;
    // The first reading becomes the starting total, so the channel begins at the kernel's own
    // value and not at 0.
    if (!last) total = *now;
    else if (*now >= *last) total += *now - *last;
    else if (range && *range >= *last) total += *range - *last + *now;
    else total += *now;
    last = now;
    // The mask keeps the low 63 bits, so the signed channel value cannot turn negative.
    channel.value = static_cast<std::int64_t>(total & INT64_MAX);
    return channel;
  };
}

// Power in microwatts turned into accumulated microjoules over the source's clock.
LinuxIOReportSource::ChannelRead powerIntegral(IOReportChannel channel, fs::path file,
                                               const Clock& clock) {
  auto gauge = std::make_shared<KernelFile>(std::move(file));
  std::optional<Instant> last;
  double total = 0;
  return [=, &clock]() mutable -> std::optional<IOReportChannel> {
    // A failed read returns before `last` moves, so the next good reading is applied to the whole
    // gap since the last successful one.
    const auto microwatts = numberIn(*gauge);
    if (!microwatts) return std::nullopt;
    const Instant now = clock.now();
    // Microwatts times seconds give microjoules: 15,000,000 µW over 0.5 s add 7,500,000 µJ. The
    // first read has no interval yet, so it only sets the start time and reports 0.
    if (last && now > *last) total += static_cast<double>(*microwatts) * seconds(now - *last);
    last = now;
    // Converting a double beyond the int64 range is undefined behaviour, so the total is capped at
    // 9.0e18, just below the limit of about 9.22e18.
    channel.value = static_cast<std::int64_t>(std::min(total, 9.0e18));
    return channel;
  };
}

bool readable(const fs::path& file) { return numberAt(file).has_value(); }

struct RAPLZone {
  fs::path folder;
  std::string name;
};

// Pairs each RAPL package with its subzones. All zones are collected first because a directory is
// listed in no particular order and a child may come before its parent; the map then gives a
// stable order by id. The error_code overloads make a missing powercap folder an empty result
// instead of an exception.
std::vector<std::pair<RAPLZone, std::vector<RAPLZone>>> raplPackages(const fs::path& root) {
  std::map<std::string, RAPLZone> zones;
  std::error_code error;
  for (fs::directory_iterator it(root / "sys/class/powercap", error), end; !error && it != end;
       it.increment(error)) {
    const std::string id = it->path().filename().string();
    if (!id.starts_with("intel-rapl:")) continue;
    const auto name = readKernelText(it->path() / "name");
    if (!name) continue;
    zones[id] = {it->path(), std::string(KernelText::trimmed(*name))};
  }
  std::vector<std::pair<RAPLZone, std::vector<RAPLZone>>> packages;
  for (const auto& [id, zone] : zones) {
    // One colon marks a top-level zone, such as intel-rapl:0, and two a subzone, such as
    // intel-rapl:0:1. The name test leaves out top-level zones that are not packages.
    if (std::count(id.begin(), id.end(), ':') != 1 || !zone.name.starts_with("package")) continue;
    std::vector<RAPLZone> children;
    for (const auto& [childID, child] : zones) {
      // The added colon matters: without it, package intel-rapl:1 would also claim intel-rapl:10
      // and its subzones.
      if (childID.starts_with(id + ":")) children.push_back(child);
    }
    packages.emplace_back(zone, children);
  }
  return packages;
}

void offerEnergyChannels(const fs::path& root, const std::optional<GPUDevice>& gpu,
                         const Clock& clock, std::vector<LinuxIOReportSource::Offer>& offers) {
  const auto offerCounter = [&](const std::string& name, const RAPLZone& zone) {
    // The counter is read once as a trial, so one that exists but may not be read by this user
    // gives no channel.
    if (!readable(zone.folder / "energy_uj")) return;
    IOReportChannel channel{"Energy Model", "", name, "uJ", 0, {}};
    const auto range = numberAt(zone.folder / "max_energy_range_uj");
    offers.push_back({channel, [channel, file = zone.folder / "energy_uj", range] {
                        return energyCounter(channel, file, range);
                      }});
  };

  // The graphics card is handled before RAPL because this flag decides below whether an uncore
  // zone may supply "GPU Energy".
  bool gpuEnergy = false;
  if (gpu) {
    if (const auto hwmon = deviceHwmon(gpu->device)) {
      IOReportChannel channel{"Energy Model", "", "GPU Energy", "uJ", 0, {}};
      if (readable(*hwmon / "energy1_input")) {
        offers.push_back({channel, [channel, file = *hwmon / "energy1_input"] {
                            return energyCounter(channel, file, std::nullopt);
                          }});
        gpuEnergy = true;
      } else {
        // Used only without an energy counter. The average is tried first, and the break keeps a
        // card that has both files from being offered twice.
        for (const char* power : {"power1_average", "power1_input"}) {
          if (!readable(*hwmon / power)) continue;
          offers.push_back({channel, [channel, file = *hwmon / power, &clock] {
                              return powerIntegral(channel, file, clock);
                            }});
          gpuEnergy = true;
          break;
        }
      }
    }
  }

  for (const auto& [package, children] : raplPackages(root)) {
    const auto core = std::find_if(children.begin(), children.end(),
                                   [](const RAPLZone& z) { return z.name == "core"; });
    // The core zone covers the cores alone; the package zone, used where there is no core zone,
    // also includes the rest of the package.
    offerCounter(package.name + " CPU Energy", core != children.end() ? *core : package);
    for (const RAPLZone& child : children) {
      if (child.name == "dram") offerCounter("DRAM " + package.name, child);
      if (child.name == "uncore" && !gpuEnergy) offerCounter("GPU Energy", child);
    }
  }
}

// --- GPU ---

LinuxIOReportSource::ChannelRead amdgpuStates(IOReportChannel channel, GPUDevice device,
                                              std::vector<double> levels) {
  auto busy = std::make_shared<KernelFile>(device.device / "gpu_busy_percent");
  auto clocks = std::make_shared<KernelFile>(device.device / "pp_dpm_sclk");
  std::int64_t idle = 0;
  std::vector<std::int64_t> active(levels.size(), 0);
  return [=]() mutable -> std::optional<IOReportChannel> {
    const auto percent = numberIn(*busy);
    const auto text = clocks->read();
    const auto dpm = text ? parseDPMLevels(*text) : std::nullopt;
    // All inputs are checked before any total changes, so a failed read adds neither idle nor busy
    // weight.
    if (!percent || *percent > 100 || !dpm || !dpm->currentMHz) return std::nullopt;
    // At 40 % load a sample adds 400,000 to the current clock's levels and 600,000 to idle.
    // Together they make one sampleWeight, which is why a percentage above 100 is refused.
    const auto busyWeight = static_cast<std::int64_t>(*percent) * (sampleWeight / 100);
    idle += sampleWeight - busyWeight;
    spreadOverLevels(levels, *dpm->currentMHz, busyWeight, active);
    channel.states[0].residency = idle;
    setResidencies(channel, 1, active);
    return channel;
  };
}

// i915: idle time is the RC6 residency in milliseconds; the rest of the wall time the GPU ran
// at its actual clock (its requested clock when the actual one reads 0).
LinuxIOReportSource::ChannelRead i915States(IOReportChannel channel, GPUDevice device,
                                            std::vector<double> levels, const Clock& clock) {
  auto rc6 = std::make_shared<KernelFile>(device.card / "power/rc6_residency_ms");
  auto actual = std::make_shared<KernelFile>(device.card / "gt_act_freq_mhz");
  auto requested = std::make_shared<KernelFile>(device.card / "gt_cur_freq_mhz");
  std::optional<std::pair<std::uint64_t, Instant>> last;
  std::int64_t idle = 0;
  std::vector<std::int64_t> active(levels.size(), 0);
  return [=, &clock]() mutable -> std::optional<IOReportChannel> {
    const auto idleMs = numberIn(*rc6);
    auto mhz = numberIn(*actual);
    if (!mhz || *mhz == 0) mhz = numberIn(*requested);
    if (!idleMs || !mhz) return std::nullopt;
    const Instant now = clock.now();
    // A step needs two readings. If the RC6 counter went backwards, the interval is skipped, which
    // also protects the unsigned subtraction below, and counting goes on from the new value.
    if (last && now > last->second && *idleMs >= last->first) {
      const auto wallMs = std::chrono::duration_cast<std::chrono::milliseconds>(now - last->second).count();
      // Wall time is cut to whole milliseconds and read separately from RC6, so the idle step can
      // come out slightly larger; the limit keeps the active part from going negative. With 1000
      // ms elapsed and RC6 up by 700, idle gets 700 and the clock levels share 300.
      const auto idleStep = std::min<std::int64_t>(static_cast<std::int64_t>(*idleMs - last->first), wallMs);
      idle += idleStep;
      spreadOverLevels(levels, static_cast<double>(*mhz), wallMs - idleStep, active);
    }
    last = std::make_pair(*idleMs, now);
    channel.states[0].residency = idle;
    setResidencies(channel, 1, active);
    return channel;
  };
}

void offerGPUChannels(const fs::path& root, const std::optional<GPUDevice>& gpu,
                      const ChipLayout& layout, const Clock& clock,
                      std::vector<LinuxIOReportSource::Offer>& offers) {
  if (!gpu) return;
  const std::vector<double>& levels = layout.gpuTableMHz;
  if (!levels.empty()) {
    // IDLE has to come first: both GPU readers write idle time to states[0] and level i to
    // states[i + 1].
    std::vector<std::string> states{"IDLE"};
    for (const std::string& name : numberedStates("P", levels.size())) states.push_back(name);
    IOReportChannel channel =
        stateChannel("GPU Stats", "GPU Performance States", "GPUPH", states);
    if (gpu->driver == GPUDevice::Driver::amdgpu && readable(gpu->device / "gpu_busy_percent")) {
      offers.push_back({channel, [channel, device = *gpu, levels] {
                          return amdgpuStates(channel, device, levels);
                        }});
    } else if (gpu->driver == GPUDevice::Driver::i915 &&
               readable(gpu->card / "power/rc6_residency_ms")) {
      offers.push_back({channel, [channel, device = *gpu, levels, &clock] {
                          return i915States(channel, device, levels, clock);
                        }});
    }
  }

  IOReportChannel memory{"Internal Statistics", "", "In use system memory", "B", 0, {}};
  if (gpu->driver == GPUDevice::Driver::amdgpu) {
    const fs::path file = gpu->device / "mem_info_vram_used";
    // Nothing else follows for amdgpu, so an unreadable file ends the function without a memory
    // channel.
    if (!readable(file)) return;
    offers.push_back({memory, [memory, file]() -> LinuxIOReportSource::ChannelRead {
                        auto used = std::make_shared<KernelFile>(file);
                        return [memory, used]() mutable -> std::optional<IOReportChannel> {
                          const auto bytes = numberIn(*used);
                          if (!bytes) return std::nullopt;
                          memory.value = static_cast<std::int64_t>(std::min<std::uint64_t>(*bytes, INT64_MAX));
                          return memory;
                        };
                      }});
  } else {
    // No memory counter of its own: the resident memory of the card's clients, found through
    // the processes that hold it (their descriptor tables are walked only now and then).
    offers.push_back({memory, [memory, root, pdev = gpu->pciSlot, &clock]() -> LinuxIOReportSource::ChannelRead {
                        auto holders = std::make_shared<DRMHolders>(root, clock);
                        return [memory, holders, pdev]() mutable -> std::optional<IOReportChannel> {
                          const auto bytes = holders->residentBytes(pdev);
                          if (!bytes) return std::nullopt;
                          memory.value = static_cast<std::int64_t>(std::min<std::uint64_t>(*bytes, INT64_MAX));
                          return memory;
                        };
                      }});
  }
}

class LinuxSubscription final : public IOReportSubscription {
 public:
  explicit LinuxSubscription(std::vector<LinuxIOReportSource::ChannelRead> reads)
      : reads_(std::move(reads)) {}
  // A channel whose read fails is left out of the sample, so entries must be matched by name and
  // not by position. The result itself is never none, though it can be empty.
  std::optional<IOReportSample> sample() override {
    IOReportSample sample;
    for (auto& read : reads_) {
      if (auto channel = read()) sample.push_back(std::move(*channel));
    }
    return sample;
  }

 private:
  std::vector<LinuxIOReportSource::ChannelRead> reads_;
};

}  // namespace

void spreadOverLevels(const std::vector<double>& levelsMHz, double mhz, std::int64_t weight,
                      std::vector<std::int64_t>& residencies) {
  // Does nothing on a table and totals of different length. A weight of 0 is ordinary input: an
  // idle GPU has no active time to share out.
  if (levelsMHz.empty() || weight <= 0 || residencies.size() != levelsMHz.size()) return;
  if (mhz <= levelsMHz.front()) {
    residencies.front() += weight;
    return;
  }
  if (mhz >= levelsMHz.back()) {
    residencies.back() += weight;
    return;
  }
  // The clock now lies strictly between the first and last level, so both neighbours exist and the
  // upper one is greater than `mhz`, which keeps the divisor below above zero.
  const auto above = std::upper_bound(levelsMHz.begin(), levelsMHz.end(), mhz) - levelsMHz.begin();
  const auto below = above - 1;
  // For levels 800 and 1600 and a clock of 1000 the share is 200 / 800 = 0.25. A weight of
  // 1,000,000 puts 250,000 on 1600 and 750,000 on 800, whose mean is 1000 again.
  const double share = (mhz - levelsMHz[below]) / (levelsMHz[above] - levelsMHz[below]);
  const auto upper = static_cast<std::int64_t>(std::llround(static_cast<double>(weight) * share));
  residencies[above] += upper;
  // The lower level gets the remainder instead of its own rounded share, so the two parts add up
  // to exactly `weight`.
  residencies[below] += weight - upper;
}

LinuxIOReportSource::LinuxIOReportSource(const fs::path& root, const ChipLayout& layout,
                                         const Clock& clock) {
  const auto gpu = findGPUDevice(root);
  offerEnergyChannels(root, gpu, clock, offers_);
  offerCPUChannels(root, layout, offers_);
  offerGPUChannels(root, gpu, layout, clock, offers_);
  // Has to come last, since gaps looks at the finished offers. The RAPL zones are listed again to
  // tell counters that exist but gave no channel from a machine that has none.
  missing_ = gaps(gpu, !raplPackages(root).empty());
}

std::vector<std::string> LinuxIOReportSource::gaps(const std::optional<GPUDevice>& gpu,
                                                   bool hasRAPL) const {
  const auto offers = [this](std::string_view group) {
    return std::any_of(offers_.begin(), offers_.end(),
                       [&](const Offer& offer) { return offer.descriptor.group == group; });
  };
  std::vector<std::string> missing;
  if (!offers("CPU Stats")) {
    missing.push_back("The kernel gives no CPU frequency information (cpufreq): CPU clocks are not reported");
  }
  if (!offers("Energy Model")) {
    missing.push_back(hasRAPL ? "The RAPL energy counters are readable by root only: power is not reported"
                              : "No RAPL energy counters or graphics card power sensor: power is not reported");
  }
  if (!gpu) {
    missing.push_back("No amdgpu or i915 graphics card: GPU use and GPU memory are not reported");
    // The remaining messages name the card's driver, so they make sense only when a card was
    // found.
    return missing;
  }
  const std::string card = gpu->driver == GPUDevice::Driver::amdgpu ? "amdgpu" : "i915";
  if (!offers("GPU Stats")) {
    missing.push_back("The " + card + " card shows no load or clock levels: GPU use is not reported");
  }
  if (!offers("Internal Statistics")) {
    missing.push_back("The " + card + " card shows no memory in use: GPU memory is not reported");
  }
  return missing;
}

// Without a subgroup the whole group matches. An unknown group gives none, not an empty list.
std::optional<std::vector<IOReportChannel>> LinuxIOReportSource::channelsInGroup(
    const std::string& group, const std::optional<std::string>& subgroup) {
  std::vector<IOReportChannel> channels;
  for (const Offer& offer : offers_) {
    if (offer.descriptor.group != group) continue;
    if (subgroup && offer.descriptor.subgroup != *subgroup) continue;
    channels.push_back(offer.descriptor);
  }
  if (channels.empty()) return std::nullopt;
  return channels;
}

// Wanted channels that match no offer are skipped, and null is returned when none match. Each
// open() call starts a reader with fresh totals, and the subscription holds only those readers,
// not the source.
std::unique_ptr<IOReportSubscription> LinuxIOReportSource::subscribe(
    const std::vector<IOReportChannel>& channels) {
  std::vector<ChannelRead> reads;
  for (const IOReportChannel& wanted : channels) {
    const auto offer = std::find_if(offers_.begin(), offers_.end(), [&](const Offer& o) {
      return o.descriptor.group == wanted.group && o.descriptor.subgroup == wanted.subgroup &&
             o.descriptor.name == wanted.name;
    });
    if (offer != offers_.end()) reads.push_back(offer->open());
  }
  if (reads.empty()) return nullptr;
  return std::make_unique<LinuxSubscription>(std::move(reads));
}

}  // namespace vorbel
