/*
 * Builds the panel's cells from a machine's snapshot, the layout and a warning. The make function
 * sends each item to a builder; the ones here serve plain stats and warnings. A builder settles
 * the text and level first, since colours, spoken value and label all follow from them. Besides
 * the current content, a cell carries reserved words, a reserved symbol and sample texts, so that
 * its width holds still while values change.
 */
#include "MonitorUI/FloatingPanel/FloatingPanelStat.h"

#include "MonitorUI/CardModel/CardReading.h"
#include "MonitorUI/Controls/ValueTextContent.h"
#include "MonitorUI/MenuBar/MenuBarItemLook.h"
#include "Platform/Base/TextTransform.h"
#include "ZidedezUzar/Layouts/FloatingPanelRunnerReading.h"
#include "ZidedezUzar/LocalAI/GPUMemoryAgainstLimit.h"
#include "ZidedezUzar/Snapshot/StatName.h"
#include "ZidedezUzar/Snapshot/StatReading.h"
#include "ZidedezUzar/Snapshot/TemperatureUnit.h"

#include <cmath>

#include <fmt/format.h>

namespace vorbel {

using floating_panel_detail::CellRules;
using Item = MenuBarItem;
using Special = FloatingPanelItem::Special;

namespace floating_panel_detail {

// Any mode but text shows icons; word() below refuses only the icons mode. A mode that is neither
// of the two therefore gets both.
bool CellRules::showsIcons() const { return layout.labels != LabelMode::text; }

std::optional<std::string> CellRules::icon(const std::string& name) const {
  if (!showsIcons() || name.empty()) return std::nullopt;
  return name;
}

std::optional<FloatingPanelStat::Label> CellRules::word(std::string text, std::vector<std::string> reserved) const {
  if (layout.labels == LabelMode::icons) return std::nullopt;
  return FloatingPanelStat::Word{std::move(text), std::move(reserved)};
}

// Reads stat.text, so the text must be set before the call. A missing text wins over quiet.
void CellRules::colour(FloatingPanelStat& stat, bool quiet) {
  if (stat.text.isMissing()) {
    stat.numberColor = stat.iconColor = ColorToken::off;
  } else if (quiet) {
    stat.numberColor = ColorToken::text3;
    stat.iconColor = ColorToken::off;
  } else {
    stat.numberColor = ColorToken::text1;
    stat.iconColor = ColorToken::iconNeutral;
  }
}

// The level is cleared too, so no heat from an earlier step stays beside the missing figure. The
// text is replaced before colour() runs, which is what selects the off colours.
void CellRules::missing(FloatingPanelStat& stat) {
  stat.text = StatText::missing();
  stat.level.reset();
  stat.spokenValue = "No reading";
  colour(stat, false);
}

std::string spokenText(const StatText& text) { return ValueTextContent::from(text).spoken(); }

}  // namespace floating_panel_detail

namespace {

constexpr std::string_view kLowPowerWord = "Low Power";
constexpr std::string_view kSlowedWord = "Slowed";

// Every word the item's label can show, so the label keeps its width when the GPU's speed
// names the cause of a slowdown in place of its name.
std::vector<std::string> labelWords(MenuBarItem x, const std::string& nameWord) {
  // Only the GPU clock label changes its word at run time; other items reserve just their own
  // name.
  if (x != Item::gpuClock) return {nameWord};
  return {nameWord, std::string(kLowPowerWord), std::string(kSlowedWord)};
}

// A row layout without the GPU temperature: the CPU temperature stands alone, unlabelled.
bool isBareTemperatureRow(const FloatingPanelLayout& layout) {
  // Column layouts are never bare, whatever items they hold.
  if (layout.shape != FloatingPanelShape::row) return false;
  for (const FloatingPanelItem& item : layout.items) {
    if (item == FloatingPanelItem::stat(Item::gpuTemp)) return false;
  }
  return true;
}

// Temperature is tested before percent, and anything left over gets a quiet unit.
FloatingPanelStat::ValueStyle styleOf(Item item) {
  if (item == Item::cpuTemp || item == Item::gpuTemp) return FloatingPanelStat::ValueStyle::temperature;
  if (showsPercent(item)) return FloatingPanelStat::ValueStyle::percent;
  return FloatingPanelStat::ValueStyle::quietUnit;
}

// A suffix for the spoken value, empty for a calm or absent level so that it can be appended
// unconditionally. A warm CPU temperature gives ", warm"; memory pressure takes its word from
// memoryWord instead.
std::string levelPhrase(Item item, std::optional<HeatLevel> level) {
  if (!level || *level == HeatLevel::calm) return "";
  std::string_view word = item == Item::memoryPressure ? memoryWord(*level) : (*level == HeatLevel::warm ? "Warm" : "Hot");
  return ", " + asciiLowercased(word);
}

std::optional<std::string> batteryPhrase(Item item, const MetricsSnapshot* snapshot) {
  if (item != Item::batteryPower || !snapshot) return std::nullopt;
  auto watts = value(item, *snapshot);
  if (!watts || !std::isfinite(*watts)) return std::nullopt;
  const double w = *watts;
  std::string out = std::fabs(w) < 1 ? fmt::format("{:.1f} watts", std::fabs(w)) : fmt::format("{:.0f} watts", std::fabs(w));
  if (w < 0) out += ", draining";
  if (w > 0) out += ", charging";
  return out;
}

struct WarningFacts {
  std::string_view symbol;
  std::string_view spoken;
};

}  // namespace

// An item is either a stat or a special, so special() is dereferenced only once statItem() has
// come back empty. A new Special needs its own case here, or it falls through to the warnings
// cell.
FloatingPanelStat FloatingPanelStat::make(const FloatingPanelItem& item, const MetricsSnapshot* snapshot, const ChipProfile& chip,
                                          const FloatingPanelLayout& layout, std::optional<FloatingPanelWarning> warning) {
  if (auto statItem = item.statItem()) return stat(item, *statItem, snapshot, chip, layout);
  switch (*item.special()) {
    case Special::modelAndContext:
    case Special::gpuSplit:
    case Special::unloadCountdown: return ollama(item, snapshot, layout);
    case Special::runnerState:
    case Special::runnerSpeed: return runner(item, snapshot, layout);
    case Special::thermalPressure:
    case Special::timeLeft:
    case Special::lowPowerMode: return power(item, snapshot, layout);
    case Special::hottestTemp:
    case Special::diskFree: return hottestOrDisk(item, snapshot, chip, layout);
    case Special::warnings: return warnings(warning);
  }
  return warnings(warning);
}

FloatingPanelStat FloatingPanelStat::stat(const FloatingPanelItem& item, MenuBarItem x, const MetricsSnapshot* snapshot,
                                          const ChipProfile& chip, const FloatingPanelLayout& layout) {
  const CellRules rules{layout};
  const StatName& names = name(x);
  FloatingPanelStat s{item};
  // Without a snapshot the reading is missing, and the rest of the builder runs unchanged on that.
  StatReading r = snapshot ? reading(x, *snapshot, chip) : StatReading::missing();
  s.text = r.text;
  if (!r.text.isMissing()) s.level = r.level;
  // Built from the plain reading, before the GPU memory text below can replace s.text. It supplies
  // the icon and the colours for cells that have a level or are missing.
  const CardReading card{r.text, s.level, x != Item::cpuTemp && x != Item::gpuTemp, false};

  std::optional<GPUMemoryAgainstLimit> gpuMemory;
  if (x == Item::gpuMemory && snapshot && snapshot->gpu) {
    // If no comparison with the limit can be made, the plain reading stays in place.
    gpuMemory = GPUMemoryAgainstLimit::make(snapshot->gpu->memoryUsedBytes, snapshot->gpu->memoryLimitBytes);
    if (gpuMemory) s.text = gpuMemory->text();
  }
  std::optional<ClockSlowdown> slowdown;
  if (x == Item::gpuClock && snapshot) {
    auto cause = snapshot->gpuSlowdown();
    // Other causes leave slowdown empty, and the cell then looks like an ordinary clock reading.
    if (cause == ClockSlowdown::lowPowerMode || cause == ClockSlowdown::heat) slowdown = cause;
  }

  const bool bare = x == Item::cpuTemp && isBareTemperatureRow(layout);
  std::optional<std::string> nameWord;
  // Power keeps its full name even in a row, where other stats use the short one.
  if (x == Item::power) {
    nameWord = names.full();
  } else if (!bare) {
    nameWord = layout.shape == FloatingPanelShape::column ? names.full() : names.shortName();
  }
  std::optional<std::string> word = nameWord;
  if (slowdown) word = std::string(*slowdown == ClockSlowdown::lowPowerMode ? kLowPowerWord : kSlowedWord);
  if (layout.labels == LabelMode::icons) {
    if (auto symbol = chipSymbol(x); symbol && !bare) s.label = Symbol{*symbol};
  } else if (word) {
    // The reserved list is built from the usual name, not from the word on show, so the label is
    // as wide during a slowdown as before it. A bare temperature has no word and gets no label.
    s.label = Word{*word, labelWords(x, nameWord.value_or(*word))};
  }

  // Taken from the stat's usual symbol even when a slowdown swaps the icon, so the slot's width
  // does not follow the swap.
  s.reservedSymbol = rules.icon(names.symbol());
  if (slowdown) {
    s.symbol = rules.icon(*slowdown == ClockSlowdown::lowPowerMode ? "battery.25percent" : name(StatKind::throttle).symbol());
  } else if (!names.symbol().empty()) {
    s.symbol = rules.icon(card.iconSymbol(names.symbol()));
  }

  // A present value without heat uses the neutral colours; missing or levelled cells take theirs
  // from the card reading.
  if (!s.text.isMissing() && !s.level) {
    s.numberColor = ColorToken::text1;
    s.iconColor = ColorToken::iconNeutral;
  } else {
    s.numberColor = card.numberColor();
    s.iconColor = card.accent();
  }
  s.style = styleOf(x);
  s.samples = statSamples(x);
  s.spokenName = names.spoken();

  const std::string base = floating_panel_detail::spokenText(s.text);
  // The slowdown phrase takes the place of the level phrase, so the cause is spoken without a heat
  // word after it.
  if (slowdown) {
    s.spokenValue = base + ", " + spokenPhrase(*slowdown);
  } else {
    if (auto battery = batteryPhrase(x, snapshot)) {
      s.spokenValue = *battery;
    } else if (gpuMemory) {
      s.spokenValue = gpuMemory->spoken();
    } else {
      s.spokenValue = base;
    }
    s.spokenValue += levelPhrase(x, s.level);
  }
  return s;
}

// The fields set before the early return are the same with or without a warning, so the cell keeps
// its width when one comes or goes. The symbol is set directly rather than through
// CellRules::icon, because this icon ignores the label mode.
FloatingPanelStat FloatingPanelStat::warnings(std::optional<FloatingPanelWarning> warning) {
  FloatingPanelStat s{FloatingPanelItem(Special::warnings)};
  s.reservedSymbol = "battery.50percent";
  s.style = ValueStyle::text;
  // Built once on first use and shared by every later call; it holds one sample per warning word.
  static const std::vector<StatText> words = [] {
    std::vector<StatText> out;
    for (FloatingPanelWarning w : allCases<FloatingPanelWarning>()) out.push_back({std::string(vorbel::word(w)), ""});
    return out;
  }();
  s.samples = words;
  s.spokenName = StatName::warnings.spoken();
  s.alwaysShowsIcon = true;
  if (!warning) {
    s.text = {"", ""};
    s.spokenValue = "None";
    s.isBlank = true;
    return s;
  }
  s.text = {std::string(vorbel::word(*warning)), ""};
  s.level = vorbel::level(*warning);
  s.symbol = std::string(symbolName(*warning));
  s.spokenValue = std::string(spokenPhrase(*warning));
  s.numberColor = s.iconColor = colorToken(*s.level);
  return s;
}

// Percent stats are settled first, so the switch sees only the others. Items not listed return no
// samples and reserve no value width.
std::vector<StatText> FloatingPanelStat::statSamples(MenuBarItem item) {
  if (showsPercent(item)) return {{"100", "%"}};
  switch (item) {
    case Item::cpuTemp:
    case Item::gpuTemp: {
      std::vector<StatText> out;
      // One sample per unit, so the width covers whichever temperature unit is in use.
      for (TemperatureUnit unit : allCases<TemperatureUnit>()) out.push_back({"999", std::string(vorbel::symbol(unit))});
      return out;
    }
    case Item::swap:
    case Item::aiMemory: return {{"999", "GB"}};
    case Item::power: return {{"999", "W"}};
    // The sample includes the minus sign because battery power is negative while draining.
    case Item::batteryPower: return {{"\u2212" "140", "W"}};
    case Item::fans: return {{"9,999", "rpm"}};
    case Item::networkDown:
    case Item::networkUp:
    case Item::swapActivity:
    case Item::diskRead:
    case Item::diskWrite: return {{"9999", "MB/s"}};
    case Item::gpuMemory: return {GPUMemoryAgainstLimit::widest()};
    case Item::modelsLoaded: return {{"99", ""}};
    case Item::tokensPerSecond: return {FloatingPanelRunnerReading::widestSpeed()};
    default: return {};
  }
}

}  // namespace vorbel
