/*
 * Turns conditions that were already detected into alerts: a machine id, a kind that identifies
 * the condition, a title and a body sentence. It decides nothing about when to alert; the
 * factories only choose wording from the values handed in. Optional figures have a plain-words
 * fallback, so a missing reading still gives a complete sentence. Small helpers for runner lists
 * and pressure text keep the phrasing alike across alerts.
 */
#include "MonitorModel/Alert.h"

#include "ZidedezUzar/Snapshot/StatFormat.h"
#include "ZidedezUzar/Snapshot/TemperatureUnit.h"

namespace vorbel {
namespace {

// Stores the machine's raw id rather than its name; callers put the name into the body themselves.
Alert make(const MachineInfo& machine, AlertKind kind, std::string title, std::string body) {
  return {machine.id.rawValue, std::move(kind), std::move(title), std::move(body)};
}

// The memory pressure as a percentage, or none when the fraction is unusable.
std::optional<std::string> pressureText(std::optional<double> pressure) {
  // Callers word the sentence without a figure when this gives none, so an unusable reading is
  // never printed.
  if (auto fraction = StatFormat::sane(pressure)) return StatFormat::percent(fraction);
  return std::nullopt;
}

// The switch has no default, so compilers that check enum switches can point out a warning added
// without a title. The return after it serves only values outside the enum.
std::string panelTitle(FloatingPanelWarning warning) {
  using W = FloatingPanelWarning;
  switch (warning) {
    case W::swapOnLowDisk: return "Swap is growing on a nearly full disk";
    case W::lowDisk: return "Disk space is low";
    case W::diskFilling: return "Disk is filling up";
    case W::swapGrowing: return "Swap is growing";
    case W::nearGPULimit: return "Near the GPU memory limit";
    case W::heat: return std::string(word(warning));  // never raised: the hot chip covers heat
    case W::cpuFallback: return "A model is partly on the CPU";
    case W::onBattery: return "On battery with a model loaded";
  }
  return {};
}

std::string panelBody(const std::string& name, FloatingPanelWarning warning,
                      std::optional<std::uint64_t> freeDiskBytes,
                      const std::optional<DiskFillForecast>& diskForecast) {
  using W = FloatingPanelWarning;
  switch (warning) {
    case W::swapOnLowDisk:
      // The optional is tested for presence, not size, so 0 free bytes is still reported as a
      // figure.
      return freeDiskBytes
                 ? name + " has " + StatFormat::disk(freeDiskBytes) + " free and swap is growing"
                 : name + " is low on disk space and swap is growing";
    case W::lowDisk:
      return freeDiskBytes ? name + " has " + StatFormat::disk(freeDiskBytes) + " free"
                           : name + " is low on disk space";
    case W::diskFilling:
      // The forecast brings its own full sentence, so the machine's name is added only in the
      // fallback.
      return diskForecast ? diskForecast->sentence() : name + " is running out of disk space";
    case W::swapGrowing: return name + " is writing to swap";
    case W::nearGPULimit: return name + " GPU memory is almost full";
    case W::heat: return name + " is hot";
    case W::cpuFallback: return name + " has a loaded model that does not fit on the GPU";
    case W::onBattery: return name + " is running on battery";
  }
  return {};
}

std::string sleepCauseText(const Alert::SleepCause& cause) {
  if (const auto* cpu = std::get_if<Alert::SleepCause::CPU>(&cause.value)) {
    return "The CPU was at " + StatFormat::percent(cpu->load);
  }
  // Reached only once the CPU case is ruled out. std::get throws if the variant holds anything but
  // a runner, so a new kind of cause needs its own branch above.
  const auto& runner = std::get<Alert::SleepCause::Runner>(cause.value);
  std::string text(shownName(runner.kind));
  switch (runner.status) {
    case RunnerStatus::processingPrompt: return text + " was reading a prompt";
    case RunnerStatus::generating: return text + " was generating";
    // Covers every status without its own wording, so a new status reads as busy until it gets a
    // case.
    default: return text + " was busy";
  }
}

}  // namespace

// The temperature comes in Fahrenheit and is formatted in the unit current at this moment. The
// text is then fixed, so a later change of unit does not alter an existing alert.
Alert Alert::hotChip(const MachineInfo& machine, ChipPart part, double roundedF) {
  const std::string partName(label(part));
  return make(machine, AlertKind::hotChip(part), partName + " is hot",
              machine.name + " " + partName + " at " +
                  StatFormat::temperature(roundedF, currentTemperatureUnit()));
}

// Every level other than critical is worded as tight, while the kind keeps the exact level.
Alert Alert::memoryPressure(const MachineInfo& machine, MemoryPressureLevel level,
                            std::optional<double> pressure) {
  const auto figure = pressureText(pressure);
  return make(machine, AlertKind::memoryPressure(level),
              level == MemoryPressureLevel::critical ? "Memory pressure critical"
                                                     : "Memory pressure tight",
              figure ? machine.name + " memory pressure at " + *figure
                     : machine.name + " is low on memory");
}

Alert Alert::panelWarning(const MachineInfo& machine, FloatingPanelWarning warning,
                          std::optional<std::uint64_t> freeDiskBytes,
                          const std::optional<DiskFillForecast>& diskForecast) {
  return make(machine, AlertKind::panelWarning(warning), panelTitle(warning),
              panelBody(machine.name, warning, freeDiskBytes, diskForecast));
}

// The kind carries the rule's id, so alerts from different rules stay distinct even with equal
// titles. With the name Demo, a reading text of 92% and 60 seconds, the body is "Demo at 92% for
// more than 60 s".
Alert Alert::rule(const MachineInfo& machine, const AlertRule& rule,
                  const AlertRule::Reading& reading) {
  return make(machine, AlertKind::rule(rule.id), rule.title(),
              machine.name + " at " + reading.text + " for more than " +
                  std::to_string(rule.seconds) + " s");
}

Alert Alert::memoryTight(const MachineInfo& machine, const std::vector<RunnerKind>& holders,
                         std::optional<double> pressure) {
  const auto figure = pressureText(pressure);
  // Ends without a full stop, because the holders sentence is joined on after one.
  const std::string lead = figure ? machine.name + " memory pressure at " + *figure
                                  : machine.name + " is low on memory";
  return make(machine, AlertKind::localAI(LocalAIAlert::memoryTight),
              "Memory is tight with a model loaded", lead + ". " + holdersSentence(holders) + ".");
}

Alert Alert::twoRunners(const MachineInfo& machine, const std::vector<RunnerKind>& holders) {
  return make(machine, AlertKind::localAI(LocalAIAlert::twoRunners), "Two runners hold models",
              runnerList(holders) + " have models loaded on " + machine.name + ".");
}

Alert Alert::slowedByHeat(const MachineInfo& machine, ThermalPressure thermalPressure,
                          const std::vector<RunnerKind>& busy) {
  // Only the runners passed as busy are named; the pressure appears as its raw value, not as a
  // separate display text.
  return make(machine, AlertKind::localAI(LocalAIAlert::slowedByHeat),
              "Slowed by heat while generating",
              machine.name + " thermal pressure is " + std::string(rawValue(thermalPressure)) +
                  " while " + runnerList(busy) + " is busy.");
}

Alert Alert::memoryGrowth(const MachineInfo& machine, const MemoryGrowthForecast& forecast) {
  // The forecast builds the sentence around this name, so the local machine reads as "this
  // computer" and others by their own name.
  const std::string who = machine.id == MachineID::thisMac() ? "this computer" : machine.name;
  return make(machine, AlertKind::memoryGrowth(forecast.id), "Memory is filling up fast",
              forecast.sentence(who));
}

// Takes only the id, so the body cannot name the machine, and the alert is built directly instead
// of through make. The range is inserted as given, already formatted.
Alert Alert::sleepCutShort(const MachineID& machine, const std::string& range,
                           const SleepCause& cause) {
  return {machine.rawValue, AlertKind::sleepCutShort(), "Sleep cut work short",
          "Asleep " + range + ". " + sleepCauseText(cause) + " when it slept."};
}

std::string Alert::runnerList(const std::vector<RunnerKind>& kinds) {
  std::string text;
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    // The separator goes before each item but the first. Two items give "A and B" with no comma;
    // three give "A, B, and C", where only the last gets ", and ".
    if (i > 0) text += kinds.size() == 2 ? " and " : (i + 1 == kinds.size() ? ", and " : ", ");
    text += shownName(kinds[i]);
  }
  return text;
}

// The verb follows the number of holders: one gives "A has a model loaded", two give "A and B have
// models loaded". The full stop is left to the caller.
std::string Alert::holdersSentence(const std::vector<RunnerKind>& holders) {
  return runnerList(holders) + (holders.size() == 1 ? " has a model" : " have models") + " loaded";
}

}  // namespace vorbel
