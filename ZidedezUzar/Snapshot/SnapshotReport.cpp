/*
 * Writes a snapshot as plain text, one "name: value" line for each figure or item. The function
 * lines calls one add function for each group in a fixed order, and they all append to the same
 * vector, so the call order is the order of the text. Figures go through the StatFormat helpers,
 * which share their wording for absent values. An absent reading still leaves a line, such as
 * "battery: none", except that absent runners and an absent GPU app list are skipped.
 */
#include "ZidedezUzar/Snapshot/SnapshotReport.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>

#include "ZidedezUzar/Board/ChipProfile.h"
#include "ZidedezUzar/Snapshot/MetricsSnapshot.h"
#include "ZidedezUzar/Snapshot/StatFormat.h"

namespace vorbel::SnapshotReport {

namespace {

using namespace StatFormat;

// Held as a std::string so that string literals can be joined to it with +.
const std::string kMissing(StatFormat::missing);

// The full speed alone sets the decimals for both halves, so the two clocks are shown to the same
// precision and can be compared.
std::string clockPair(std::optional<double> clock, std::optional<double> fullSpeed) {
  const int decimals = clockDecimals(fullSpeed);
  return gigahertz(clock, decimals) + " of " + gigahertz(fullSpeed, decimals);
}

std::string temperatureNow(std::optional<double> fahrenheit) {
  return temperature(fahrenheit, currentTemperatureUnit());
}

template <class T>
std::string orMissing(const std::optional<T>& value) {
  return value ? std::string(rawValue(*value)) : kMissing;
}

// Keeps three answers apart: a flag that was not read prints as missing, never as the "no" word.
std::string yesNo(std::optional<bool> flag, const char* yes, const char* no) {
  if (!flag) return kMissing;
  return *flag ? yes : no;
}

// ISO 8601 in UTC with whole seconds ("2026-01-01T09:30:05Z").
std::string isoDate(WallTime date) {
  using namespace std::chrono;
  // floor rounds towards the past, also before 1970, where a plain cast would round towards zero:
  // half a second before 1970 becomes -1 s, not 0.
  const auto seconds = floor<std::chrono::seconds>(date);
  // For -1 s this gives day -1, which leaves 86,399 seconds of that day and prints as 23:59:59.
  const auto day = floor<days>(seconds);
  const year_month_day ymd{day};
  // A year outside 0 to 9999 does not fit the four-digit form, so the date counts as missing.
  if (!ymd.ok() || ymd.year() < year(0) || ymd.year() > year(9999)) return kMissing;
  const hh_mm_ss time{seconds - day};
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", static_cast<int>(ymd.year()),
                     static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                     time.hours().count(), time.minutes().count(), time.seconds().count());
}

void addCPU(std::vector<std::string>& out, const std::optional<CPUStats>& cpu) {
  // push_back returns void, so this adds the single line and leaves the function in one statement.
  if (!cpu) return out.push_back("cpu: " + kMissing);
  out.push_back("cpu.load: " + percent(cpu->averageLoad()));
  for (const auto& cluster : cpu->clusters) {
    out.push_back(fmt::format("cpu.cluster.{} ({}): {} cores {}, load {}, clock {}", cluster.id,
                              rawValue(cluster.type), cluster.coreCount(),
                              fmt::join(cluster.coreIndices, ","), percent(cluster.averageLoad),
                              clockPair(cluster.clockMHz, cluster.maxClockMHz)));
  }
  for (const auto& core : cpu->cores) {
    // A core does not carry its full speed, so the precision comes from the first cluster that
    // lists its index; a core in no cluster keeps one decimal.
    int decimals = 1;
    for (const auto& cluster : cpu->clusters) {
      if (std::find(cluster.coreIndices.begin(), cluster.coreIndices.end(), core.index) !=
          cluster.coreIndices.end()) {
        decimals = clockDecimals(cluster.maxClockMHz);
        break;
      }
    }
    out.push_back(fmt::format("cpu.core.{} ({}): {}, {}", core.index, rawValue(core.type),
                              percent(core.load), gigahertz(core.clockMHz, decimals)));
  }
}

void addTemperatures(std::vector<std::string>& out, const std::optional<TemperatureStats>& temps) {
  if (!temps) return out.push_back("temp: " + kMissing);
  out.push_back("temp.cpuDie: " + temperatureNow(temps->cpuDieF));
  out.push_back("temp.gpuDie: " + temperatureNow(temps->gpuDieF));
  for (const auto& sensor : temps->sensors) {
    out.push_back("temp.sensor " + sensor.name + ": " + temperatureNow(sensor.temperatureF));
  }
}

void addFans(std::vector<std::string>& out, const std::optional<std::vector<FanReading>>& fans) {
  if (!fans) return out.push_back("fans: " + kMissing);
  // An empty list means the fans were read and there are none, which is not the same as no
  // reading.
  if (fans->empty()) return out.push_back("fans: none");
  for (const auto& fan : *fans) {
    out.push_back(fmt::format("fan.{}: {} (min {}, max {})", fan.index, rpm(fan.rpm),
                              rpm(fan.minRPM), rpm(fan.maxRPM)));
  }
}

void addPower(std::vector<std::string>& out, const std::optional<PowerStats>& power) {
  if (!power) return out.push_back("power: " + kMissing);
  out.push_back("power.cpu: " + watts(power->cpuWatts));
  out.push_back("power.gpu: " + watts(power->gpuWatts));
  out.push_back("power.ane: " + watts(power->aneWatts));
  out.push_back("power.dram: " + watts(power->dramWatts));
  out.push_back("power.package: " + watts(power->packageWatts));
  // The threshold is strict: 0.5 W prints "no", 0.6 W prints "yes", and no neural engine reading
  // prints as missing.
  out.push_back("ane.active: " + yesNo(power->isNeuralEngineActive(), "yes", "no"));
}

void addGPU(std::vector<std::string>& out, const std::optional<GPUStats>& gpu) {
  if (!gpu) return out.push_back("gpu: " + kMissing);
  out.push_back("gpu.load: " + percent(gpu->load));
  out.push_back("gpu.clock: " + clockPair(gpu->clockMHz, gpu->maxClockMHz));
  out.push_back("gpu.memory: " + memory(gpu->memoryUsedBytes) + " of " +
                memory(gpu->memoryLimitBytes));
}

// An empty cause prints as "no", not as missing.
std::string slowedText(std::optional<ClockSlowdown> cause) {
  return cause ? std::string(phrase(*cause)) : "no";
}

// Clocks and loads come from the throttle signals, while the causes come from the snapshot's own
// slowdown checks. Only the CPU check needs the chip profile.
void addThermal(std::vector<std::string>& out, const MetricsSnapshot& s, const ChipProfile& chip) {
  const ThrottleSignals signals = s.throttle();
  out.push_back("thermalState: " + orMissing(s.thermalState));
  out.push_back("thermalPressure: " + orMissing(s.thermalPressure));
  out.push_back("lowPowerMode: " + yesNo(s.lowPowerMode, "on", "off"));
  out.push_back("throttle.cpu: " + clockPair(signals.cpuClockMHz, signals.cpuFullSpeedMHz) +
                ", load " + percent(signals.cpuLoad) + ", slowed: " + slowedText(s.cpuSlowdown(chip)));
  out.push_back("throttle.gpu: " + clockPair(signals.gpuClockMHz, signals.gpuFullSpeedMHz) +
                ", load " + percent(signals.gpuLoad) + ", slowed: " + slowedText(s.gpuSlowdown()));
}

void addMemory(std::vector<std::string>& out, const MetricsSnapshot& s) {
  if (const auto& m = s.memory) {
    out.push_back("memory.pressure: " + orMissing(m->pressureLevel) + ", " + percent(m->pressure));
    out.push_back("memory.used: " + memory(m->usedBytes) + " of " + memory(m->totalBytes));
    out.push_back("memory.app: " + memory(m->appBytes));
    out.push_back("memory.wired: " + memory(m->wiredBytes));
    out.push_back("memory.compressed: " + memory(m->compressedBytes));
    out.push_back("memory.cached: " + memory(m->cachedBytes));
    out.push_back("memory.free: " + memory(m->freeBytes));
  } else {
    out.push_back("memory: " + kMissing);
  }
  // Swap is tested apart from memory, so either can be missing while the other prints.
  if (s.swap) {
    out.push_back("swap: " + memory(s.swap->usedBytes) + " of " + memory(s.swap->totalBytes));
  } else {
    out.push_back("swap: " + kMissing);
  }
}

void addNetworkAndDisk(std::vector<std::string>& out, const MetricsSnapshot& s) {
  const auto& net = s.network;
  // Without a network reading both lines are still written, with the helper formatting an empty
  // value.
  out.push_back("net.down: " + networkRate(net ? std::optional(net->bytesInPerSecond) : std::nullopt));
  out.push_back("net.up: " + networkRate(net ? std::optional(net->bytesOutPerSecond) : std::nullopt));
  const auto& disk = s.disk;
  // The function needs its StatFormat prefix here because the local variable disk hides it.
  out.push_back("disk.free: " +
                StatFormat::disk(disk ? std::optional(disk->freeBytes) : std::nullopt) + " of " +
                StatFormat::disk(disk ? std::optional(disk->totalBytes) : std::nullopt));
}

// Three processes of pid 1 give "Safari [pid 1, com.apple.Safari, 3 processes]: ". The count is
// left out for a single process or when the caller does not want it.
std::string who(const ProcessUsage& app, bool withCount) {
  std::string count;
  if (withCount && app.processCount >= 2) count = fmt::format(", {} processes", app.processCount);
  return fmt::format("{} [pid {}, {}{}]: ", app.name, app.pid, app.bundleID.value_or(kMissing),
                     count);
}

void addApps(std::vector<std::string>& out, const std::optional<ProcessStats>& apps) {
  if (!apps) return out.push_back("apps: " + kMissing);
  // The percentage is of one core, so it can pass 100: 250.0% is two and a half cores' work.
  const auto cpuAndMemory = [](const ProcessUsage& app) {
    return fmt::format("{:.1f}% cpu, {}", app.cpuPercent, memory(app.memoryBytes));
  };
  for (const auto& app : apps->topByCPU) out.push_back("apps.cpu " + who(app, true) + cpuAndMemory(app));
  for (const auto& app : apps->topByMemory) {
    out.push_back("apps.memory " + who(app, true) + cpuAndMemory(app));
  }
  for (const auto& app : apps->topByDisk) {
    out.push_back("apps.disk " + who(app, true) + "read " + networkRate(app.diskReadBytesPerSecond) +
                  ", write " + networkRate(app.diskWriteBytesPerSecond));
  }
  if (apps->topByGPU) {
    for (const auto& app : *apps->topByGPU) {
      // The share runs from 0 to 1, so 0.375 prints as 37.5%.
      out.push_back("apps.gpu " + who(app, false) +
                    fmt::format("{:.1f}% of GPU time", app.gpuShare * 100));
    }
  }
}

// Three cases: no reading prints the reason for its absence if known, an empty list says that no
// models are loaded, and otherwise each model gets a line.
void addOllama(std::vector<std::string>& out, const MetricsSnapshot& s) {
  if (!s.ollama) return out.push_back("ollama: " + orMissing(s.ollamaAbsence));
  if (s.ollama->models.empty()) return out.push_back("ollama: no models loaded");
  for (const auto& model : s.ollama->models) {
    out.push_back("ollama.model " + model.name + ": " + memory(model.sizeBytes) + ", " +
                  memory(model.vramBytes) + " on GPU, expires " +
                  (model.expiresAt ? isoDate(*model.expiresAt) : kMissing));
  }
}

// The text starts with a comma because it is added to the end of a runner's line; without a memory
// reading it is empty and the line simply ends earlier.
std::string runnerMemoryText(const std::optional<RunnerMemory>& memoryReading) {
  if (!memoryReading) return "";
  const RunnerMemoryHeld* held = memoryReading->heldMemory();
  // A reading without held memory says so, which keeps it apart from no reading at all.
  if (!held) return ", memory can't be seen";
  const std::size_t files = held->files.size();
  const std::string fileCount =
      files == 1 ? "1 model file" : fmt::format("{} model files", files);
  return ", holds " + memory(held->totalBytes()) + " (" + memory(held->gpuBytes) +
         " shared with the GPU, " + fileCount + ")";
}

void addRunners(std::vector<std::string>& out, const std::optional<std::vector<RunnerState>>& runners) {
  // Absent runners add no line, unlike the other groups.
  if (!runners) return;
  for (const auto& runner : *runners) {
    const std::string speed =
        runner.tokensPerSecond ? fmt::format(", {:.1f} tok/s", *runner.tokensPerSecond) : "";
    out.push_back(fmt::format("runner.{}: {}{}{}", rawValue(runner.kind), rawValue(runner.status),
                              speed, runnerMemoryText(runner.memory)));
  }
}

void addTail(std::vector<std::string>& out, const MetricsSnapshot& s) {
  const auto& swapWrites = s.swapActivity;
  out.push_back("swap.writes: " +
                joined(megabytesPerSecondText(
                    swapWrites ? std::optional(swapWrites->writeBytesPerSecond) : std::nullopt)));
  const auto& activity = s.diskActivity;
  out.push_back("disk.read: " +
                networkRate(activity ? std::optional(activity->readBytesPerSecond) : std::nullopt));
  out.push_back("disk.write: " +
                networkRate(activity ? std::optional(activity->writeBytesPerSecond) : std::nullopt));
  const auto& battery = s.battery;
  // This return skips the rest of the function, so lines that do not depend on the battery must
  // come before it.
  if (!battery) return out.push_back("battery: none");
  out.push_back("battery.watts: " + joined(batteryWattsText(battery->watts)));
  out.push_back("battery.onBattery: " + yesNo(battery->isOnBattery, "yes", "no"));
  out.push_back("battery.timeLeft: " + timeLeftText(battery->secondsToEmpty).value_or(kMissing));
}

}  // namespace

std::vector<std::string> lines(const MetricsSnapshot& snapshot, const ChipProfile& chip) {
  std::vector<std::string> out;
  out.push_back("machine: " + snapshot.machineID.rawValue);
  out.push_back("time: " + isoDate(snapshot.timestamp));
  addCPU(out, snapshot.cpu);
  addTemperatures(out, snapshot.temperatures);
  addFans(out, snapshot.fans);
  addPower(out, snapshot.power);
  addGPU(out, snapshot.gpu);
  // The thermal, memory, network, Ollama and tail groups take the whole snapshot because each
  // draws on more than one of its fields.
  addThermal(out, snapshot, chip);
  addMemory(out, snapshot);
  addNetworkAndDisk(out, snapshot);
  addApps(out, snapshot.processes);
  addOllama(out, snapshot);
  addRunners(out, snapshot.runners);
  addTail(out, snapshot);
  return out;
}

}  // namespace vorbel::SnapshotReport
