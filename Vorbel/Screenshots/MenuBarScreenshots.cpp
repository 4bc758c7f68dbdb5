/*
 * Supplies the data behind the menu-bar pictures and names the sheets that draw it. A heat level
 * or a moment picks fixed readings, which become a snapshot, and sampleBoard applies that to a
 * board with one machine. The sheets call these functions while drawing and pair each board with
 * one of the layouts made here or with a preset. The readings are constants; only the board's
 * start time comes from the clock.
 */
#include "Vorbel/Screenshots/MenuBarScreenshots.h"

#include "Platform/Base/Clock.h"
#include "Vorbel/Screenshots/MenuBarSheets.h"
#include "ZidedezUzar/Board/MachineInfo.h"

namespace vorbel::MenuBarScreenshots {
namespace {

using Item = MenuBarItem;
using Form = MenuBarForm;

// Widened before the shift and 64 bits from there on, because 48 * gibibyte does not fit in 32
// bits.
constexpr std::uint64_t gibibyte = std::uint64_t(1) << 30;

// Every item listed is shown; the rest are filled in hidden.
MenuBarLayout shownLayout(std::initializer_list<std::pair<Item, Form>> items) {
  std::vector<MenuBarEntry> entries;
  for (const auto& [item, form] : items) entries.push_back({item, form, true});
  return MenuBarLayout(entries);
}

// The parts have to add up: app 20, wired 5 and compressed 6 make the 31 GiB used, and with 10
// cached and 7 free they make the total of 48. Only the level and the pressure vary, so a calm and
// a hot picture show the same sizes.
MemoryStats sampleMemory(MemoryPressureLevel level, double pressure) {
  return MemoryStats{.pressureLevel = level,
                     .pressure = pressure,
                     .totalBytes = 48 * gibibyte,
                     .usedBytes = 31 * gibibyte,
                     .appBytes = 20 * gibibyte,
                     .wiredBytes = 5 * gibibyte,
                     .compressedBytes = 6 * gibibyte,
                     .cachedBytes = 10 * gibibyte,
                     .freeBytes = 7 * gibibyte};
}

// The value of a moment that differs in all three.
template <class T>
T byMoment(Moment moment, T calm, T busy, T throttled) {
  switch (moment) {
    case Moment::calm: return calm;
    case Moment::busy: return busy;
    case Moment::throttled: return throttled;
  }
  // Reached only by a value outside the enumerators; the function must still return something
  // there, and calm is the fallback.
  return calm;
}

FanReading sampleFan(std::int64_t index, double rpm) { return {index, rpm, 0, 6200}; }

}  // namespace

const ScreenshotEntries& entries() {
  // The sheets hold no readings themselves: their boards and strips are made when their bodies
  // run.
  static const ScreenshotEntries list{
      {"menu-bar-bars.png", MenuBarSheet{MenuBarStyle::bars}, std::nullopt},
      {"menu-bar-numbers.png", MenuBarSheet{MenuBarStyle::numbers}, std::nullopt},
      {"menu-bar-new-items.png", MenuBarNewItemsSheet{}, std::nullopt},
  };
  return list;
}

// Fixed colours and not theme ones, so both bars look the same whatever scheme the export runs in.
Color darkBar() { return Color::sRGB(40 / 255.0, 40 / 255.0, 48 / 255.0); }
Color lightBar() { return Color::gray(0.94); }

MenuBarLayout tempsAndCoresLayout() {
  return shownLayout({{Item::cpuTemp, Form::number},
                      {Item::gpuTemp, Form::number},
                      {Item::superCoreLoad, Form::bar},
                      {Item::performanceCoreLoad, Form::bar},
                      {Item::everyCore, Form::bar}});
}

MenuBarLayout gpuSpeedLayout() {
  return shownLayout({{Item::gpuTemp, Form::number},
                      {Item::gpuLoad, Form::bar},
                      {Item::gpuClock, Form::bar},
                      {Item::power, Form::bar}});
}

MenuBarLayout powerSwapFansLayout() {
  return shownLayout({{Item::power, Form::number},
                      {Item::swap, Form::bar},
                      {Item::fans, Form::bar},
                      {Item::memoryPressure, Form::bar}});
}

MenuBarLayout networkNumbersLayout() {
  return shownLayout({{Item::swap, Form::number},
                      {Item::fans, Form::number},
                      {Item::networkDown, Form::number},
                      {Item::networkUp, Form::number}});
}

MenuBarLayout activityLayout() {
  return shownLayout({{Item::swapActivity, Form::number},
                      {Item::diskRead, Form::number},
                      {Item::diskWrite, Form::number},
                      {Item::batteryPower, Form::number}});
}

MenuBarLayout localAILayout() {
  // Starts from the default layout instead of a bare list, so its items stay and the two AI items
  // follow them in the order of the calls.
  return MenuBarLayout::defaultLayout().showingAtEnd(Item::aiMemory).showingAtEnd(Item::modelsLoaded);
}

// Builds on localAILayout, so the speed comes after the AI items and a change there changes the
// speed rows too.
MenuBarLayout speedLayout() { return localAILayout().showingAtEnd(Item::tokensPerSecond); }

std::vector<OllamaModel> stripOllamaModels() {
  auto model = [](std::string name, std::uint64_t bytes) {
    OllamaModel m;
    m.name = std::move(name);
    m.sizeBytes = bytes;
    m.vramBytes = bytes;
    return m;
  };
  // The same two sizes as the keep-free picture of the loaded-models tile, 30.7 GiB together.
  return {model("model-1", 5261334937), model("model-2", 27702539059)};
}

// Has no tokens per second, which is what sets it apart from generatingRunner besides the status.
RunnerState idleRunner() { return RunnerState{.kind = RunnerKind::ollama, .status = RunnerStatus::idle}; }

RunnerState generatingRunner() {
  return RunnerState{.kind = RunnerKind::ollama, .status = RunnerStatus::generating, .tokensPerSecond = 48.3};
}

MachineBoard sampleBoard(std::optional<MetricsSnapshot> snapshot) {
  // One instant serves as the board's start and as the time of the update, so no time passes
  // between them.
  const Instant now = ContinuousClock::shared().now();
  MachineBoard board({MachineInfo::demo()}, now);
  // Without a snapshot no update is applied, and the machine stays in the state a new board gives
  // it. The update is addressed to thisMac, the same id under which the sheets look the entry up.
  if (snapshot) board.apply(MachineUpdate{MachineID::thisMac(), MachineStatus::live, std::move(snapshot)}, now);
  return board;
}

MachineBoard stripBoard(std::optional<HeatLevel> level) {
  return sampleBoard(level ? std::optional(stripSnapshot(*level)) : std::nullopt);
}

MetricsSnapshot stripSnapshot(HeatLevel level) {
  struct Values {
    double load, cpuDie, gpuDie, gpuLoad;
    MemoryPressureLevel pressureLevel;
    double pressure;
  };
  // A row is picked by the level's raw value, so the rows must keep that order, and a level with a
  // raw value above 2 would read past the end.
  static constexpr Values byLevel[] = {
      {0.18, 123, 116, 0.32, MemoryPressureLevel::normal, 0.31},
      {0.76, 201, 194, 0.72, MemoryPressureLevel::warn, 0.62},
      {0.94, 214, 207, 0.91, MemoryPressureLevel::critical, 0.88},
  };
  const Values& v = byLevel[rawValue(level)];
  MetricsSnapshot s;
  s.machineID = MachineID::thisMac();
  // One core is enough here: an average over the cores is then simply v.load.
  s.cpu = CPUStats{.cores = {CoreStats{.index = 0, .type = CoreType::superCore, .load = v.load}}};
  s.temperatures = TemperatureStats{.cpuDieF = v.cpuDie, .gpuDieF = v.gpuDie};
  s.gpu = GPUStats{.load = v.gpuLoad};
  s.memory = sampleMemory(v.pressureLevel, v.pressure);
  return s;
}

// Most readings know only calm or not calm, so busy and throttled share them; byMoment is used
// where the three differ. The Ollama part and the runners are left for the caller to add.
MetricsSnapshot momentSnapshot(const MachineID& machine, Moment moment) {
  // Throttled is busy with the GPU held back by heat.
  const bool calm = moment == Moment::calm;
  MetricsSnapshot s;
  s.machineID = machine;
  s.cpu = CPUStats{.cores = momentCores(moment)};
  s.temperatures = TemperatureStats{.cpuDieF = calm ? 123 : 201, .gpuDieF = byMoment(moment, 116.0, 188.0, 214.0)};
  s.fans = std::vector<FanReading>{sampleFan(0, calm ? 0 : 4100), sampleFan(1, calm ? 0 : 3900)};
  s.power = PowerStats{.packageWatts = calm ? 6 : 41};
  // The load is 0.93 in both working moments, and only the clock tells them apart: 2300 of 2400
  // MHz is 96% when busy, 1050 is 44% when throttled.
  s.gpu = GPUStats{.load = calm ? 0.32 : 0.93,
                   .clockMHz = byMoment(moment, 340.0, 2300.0, 1050.0),
                   .maxClockMHz = 2400};
  s.memory = calm ? sampleMemory(MemoryPressureLevel::normal, 0.31) : sampleMemory(MemoryPressureLevel::warn, 0.62);
  // 3.1 GiB used of 4 GiB, about 78%. Calm has a total of 0 too, as in the swap tile's empty case.
  s.swap = calm ? SwapStats{0, 0} : SwapStats{3328599654, 4294967296};
  s.network = calm ? NetworkStats{12400, 800} : NetworkStats{4200000, 380000};
  // The two thermal readings move separately: busy already has moderate pressure while its state
  // is still nominal.
  s.thermalState = byMoment(moment, ThermalState::nominal, ThermalState::nominal, ThermalState::serious);
  s.thermalPressure = byMoment(moment, ThermalPressure::nominal, ThermalPressure::moderate, ThermalPressure::heavy);
  s.swapActivity = SwapActivity{calm ? 0 : 12500000.0};
  s.diskActivity = calm ? DiskActivity{41500, 0} : DiskActivity{214000000, 38200000};
  s.battery = calm ? BatteryStats{-6.2, 36000, true} : BatteryStats{-31.4, 8100, true};
  s.lowPowerMode = false;
  return s;
}

std::vector<CoreStats> momentCores(Moment moment) {
  // The loads are uneven on purpose of the per-core item, yet give clear averages: the super cores
  // go from about 0.18 to 0.85, the performance cores from about 0.06 to 0.51.
  static constexpr double superCalm[] = {0.22, 0.12, 0.31, 0.08, 0.18, 0.15};
  static constexpr double superBusy[] = {0.97, 0.92, 0.88, 0.75, 0.95, 0.64};
  static constexpr double performanceCalm[] = {0.05, 0.09, 0.04, 0.12, 0.07, 0.03,
                                               0.10, 0.06, 0.02, 0.08, 0.05, 0.04};
  static constexpr double performanceBusy[] = {0.81, 0.66, 0.90, 0.52, 0.73, 0.44,
                                               0.35, 0.61, 0.28, 0.40, 0.15, 0.22};
  const bool calm = moment == Moment::calm;
  std::vector<CoreStats> cores;
  // The super cores come first in the list but carry the higher indices, so a core's place in the
  // list is not its index. Each loop bound must match the length of its arrays.
  for (int i = 0; i < 6; ++i) {
    cores.push_back({.index = 12 + i, .type = CoreType::superCore, .load = calm ? superCalm[i] : superBusy[i]});
  }
  for (int i = 0; i < 12; ++i) {
    cores.push_back(
        {.index = i, .type = CoreType::performanceCore, .load = calm ? performanceCalm[i] : performanceBusy[i]});
  }
  return cores;
}

}  // namespace vorbel::MenuBarScreenshots
