// The names that other vocabularies (stat kinds, menu-bar items, panel cells, core classes)
// give their members.
#include "ZidedezUzar/Snapshot/CoreType.h"
#include "ZidedezUzar/Layouts/FloatingPanelItem.h"
#include "ZidedezUzar/Layouts/MenuBarItem.h"
#include "ZidedezUzar/Snapshot/StatKind.h"
#include "ZidedezUzar/Snapshot/StatName.h"

namespace vorbel {

namespace {

// Points at the shared constant instead of copying it. The table can then be built before the
// constants are, and name can hand out a reference that lasts as long as the program.
struct KindFacts {
  const StatName* name;
  std::optional<ChipPart> part;
};

const KindFacts& factsOf(StatKind kind) {
  using P = ChipPart;
  // Rows follow the declaration order of StatKind, because the enum value is the index: gpuLoad
  // has value 4 and so takes the fifth row, gpuActive. A new kind needs its row at the same
  // position and a larger size; a missing row would leave a null name. chipPower has no part
  // because it covers the CPU, GPU and Neural Engine together.
  static const std::array<KindFacts, 29> facts{{
      {&StatName::cpuTemp, P::cpu},
      {&StatName::gpuTemp, P::gpu},
      {&StatName::fans, std::nullopt},
      {&StatName::cpuLoad, P::cpu},
      {&StatName::gpuActive, P::gpu},
      {&StatName::loadPerCore, P::cpu},
      {&StatName::cpuClock, P::cpu},
      {&StatName::gpuClock, P::gpu},
      {&StatName::slowed, std::nullopt},
      {&StatName::chipPower, std::nullopt},
      {&StatName::neuralEngine, P::neuralEngine},
      {&StatName::memoryUsed, std::nullopt},
      {&StatName::gpuMemory, P::gpu},
      {&StatName::memoryPressure, std::nullopt},
      {&StatName::memoryBreakdown, std::nullopt},
      {&StatName::swap, std::nullopt},
      {&StatName::networkDown, std::nullopt},
      {&StatName::networkUp, std::nullopt},
      {&StatName::diskFree, std::nullopt},
      {&StatName::topApps, std::nullopt},
      {&StatName::memoryApps, std::nullopt},
      {&StatName::aiModels, std::nullopt},
      {&StatName::ollamaMemory, std::nullopt},
      {&StatName::ollamaModels, std::nullopt},
      {&StatName::swapWrites, std::nullopt},
      {&StatName::diskRead, std::nullopt},
      {&StatName::diskWrite, std::nullopt},
      {&StatName::batteryPower, std::nullopt},
      {&StatName::tokensPerSecond, std::nullopt},
  }};
  return facts[static_cast<std::size_t>(kind)];
}

}  // namespace

// label and symbolName go through here, so a changed row reaches all three.
const StatName& name(StatKind kind) { return *factsOf(kind).name; }
const std::string& label(StatKind kind) { return name(kind).full(); }
const std::string& symbolName(StatKind kind) { return name(kind).symbol(); }
std::optional<ChipPart> part(StatKind kind) { return factsOf(kind).part; }

const StatName& name(MenuBarItem item) {
  // Indexed by the item's numeric value, so this order must match the MenuBarItem enum; the
  // compiler does not check it.
  static const std::array<const StatName*, 23> names{
      &StatName::cpuTemp,        &StatName::cpuLoad,          &StatName::gpuActive,
      &StatName::memoryPressure, &StatName::gpuTemp,          &StatName::superCores,
      &StatName::performanceCores, &StatName::loadPerCore,    &StatName::gpuClock,
      &StatName::swap,           &StatName::chipPower,        &StatName::fans,
      &StatName::networkDown,    &StatName::networkUp,        &StatName::gpuMemory,
      &StatName::efficiencyCores, &StatName::ollamaMemory,    &StatName::ollamaModels,
      &StatName::swapWrites,     &StatName::diskRead,         &StatName::diskWrite,
      &StatName::batteryPower,   &StatName::tokensPerSecond};
  return *names[static_cast<std::size_t>(item)];
}

std::optional<MenuBarItem> FloatingPanelItem::statItem() const {
  // get_if gives null when value_ holds another type, which becomes an empty result here and in
  // special.
  if (const auto* item = std::get_if<MenuBarItem>(&value_)) return *item;
  return std::nullopt;
}

std::optional<FloatingPanelItem::Special> FloatingPanelItem::special() const {
  if (const auto* cell = std::get_if<Special>(&value_)) return *cell;
  return std::nullopt;
}

const StatName& FloatingPanelItem::name() const {
  // The qualifier is needed because the member name hides the free functions. A cell that stands
  // for a menu-bar item takes that item's name.
  if (const auto item = statItem()) return vorbel::name(*item);
  static const std::array<const StatName*, 11> names{
      &StatName::modelAndContext, &StatName::modelOnGPU,      &StatName::unloadTime,
      &StatName::runnerState,     &StatName::tokensPerSecond, &StatName::thermalPressure,
      &StatName::timeLeft,        &StatName::lowPowerMode,    &StatName::hottestTemp,
      &StatName::diskFree,        &StatName::warnings};
  // Reached only without a menu-bar item, so value_ must then hold a Special; dereferencing an
  // empty optional is undefined.
  return *names[static_cast<std::size_t>(*special())];
}

const StatName& name(CoreType type) {
  static const std::array<const StatName*, 4> names{
      &StatName::superCores, &StatName::performanceCores, &StatName::efficiencyCores,
      &StatName::cores};
  // The index is not checked, so a new core type needs its entry above first.
  return *names[static_cast<std::size_t>(type)];
}

}  // namespace vorbel
