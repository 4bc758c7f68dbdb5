/*
 * Defines what each menu-bar item is and how it gets its number from a snapshot. A fixed table
 * gives the group, the forms, the kind and the heat rule; value() extracts the raw number,
 * barFraction() relates it to a limit or heat range for drawing, and reading() bundles it with its
 * context for formatting. Absent data travels through all of these as an empty optional rather
 * than as zero. The availability checks tell whether an item makes sense on a given chip or
 * machine.
 */
#include "ZidedezUzar/Layouts/MenuBarItem.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "ZidedezUzar/Board/ChipProfile.h"
#include "ZidedezUzar/Layouts/FloatingPanelRunnerReading.h"
#include "ZidedezUzar/Board/HeatBand.h"
#include "ZidedezUzar/Snapshot/MetricsSnapshot.h"
#include "ZidedezUzar/Snapshot/StatReading.h"

namespace vorbel {

namespace {

using Item = MenuBarItem;
using Group = MenuBarItemGroup;
using Rule = MenuBarItemHeatRule;

// The order matters: supportedForms cuts its one-form answers from the two ends, and defaultForm
// takes the front, so number has to stay first.
constexpr MenuBarForm numberAndBar[] = {MenuBarForm::number, MenuBarForm::bar};

struct ItemFacts {
  Group group;
  bool hasNumber;  // every item but everyCore; every item without a number has a bar
  bool hasBar;
  StatKind kind;
  Rule heatRule;
};

// A new item needs a row here, a place in its group's array below and a case in value();
// barFraction, ioReportParts and isAvailable have defaults that would accept it silently.
constexpr ItemFacts facts(Item item) {
  switch (item) {
    case Item::cpuTemp: return {Group::heat, true, true, StatKind::cpuTemp, Rule::cpuTemperature};
    case Item::cpuLoad: return {Group::cpu, true, true, StatKind::cpuLoad, Rule::load};
    case Item::gpuLoad: return {Group::gpu, true, true, StatKind::gpuLoad, Rule::load};
    case Item::memoryPressure:
      return {Group::memory, true, true, StatKind::memoryPressure, Rule::memoryPressure};
    case Item::gpuTemp: return {Group::heat, true, true, StatKind::gpuTemp, Rule::gpuTemperature};
    // The core-class items share the kind cpuLoad with the overall load, so they are formatted
    // alike; value() is what tells them apart.
    case Item::superCoreLoad: return {Group::cpu, true, true, StatKind::cpuLoad, Rule::load};
    case Item::performanceCoreLoad: return {Group::cpu, true, true, StatKind::cpuLoad, Rule::load};
    case Item::everyCore: return {Group::cpu, false, true, StatKind::coreLoads, Rule::load};
    case Item::gpuClock: return {Group::gpu, true, true, StatKind::gpuClock, Rule::gpuThrottle};
    case Item::swap: return {Group::memory, true, true, StatKind::swap, Rule::plain};
    case Item::power: return {Group::power, true, true, StatKind::power, Rule::powerShare};
    case Item::fans: return {Group::heat, true, true, StatKind::fans, Rule::plain};
    case Item::networkDown:
      return {Group::networkAndDisk, true, false, StatKind::networkDown, Rule::plain};
    case Item::networkUp:
      return {Group::networkAndDisk, true, false, StatKind::networkUp, Rule::plain};
    case Item::gpuMemory:
      return {Group::gpu, true, true, StatKind::gpuMemory, Rule::gpuMemoryShare};
    case Item::efficiencyCoreLoad: return {Group::cpu, true, true, StatKind::cpuLoad, Rule::load};
    case Item::aiMemory: return {Group::aiModels, true, false, StatKind::aiMemory, Rule::plain};
    case Item::modelsLoaded:
      return {Group::aiModels, true, false, StatKind::modelsLoaded, Rule::plain};
    case Item::swapActivity:
      return {Group::memory, true, false, StatKind::swapActivity, Rule::plain};
    case Item::diskRead:
      return {Group::networkAndDisk, true, false, StatKind::diskRead, Rule::plain};
    case Item::diskWrite:
      return {Group::networkAndDisk, true, false, StatKind::diskWrite, Rule::plain};
    case Item::batteryPower:
      return {Group::power, true, false, StatKind::batteryPower, Rule::plain};
    case Item::tokensPerSecond:
      return {Group::aiModels, true, false, StatKind::tokensPerSecond, Rule::plain};
  }
  return {Group::heat, true, false, StatKind::cpuTemp, Rule::plain};
}

// These arrays fix the order of items within a group. Each item must stand in the array of the
// group that facts() gives it, or items() and group() would disagree.
constexpr Item heatItems[] = {Item::cpuTemp, Item::gpuTemp, Item::fans};
constexpr Item cpuItems[] = {Item::cpuLoad, Item::superCoreLoad, Item::performanceCoreLoad,
                             Item::efficiencyCoreLoad, Item::everyCore};
constexpr Item gpuItems[] = {Item::gpuLoad, Item::gpuClock, Item::gpuMemory};
constexpr Item memoryItems[] = {Item::memoryPressure, Item::swap, Item::swapActivity};
constexpr Item powerItems[] = {Item::power, Item::batteryPower};
constexpr Item networkAndDiskItems[] = {Item::networkDown, Item::networkUp, Item::diskRead,
                                        Item::diskWrite};
constexpr Item aiModelItems[] = {Item::aiMemory, Item::modelsLoaded, Item::tokensPerSecond};

// A reading the formatters accept: present, finite, at most 1e12 in magnitude.
std::optional<double> usable(std::optional<double> value) {
  // The finite test is needed beside the magnitude test: a comparison with NaN is false, so NaN
  // would otherwise pass as a reading.
  if (!value || !std::isfinite(*value) || std::fabs(*value) > 1e12) return std::nullopt;
  return value;
}

// Gives the clock as a share of its maximum, capped at 1: 700 of 1400 MHz gives 0.5, and 1500 of
// 1400 gives 1. A maximum of zero or less gives nothing, which also keeps the division defined.
std::optional<double> gpuClockShare(const GPUStats& gpu) {
  const auto clock = usable(gpu.clockMHz);
  const auto top = usable(gpu.maxClockMHz);
  if (!clock || *clock < 0 || !top || *top <= 0) return std::nullopt;
  return std::min(*clock / *top, 1.0);
}

// Averages all fans, with or without a known maximum: 2000 and 3000 rpm give 2500. An empty list
// gives nothing instead of dividing by zero.
std::optional<double> meanFanRPM(const std::optional<std::vector<FanReading>>& fans) {
  if (!fans || fans->empty()) return std::nullopt;
  double total = 0;
  for (const FanReading& fan : *fans) total += fan.rpm;
  return total / static_cast<double>(fans->size());
}

// Adds up what each model holds in memory. A model reporting no VRAM counts with its full size,
// and otherwise the smaller figure counts: size 8 GB with 6 GB in VRAM adds 6, with 0 in VRAM it
// adds 8. An empty model list gives 0, which is a reading and not a missing one.
std::optional<double> aiMemoryBytes(const OllamaStats& ollama) {
  double total = 0;
  for (const OllamaModel& model : ollama.models) {
    const std::uint64_t held =
        model.vramBytes == 0 ? model.sizeBytes : std::min(model.sizeBytes, model.vramBytes);
    total += static_cast<double>(held);
  }
  return total;
}

// Reads one optional part of the snapshot; a missing part gives nothing.
template <class Part, class Read>
std::optional<double> from(const std::optional<Part>& part, Read read) {
  // The reader's result converts to an optional double, so it may return a plain number or an
  // optional; an empty field inside a present part then looks the same to the caller as a missing
  // part.
  if (!part) return std::nullopt;
  return read(*part);
}

std::optional<double> temperatureHeat(std::optional<double> temperatureF,
                                      const HeatThresholds& thresholds) {
  const auto value = usable(temperatureF);
  if (!value) return std::nullopt;
  return heatOfTemperature(*value, thresholds);
}

// Divides summed speeds by summed maximums, so larger fans weigh more: 2000 of 4000 and 3000 of
// 8000 rpm give 5000 / 12000, about 0.42.
std::optional<double> fanFraction(const std::optional<std::vector<FanReading>>& fans) {
  if (!fans) return std::nullopt;
  double rpm = 0;
  double maxRPM = 0;
  bool any = false;
  for (const FanReading& fan : *fans) {
    // A fan without a positive maximum is left out of both sums; adding only its speed would
    // inflate the fraction. Writing the test as "not above zero" would skip a NaN as well.
    if (!fan.maxRPM || !(*fan.maxRPM > 0)) continue;
    rpm += fan.rpm;
    maxRPM += *fan.maxRPM;
    any = true;
  }
  if (!any) return std::nullopt;
  return rpm / maxRPM;
}

}  // namespace

// Only the two temperature rules have thresholds, taken from the chip's profile; the other rules
// give nothing.
std::optional<HeatThresholds> temperatureThresholds(MenuBarItemHeatRule rule,
                                                    const ChipProfile& chip) {
  if (rule == Rule::cpuTemperature) return chip.cpuTempF;
  if (rule == Rule::gpuTemperature) return chip.gpuTempF;
  return std::nullopt;
}

std::string_view title(MenuBarItemGroup group) {
  switch (group) {
    case Group::heat: return "Heat";
    case Group::cpu: return "CPU";
    case Group::gpu: return "GPU";
    case Group::memory: return "Memory";
    case Group::power: return "Power";
    case Group::networkAndDisk: return "Network and disk";
    case Group::aiModels: return "AI models";
  }
  return "";
}

// The spans point into the constant arrays above, so they stay valid for the whole run of the
// program.
std::span<const MenuBarItem> items(MenuBarItemGroup group) {
  switch (group) {
    case Group::heat: return heatItems;
    case Group::cpu: return cpuItems;
    case Group::gpu: return gpuItems;
    case Group::memory: return memoryItems;
    case Group::power: return powerItems;
    case Group::networkAndDisk: return networkAndDiskItems;
    case Group::aiModels: return aiModelItems;
  }
  return {};
}

MenuBarItemGroup group(MenuBarItem item) { return facts(item).group; }

// Returns a view into numberAndBar, either whole or one end of it. It is never empty, which
// defaultForm relies on when it takes the front.
std::span<const MenuBarForm> supportedForms(MenuBarItem item) {
  const ItemFacts f = facts(item);
  if (f.hasNumber && f.hasBar) return numberAndBar;
  if (f.hasNumber) return std::span(numberAndBar).first(1);
  return std::span(numberAndBar).last(1);
}

bool supports(MenuBarItem item, MenuBarForm form) {
  const auto forms = supportedForms(item);
  return std::find(forms.begin(), forms.end(), form) != forms.end();
}

// This gives number for every item except everyCore, whose only form is bar.
MenuBarForm defaultForm(MenuBarItem item) { return supportedForms(item).front(); }
StatKind kind(MenuBarItem item) { return facts(item).kind; }
MenuBarItemHeatRule heatRule(MenuBarItem item) { return facts(item).heatRule; }

// An item not listed here asks for no IOReport data, so a new item whose value depends on it must
// be added to these cases.
IOReportParts ioReportParts(MenuBarItem item) {
  switch (item) {
    case Item::gpuLoad:
    case Item::gpuClock:
    case Item::power:
    case Item::gpuMemory:
      return IOReportParts::powerAndGPU();
    default:
      return IOReportParts::none();
  }
}

// Both items take their value from s.ollama. The token speed comes from s.runners instead, so it
// is not listed.
bool needsOllamaWatch(MenuBarItem item) {
  return item == Item::aiMemory || item == Item::modelsLoaded;
}

bool hidesWithoutReading(MenuBarItem item) { return item == Item::tokensPerSecond; }

// Each item answers in its own unit, such as bytes, watts or rpm, so values of different items
// can't be compared. The GPU clock is the odd one: it comes as a share of the maximum, not in MHz.
// Numbers are mostly passed on unchecked, and callers that do arithmetic on them apply usable()
// first.
std::optional<double> value(MenuBarItem item, const MetricsSnapshot& s) {
  const auto coreClassLoad = [&](CoreType type) {
    return from(s.cpu, [type](const CPUStats& cpu) { return cpu.averageLoad(type); });
  };
  switch (item) {
    case Item::cpuTemp: return from(s.temperatures, [](auto& t) { return t.cpuDieF; });
    case Item::gpuTemp: return from(s.temperatures, [](auto& t) { return t.gpuDieF; });
    case Item::cpuLoad: return from(s.cpu, [](const CPUStats& cpu) { return cpu.overallLoad(); });
    case Item::superCoreLoad: return coreClassLoad(CoreType::superCore);
    case Item::performanceCoreLoad: return coreClassLoad(CoreType::performanceCore);
    case Item::efficiencyCoreLoad: return coreClassLoad(CoreType::efficiencyCore);
    case Item::everyCore: return from(s.cpu, [](const CPUStats& cpu) { return cpu.averageLoad(); });
    case Item::gpuLoad: return from(s.gpu, [](auto& gpu) { return gpu.load; });
    case Item::gpuClock: return from(s.gpu, gpuClockShare);
    case Item::gpuMemory:
      // The return type is spelled out because the two returns differ in type, and a lambda can't
      // deduce one from nullopt and a double.
      return from(s.gpu, [](auto& gpu) -> std::optional<double> {
        if (!gpu.memoryUsedBytes) return std::nullopt;
        return static_cast<double>(*gpu.memoryUsedBytes);
      });
    case Item::memoryPressure: return from(s.memory, [](auto& m) { return m.pressure; });
    case Item::swap:
      return from(s.swap, [](auto& swap) { return std::optional(static_cast<double>(swap.usedBytes)); });
    case Item::swapActivity:
      return from(s.swapActivity, [](auto& a) { return std::optional(a.writeBytesPerSecond); });
    case Item::power: return from(s.power, [](auto& p) { return p.packageWatts; });
    case Item::batteryPower: return from(s.battery, [](auto& b) { return b.watts; });
    case Item::fans: return meanFanRPM(s.fans);
    case Item::networkDown:
      return from(s.network, [](auto& n) { return std::optional(n.bytesInPerSecond); });
    case Item::networkUp:
      return from(s.network, [](auto& n) { return std::optional(n.bytesOutPerSecond); });
    case Item::diskRead:
      return from(s.diskActivity, [](auto& d) { return std::optional(d.readBytesPerSecond); });
    case Item::diskWrite:
      return from(s.diskActivity, [](auto& d) { return std::optional(d.writeBytesPerSecond); });
    case Item::aiMemory: return from(s.ollama, aiMemoryBytes);
    case Item::modelsLoaded:
      return from(s.ollama, [](auto& o) { return std::optional(static_cast<double>(o.models.size())); });
    // Goes through the same reading as the floating panel, so both pick the same runner and reject
    // the same speeds.
    case Item::tokensPerSecond: return FloatingPanelRunnerReading(s.runners).tokensPerSecond();
  }
  return std::nullopt;
}

// How full the item's bar is. The result is not clamped here, so swap, power, fans and GPU memory
// can exceed 1 when the reading passes its limit; a caller must allow for that.
std::optional<double> barFraction(MenuBarItem item, const MetricsSnapshot& s,
                                  const ChipProfile& chip) {
  switch (item) {
    case Item::cpuTemp: return temperatureHeat(value(item, s), chip.cpuTempF);
    case Item::gpuTemp: return temperatureHeat(value(item, s), chip.gpuTempF);
    case Item::cpuLoad:
    case Item::gpuLoad:
    case Item::memoryPressure:
    case Item::superCoreLoad:
    case Item::performanceCoreLoad:
    case Item::efficiencyCoreLoad:
    case Item::gpuClock:
      return value(item, s);
    case Item::swap:
      return from(s.swap, [](const SwapStats& swap) {
        // Without any swap space the bar is empty rather than missing, and the division by zero is
        // avoided.
        if (swap.totalBytes == 0) return 0.0;
        return static_cast<double>(swap.usedBytes) / static_cast<double>(swap.totalBytes);
      });
    case Item::power: {
      const auto watts = usable(value(item, s));
      const auto limit = packageLimit(chip);
      if (!watts || !limit) return std::nullopt;
      // The limit is above zero by packageLimit's own rule, so the division is defined: 30 W with
      // a limit of 40 W gives 0.75.
      return *watts / *limit;
    }
    case Item::fans: return fanFraction(s.fans);
    case Item::gpuMemory:
      return from(s.gpu, [](const GPUStats& gpu) -> std::optional<double> {
        // Unlike swap, a total of zero gives no fraction here, because without a limit the used
        // bytes can't be related to anything.
        if (!gpu.memoryUsedBytes || !gpu.memoryLimitBytes || *gpu.memoryLimitBytes == 0) {
          return std::nullopt;
        }
        return static_cast<double>(*gpu.memoryUsedBytes) /
               static_cast<double>(*gpu.memoryLimitBytes);
      });
    // The everyCore item ends here too, although bar is its only form, so supporting a bar does
    // not guarantee a fraction.
    default:
      return std::nullopt;
  }
}

// Collects the value and the context that formatting may need. The pressure level and the GPU
// memory limit are passed for whichever item is asked, when the snapshot has them.
StatReading reading(MenuBarItem item, const MetricsSnapshot& s, const ChipProfile& chip) {
  std::optional<MemoryPressureLevel> pressureLevel;
  if (s.memory) pressureLevel = s.memory->pressureLevel;
  std::optional<bool> slowedByHeat;
  // Stays empty for other items, which keeps "does not apply" apart from false, meaning the clock
  // is not being held down by heat.
  if (item == Item::gpuClock) slowedByHeat = s.gpuSlowdown() == ClockSlowdown::heat;
  std::optional<double> gpuMemoryLimit;
  if (s.gpu && s.gpu->memoryLimitBytes) {
    gpuMemoryLimit = static_cast<double>(*s.gpu->memoryLimitBytes);
  }
  return StatReading::make(kind(item), value(item, s), chip, pressureLevel, slowedByHeat,
                           gpuMemoryLimit);
}

// Judges by the chip alone: a core-class item needs that class of cores in the profile, and the
// rest are available on any chip.
bool isAvailable(MenuBarItem item, const ChipProfile& chip) {
  switch (item) {
    case Item::superCoreLoad: return chip.superCores.has_value();
    case Item::performanceCoreLoad: return chip.performanceCores.has_value();
    case Item::efficiencyCoreLoad: return chip.efficiencyCores.has_value();
    default: return true;
  }
}

bool isAvailable(MenuBarItem item, const ChipProfile& chip, const MetricsSnapshot* snapshot) {
  if (!isAvailable(item, chip)) return false;
  // Without a snapshot the chip's answer stands, so an item may be offered before the first
  // reading and withdrawn once a snapshot shows no battery or no GPU memory limit.
  if (snapshot == nullptr) return true;
  if (item == Item::batteryPower) return snapshot->battery.has_value();
  if (item == Item::gpuMemory) return snapshot->gpu && snapshot->gpu->memoryLimitBytes;
  return true;
}

// Passes on a limit only when it is finite, above zero and within the accepted magnitude, so
// callers can divide by it without a further check.
std::optional<double> packageLimit(const ChipProfile& chip) {
  const auto limit = usable(chip.cpuPackageLimitWatts);
  if (!limit || *limit <= 0) return std::nullopt;
  return limit;
}

}  // namespace vorbel
