// The builders of the floating-panel cells that are not plain menu-bar stats: the Ollama
// cells, the local-runner cells, the power cells, and the hottest temperature and free disk.
#include "MonitorUI/CardModel/CardReading.h"
#include "MonitorUI/FloatingPanel/FloatingPanelStat.h"
#include "ZidedezUzar/Layouts/FloatingPanelOllamaReading.h"
#include "ZidedezUzar/Layouts/FloatingPanelPowerReading.h"
#include "ZidedezUzar/Layouts/FloatingPanelRunnerReading.h"
#include "ZidedezUzar/Snapshot/StatFormat.h"
#include "ZidedezUzar/Snapshot/StatName.h"
#include "ZidedezUzar/Snapshot/StatReading.h"

#include <fmt/format.h>

namespace vorbel {

using floating_panel_detail::CellRules;
using Special = FloatingPanelItem::Special;
using Style = FloatingPanelStat::ValueStyle;

namespace {

constexpr std::string_view kGPUSymbol = "custom.graphics.card";
constexpr std::string_view kCPUFallback = "CPU fallback";

// A cell of the item with its spoken name, the item's own symbol in both icon slots, a style
// and samples.
FloatingPanelStat cell(const FloatingPanelItem& item, const CellRules& rules, Style style, std::vector<StatText> samples,
                       const StatName& names) {
  FloatingPanelStat s{item};
  s.spokenName = names.spoken();
  s.symbol = s.reservedSymbol = rules.icon(names.symbol());
  s.style = style;
  s.samples = std::move(samples);
  return s;
}

// Shows a text with an empty unit and speaks it.
void showText(FloatingPanelStat& s, std::string text, bool quiet) {
  // The spoken value is copied before the text is moved into the cell; the other way round it
  // would copy a moved-from string.
  s.spokenValue = text;
  s.text = {std::move(text), ""};
  CellRules::colour(s, quiet);
}

// A recorded reason for the absence gives the word; the general wording is used only when there is
// none.
std::string ollamaOffWord(const MetricsSnapshot& snapshot) {
  if (snapshot.ollamaAbsence) return std::string(word(*snapshot.ollamaAbsence));
  return "Not running";
}

FloatingPanelStat modelAndContext(const FloatingPanelItem& item, const MetricsSnapshot* snapshot, const CellRules& rules) {
  FloatingPanelStat s = cell(item, rules, Style::text, {{"qwen3.6:27b-q4_K", "+1"}}, item.name());
  // Set before the snapshot check, so a cell with no data carries the same samples as a filled
  // one.
  s.captionSample = "context 128K";
  if (!snapshot) {
    CellRules::missing(s);
    return s;
  }
  FloatingPanelOllamaReading reading(snapshot->ollama, snapshot->timestamp);
  if (std::holds_alternative<FloatingPanelOllamaReading::NothingLoaded>(reading.model)) {
    showText(s, "No models loaded", true);
  } else if (std::holds_alternative<FloatingPanelOllamaReading::Off>(reading.model)) {
    showText(s, ollamaOffWord(*snapshot), true);
  } else {
    // The two other states are handled above, so the variant must hold Loaded here; std::get would
    // throw otherwise.
    const auto& loaded = std::get<FloatingPanelOllamaReading::Loaded>(reading.model);
    // The unit slot carries the count of further models: others of 2 gives "+2", and 0 leaves it
    // empty.
    s.text = {loaded.name, loaded.others > 0 ? fmt::format("+{}", loaded.others) : ""};
    if (loaded.contextLength) s.caption = "context " + FloatingPanelOllamaReading::contextText(*loaded.contextLength);
    // Speech is put together from the parts that exist, so an empty name or an absent context
    // leaves no stray comma. A full one reads like "name, plus 2 more, context 128K".
    std::vector<std::string> parts;
    if (!loaded.name.empty()) parts.push_back(loaded.name);
    if (loaded.others > 0) parts.push_back(fmt::format("plus {} more", loaded.others));
    if (s.caption) parts.push_back(*s.caption);
    s.spokenValue = fmt::format("{}", fmt::join(parts, ", "));
    CellRules::colour(s, false);
  }
  return s;
}

// Fills the cell by hand instead of through cell(), because it uses a fixed graphics-card symbol,
// not the item's own.
FloatingPanelStat gpuSplit(const FloatingPanelItem& item, const MetricsSnapshot* snapshot, const CellRules& rules) {
  FloatingPanelStat s{item};
  s.spokenName = item.name().spoken();
  s.reservedSymbol = rules.icon(std::string(kGPUSymbol));
  s.symbol = s.reservedSymbol;
  s.style = Style::quietUnit;
  s.samples = {{"100%", "GPU"}};
  std::optional<std::int64_t> percent;
  if (snapshot) percent = FloatingPanelOllamaReading(snapshot->ollama, snapshot->timestamp).gpuPercent;
  // A share of 99 counts as partly on the CPU and 100 does not. An unknown share is not treated as
  // a fallback, so the label keeps its ordinary name while the value is missing.
  const bool partlyOnCPU = percent && *percent <= 99;
  s.label = rules.word(partlyOnCPU ? std::string(kCPUFallback) : StatName::modelOnGPU.shortName(), {std::string(kCPUFallback)});
  if (!percent) {
    CellRules::missing(s);
    return s;
  }
  s.text = {fmt::format("{}%", *percent), "GPU"};
  if (!partlyOnCPU) {
    s.spokenValue = fmt::format("{} percent on the GPU", *percent);
    CellRules::colour(s, false);
    return s;
  }
  // The fallback state sets its level and both colours directly to warm. Only the shown symbol
  // becomes the triangle; the reserved one stays the graphics card.
  s.level = HeatLevel::warm;
  s.spokenValue = fmt::format("{} percent on the GPU, the rest on the CPU", *percent);
  s.symbol = rules.icon("exclamationmark.triangle.fill");
  s.numberColor = s.iconColor = ColorToken::warm;
  return s;
}

FloatingPanelStat unloadCountdown(const FloatingPanelItem& item, const MetricsSnapshot* snapshot, const CellRules& rules) {
  FloatingPanelStat s = cell(item, rules, Style::text, {{"Unloads in 47 h 59 min", ""}}, StatName::unloadTime);
  std::optional<FloatingPanelOllamaReading::Unload> unload;
  // The reading is given the snapshot's own timestamp, and no clock is consulted here, so the text
  // changes with a new snapshot and not between two of them.
  if (snapshot) unload = FloatingPanelOllamaReading(snapshot->ollama, snapshot->timestamp).unload;
  if (unload) {
    showText(s, FloatingPanelOllamaReading::unloadText(*unload), false);
  } else {
    CellRules::missing(s);
  }
  return s;
}

// The three working statuses share one symbol, and an unknown status looks the same as no runner.
// The switch has no default, which lets the compiler warn about a newly added status; the last
// return covers a value outside the enum.
std::string runnerSymbol(const std::optional<RunnerState>& runner) {
  if (!runner) return "circle.dashed";
  switch (runner->status) {
    case RunnerStatus::idle: return "pause.circle";
    case RunnerStatus::busy:
    case RunnerStatus::processingPrompt:
    case RunnerStatus::generating: return "play.circle";
    case RunnerStatus::sleeping: return "moon.zzz";
    case RunnerStatus::locked: return "lock";
    case RunnerStatus::unknown: return "circle.dashed";
  }
  return "circle.dashed";
}

FloatingPanelStat runnerState(const FloatingPanelItem& item, const FloatingPanelRunnerReading& reading, const CellRules& rules) {
  FloatingPanelStat s{item};
  s.spokenName = "AI runner";
  s.style = Style::text;
  // Built once, on first use, from the statuses that have a text; those without one add no sample.
  static const std::vector<StatText> states = [] {
    std::vector<StatText> out;
    for (RunnerStatus status : allCases<RunnerStatus>()) {
      if (auto text = FloatingPanelRunnerReading::stateText(status)) out.push_back({std::string(*text), ""});
    }
    return out;
  }();
  s.samples = states;
  const auto name = reading.name();
  // The runner's own name serves as the label when it is known, with the general short name in its
  // place otherwise. The widest name is handed over in both cases.
  s.label = rules.word(name ? std::string(*name) : StatName::runnerState.shortName(),
                       {std::string(FloatingPanelRunnerReading::widestName)});
  s.reservedSymbol = rules.icon("play.circle");
  s.symbol = rules.icon(runnerSymbol(reading.runner));
  const auto state = reading.stateText();
  // Both the state and the name are needed, since the spoken value joins them. The colour line
  // below also relies on a state being given only when there is a runner to dereference.
  if (state && name) {
    s.text = {std::string(*state), ""};
    s.spokenValue = std::string(*name) + ", " + std::string(*state);
    // A runner that is not working, such as an idle one, is drawn quiet.
    CellRules::colour(s, !isWorking(reading.runner->status));
  } else {
    CellRules::missing(s);
  }
  return s;
}

FloatingPanelStat runnerSpeed(const FloatingPanelItem& item, const FloatingPanelRunnerReading& reading, const CellRules& rules) {
  FloatingPanelStat s = cell(item, rules, Style::quietUnit, {FloatingPanelRunnerReading::widestSpeed()}, item.name());
  const std::string& word = StatName::tokensPerSecond.shortName();
  s.label = rules.word(word, {word});
  // A measured speed is used first, whichever runner it comes from. The checks after it only
  // explain why there is none.
  if (auto speed = reading.speed()) {
    s.text = *speed;
    s.spokenValue = speed->number + " tokens per second";
    // Ollama at work without a speed is an expected state, so it shows "N/A" with a spoken reason.
    // An idle Ollama, another kind of runner or no runner at all falls through to the missing
    // cell.
    CellRules::colour(s, false);
  } else if (reading.runner && reading.runner->kind == RunnerKind::ollama && reading.runner->status == RunnerStatus::busy) {
    s.text = {"N/A", ""};
    s.spokenValue = "Ollama has no measured speed";
    CellRules::colour(s, false);
  } else {
    CellRules::missing(s);
  }
  return s;
}

// Any pressure above moderate, including a level added later, gets the high thermometer.
std::string_view thermalSymbol(ThermalPressure pressure) {
  switch (pressure) {
    case ThermalPressure::nominal: return "thermometer.low";
    case ThermalPressure::moderate: return "thermometer.medium";
    default: return "thermometer.high";
  }
}

FloatingPanelStat thermalPressure(const FloatingPanelItem& item, const std::optional<FloatingPanelPowerReading>& power,
                                  const CellRules& rules) {
  // One sample per pressure level, built once and shared by later calls.
  static const std::vector<StatText> texts = [] {
    std::vector<StatText> out;
    for (ThermalPressure p : allCases<ThermalPressure>()) out.push_back({FloatingPanelPowerReading::thermalText(p), ""});
    return out;
  }();
  FloatingPanelStat s = cell(item, rules, Style::text, texts, item.name());
  if (!power || !power->thermalPressure) {
    CellRules::missing(s);
    return s;
  }
  const ThermalPressure p = *power->thermalPressure;
  s.text = {FloatingPanelPowerReading::thermalText(p), ""};
  // The level has to be set before the colours, which are derived from it at the end. The symbol
  // also follows the pressure, while the reserved one stays the item's own.
  s.level = heatLevel(p);
  s.spokenValue = std::string(FloatingPanelPowerReading::thermalWord(p));
  s.symbol = rules.icon(std::string(thermalSymbol(p)));
  s.numberColor = s.iconColor = colorToken(*s.level);
  return s;
}

FloatingPanelStat timeLeft(const FloatingPanelItem& item, const std::optional<FloatingPanelPowerReading>& power,
                           const CellRules& rules) {
  FloatingPanelStat s =
      cell(item, rules, Style::text, {{"99 h 59 min of battery", ""}, {"Plugged in", ""}, {"Estimating", ""}}, item.name());
  // Stays empty when either the power reading or its time is absent, so the single check below
  // covers both.
  std::optional<std::string> text;
  if (power && power->timeLeft) text = FloatingPanelPowerReading::timeLeftText(*power->timeLeft);
  if (!text) {
    CellRules::missing(s);
    return s;
  }
  // Only an actual remaining time is drawn at full strength; the other states are quiet. The
  // dereference holds because a text exists only if the time does.
  showText(s, *text, !std::holds_alternative<FloatingPanelPowerReading::Left>(*power->timeLeft));
  return s;
}

FloatingPanelStat lowPowerMode(const FloatingPanelItem& item, const std::optional<FloatingPanelPowerReading>& power,
                               const CellRules& rules) {
  FloatingPanelStat s = cell(item, rules, Style::text, {{"Low Power Mode on", ""}, {"Low Power Mode off", ""}}, StatName::lowPowerMode);
  if (!power || !power->lowPowerMode) {
    CellRules::missing(s);
    return s;
  }
  const bool on = *power->lowPowerMode;
  // The cell shows just the short word, while the spoken value takes the full wording from the
  // reading. The mode is quiet when off, so it stands out only when on.
  s.text = {on ? "On" : "Off", ""};
  s.spokenValue = std::string(FloatingPanelPowerReading::lowPowerModeText(on));
  CellRules::colour(s, !on);
  return s;
}

}  // namespace

FloatingPanelStat FloatingPanelStat::ollama(const FloatingPanelItem& item, const MetricsSnapshot* snapshot,
                                            const FloatingPanelLayout& layout) {
  const CellRules rules{layout};
  // An item without a special kind, or with one not listed here, ends up as the model and context
  // cell.
  switch (item.special().value_or(Special::modelAndContext)) {
    case Special::gpuSplit: return gpuSplit(item, snapshot, rules);
    case Special::unloadCountdown: return unloadCountdown(item, snapshot, rules);
    default: return modelAndContext(item, snapshot, rules);
  }
}

FloatingPanelStat FloatingPanelStat::runner(const FloatingPanelItem& item, const MetricsSnapshot* snapshot,
                                            const FloatingPanelLayout& layout) {
  const CellRules rules{layout};
  FloatingPanelRunnerReading reading;
  // Without a snapshot the reading stays default-built, so the builders need no null check of
  // their own.
  if (snapshot) reading = FloatingPanelRunnerReading(snapshot->runners);
  // Only the speed is singled out; whatever else arrives here is shown as the runner's state.
  if (item.special() == Special::runnerSpeed) return runnerSpeed(item, reading, rules);
  return runnerState(item, reading, rules);
}

FloatingPanelStat FloatingPanelStat::power(const FloatingPanelItem& item, const MetricsSnapshot* snapshot,
                                           const FloatingPanelLayout& layout) {
  const CellRules rules{layout};
  // Unlike the runner cells, the power cells get an empty optional when there is no snapshot, and
  // each builder checks it before use.
  std::optional<FloatingPanelPowerReading> reading;
  if (snapshot) reading = FloatingPanelPowerReading(*snapshot);
  // Thermal pressure is the fallback, both for an item without a special kind and for one not
  // named below.
  switch (item.special().value_or(Special::thermalPressure)) {
    case Special::timeLeft: return timeLeft(item, reading, rules);
    case Special::lowPowerMode: return lowPowerMode(item, reading, rules);
    default: return thermalPressure(item, reading, rules);
  }
}

FloatingPanelStat FloatingPanelStat::hottestOrDisk(const FloatingPanelItem& item, const MetricsSnapshot* snapshot,
                                                   const ChipProfile& chip, const FloatingPanelLayout& layout) {
  const CellRules rules{layout};
  if (item.special() == Special::diskFree) {
    FloatingPanelStat s = cell(item, rules, Style::quietUnit, {{"999", "GB"}, {"99.9", "TB"}}, StatName::diskFree);
    const std::string& word = StatName::diskFree.shortName();
    s.label = rules.word(word, {word});
    // A missing snapshot and a snapshot without a disk reading end the same way, in the missing
    // text, which the next line also turns into speech.
    s.text = snapshot && snapshot->disk ? StatFormat::diskText(snapshot->disk->freeBytes) : StatText::missing();
    s.spokenValue = floating_panel_detail::spokenText(s.text);
    CellRules::colour(s, false);
    return s;
  }
  FloatingPanelStat s = cell(item, rules, Style::temperature, statSamples(MenuBarItem::cpuTemp), StatName::hottestTemp);
  const StatReading r = snapshot ? FloatingPanelPowerReading::hottestTemperature(*snapshot, chip) : StatReading::missing();
  s.text = r.text;
  // The level is copied only along with a real value. A missing temperature therefore leaves it
  // unset, and the number below takes the off colour.
  if (!r.text.isMissing()) s.level = r.level;
  // The column shape is given the full name, the other shapes the short one.
  const std::string& word =
      layout.shape == FloatingPanelShape::column ? StatName::hottestTemp.full() : StatName::hottestTemp.shortName();
  s.label = rules.word(word, {word});
  s.numberColor = s.level ? colorToken(*s.level) : ColorToken::off;
  // The icon's colour comes from the same accent rule as a card reading, and so is worked out
  // separately from the number's.
  s.iconColor = CardReading{r.text, s.level, false, false}.accent();
  s.spokenValue = floating_panel_detail::spokenText(s.text);
  return s;
}

}  // namespace vorbel
