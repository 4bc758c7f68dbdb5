/*
 * Checks what a panel cell shows and speaks for a given snapshot: its text, label, symbol,
 * colours, heat level and the samples it reserves room for. The helpers build a layout and a
 * snapshot and pass them to Stat::make with one fixed chip profile, so the expected levels do not
 * depend on the machine running the tests. Menu bar items go through statCell and the panel's own
 * items through special. A null snapshot, an absent reading and an empty one are kept apart, since
 * the cells word them differently.
 */
#include "MonitorUI/FloatingPanel/FloatingPanelStat.h"
#include "MonitorUI/MachineFixtures.h"
#include "ZidedezUzar/Snapshot/StatName.h"

#include <gtest/gtest.h>

namespace vorbel {
namespace {

using namespace test_support;
using Item = MenuBarItem;
using Special = FloatingPanelItem::Special;
using Stat = FloatingPanelStat;

// The defaults, a row with both icons and words, are what most cases need, so a case names just
// what it changes.
FloatingPanelLayout layoutOf(std::vector<FloatingPanelItem> items, FloatingPanelShape shape = FloatingPanelShape::row,
                             LabelMode labels = LabelMode::both) {
  FloatingPanelLayout layout;
  layout.items = std::move(items);
  layout.shape = shape;
  layout.labels = labels;
  return layout;
}

// The item need not be in the layout; several tests pass an empty layout because they look only at
// values and not at labels.
Stat statCell(Item item, const MetricsSnapshot* snapshot, const FloatingPanelLayout& layout) {
  return Stat::make(FloatingPanelItem::stat(item), snapshot, ChipProfile::m5Pro(), layout, std::nullopt);
}

// The layout holds just this item in a row, so the label mode is the one thing a caller can vary.
Stat special(Special item, const MetricsSnapshot* snapshot, LabelMode labels = LabelMode::both) {
  return Stat::make(FloatingPanelItem(item), snapshot, ChipProfile::m5Pro(), layoutOf({item}, FloatingPanelShape::row, labels),
                    std::nullopt);
}

// Returns none both for a cell without a label and for one labelled with a symbol; labelSymbolOf
// tells the two apart.
std::optional<std::string> wordOf(const Stat& s) {
  if (!s.label) return std::nullopt;
  if (const auto* w = std::get_if<Stat::Word>(&*s.label)) return w->text;
  return std::nullopt;
}

std::optional<std::string> labelSymbolOf(const Stat& s) {
  if (!s.label) return std::nullopt;
  if (const auto* w = std::get_if<Stat::Symbol>(&*s.label)) return w->name;
  return std::nullopt;
}

// The CPU's 200 is warm, short of hot, and is also the higher of the two readings, which the
// hottest temperature test relies on.
MetricsSnapshot hotSnapshot() {
  MetricsSnapshot s = snapshotAt(0);
  s.temperatures = TemperatureStats{200, 170, {}};
  return s;
}

// A lone CPU temperature in a row needs no label, in any label mode tried here. Once the GPU joins
// it, the two numbers must be told apart, by a short word or, with icons only, by a symbol. A
// column gives the full name even to a single item.
TEST(PanelStat, CPUTemperatureStandsAloneInABareTemperatureRow) {
  MetricsSnapshot s = hotSnapshot();
  const auto cpu = FloatingPanelItem::stat(Item::cpuTemp);
  const auto gpu = FloatingPanelItem::stat(Item::gpuTemp);
  struct Case {
    const char* name;
    FloatingPanelLayout layout;
    std::optional<std::string> word;
    std::optional<std::string> symbol;
  };
  const Case cases[] = {
      {"bare row", layoutOf({cpu}), std::nullopt, std::nullopt},
      {"bare row, icons", layoutOf({cpu}, FloatingPanelShape::row, LabelMode::icons), std::nullopt, std::nullopt},
      {"row with the GPU", layoutOf({cpu, gpu}), "CPU", std::nullopt},
      {"row with the GPU, icons", layoutOf({cpu, gpu}, FloatingPanelShape::row, LabelMode::icons), std::nullopt, "cpu"},
      {"column", layoutOf({cpu}, FloatingPanelShape::column), StatName::cpuTemp.full(), std::nullopt},
      {"empty row layout counts as bare", layoutOf({}), std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    Stat stat = statCell(Item::cpuTemp, &s, c.layout);
    EXPECT_EQ(wordOf(stat), c.word) << c.name;
    EXPECT_EQ(labelSymbolOf(stat), c.symbol) << c.name;
  }
  Stat warm = statCell(Item::cpuTemp, &s, layoutOf({cpu}));
  EXPECT_EQ(warm.level, HeatLevel::warm);
  EXPECT_EQ(warm.numberColor, ColorToken::warm);
  EXPECT_EQ(warm.symbol, "exclamationmark.triangle.fill");
  // The warning triangle replaces the stat's own symbol while it is warm, but the reserved symbol
  // stays the stat's own.
  EXPECT_EQ(warm.reservedSymbol, StatName::cpuTemp.symbol());
  EXPECT_EQ(warm.style, Stat::ValueStyle::temperature);
  // The samples are indexed below, so a wrong count has to stop the test here.
  ASSERT_EQ(warm.samples.size(), 2u);
  EXPECT_EQ(warm.samples[1], (StatText{"999", "\u00B0C"}));
  EXPECT_EQ(warm.spokenValue, "200 \u00B0F, warm");
}

TEST(PanelStat, GPUSpeedSlowedNamesTheCauseAndKeepsTheWidestWord) {
  MetricsSnapshot s = snapshotAt(0);
  // 800 of 1400 gives 57 % after rounding, which is the spoken value; the 0.8 before them does not
  // enter into it.
  s.gpu = GPUStats{0.8, 800, 1400, std::nullopt, std::nullopt};
  s.thermalPressure = ThermalPressure::heavy;
  Stat slowed = statCell(Item::gpuClock, &s, layoutOf({FloatingPanelItem::stat(Item::gpuClock)}));
  ASSERT_TRUE(slowed.label);
  EXPECT_EQ(wordOf(slowed), "Slowed");
  EXPECT_EQ(slowed.symbol, name(StatKind::throttle).symbol());
  EXPECT_EQ(slowed.reservedSymbol, StatName::gpuClock.symbol());
  EXPECT_EQ(slowed.spokenValue, "57 %, slowed by heat");

  // The pressure is still heavy, so this also shows that low power mode wins over heat when both
  // could be the cause.
  s.lowPowerMode = true;
  Stat lowPower = statCell(Item::gpuClock, &s, layoutOf({FloatingPanelItem::stat(Item::gpuClock)}));
  EXPECT_EQ(wordOf(lowPower), "Low Power");
  EXPECT_EQ(lowPower.symbol, "battery.25percent");
}

TEST(PanelStat, GPUSpeedLabelKeepsRoomForItsNameAndEverySlowdownWord) {
  const auto gpuClock = FloatingPanelItem::stat(Item::gpuClock);
  struct Moment {
    const char* name;
    std::optional<ThermalPressure> pressure;
    bool lowPower;
    std::string word;
  };
  const Moment moments[] = {
      {"calm", ThermalPressure::nominal, false, StatName::gpuClock.full()},
      {"slowed by heat", ThermalPressure::heavy, false, "Slowed"},
      {"low power", ThermalPressure::heavy, true, "Low Power"},
  };
  for (FloatingPanelShape shape : {FloatingPanelShape::row, FloatingPanelShape::column}) {
    // Reset for each shape: the reserve must hold steady over time within a row or a column, but
    // the two may differ from each other.
    std::optional<std::vector<std::string>> firstReserved;
    for (const Moment& m : moments) {
      MetricsSnapshot s = snapshotAt(0);
      s.gpu = GPUStats{0.8, 800, 1400, std::nullopt, std::nullopt};
      s.thermalPressure = m.pressure;
      s.lowPowerMode = m.lowPower;
      const Stat cell = statCell(Item::gpuClock, &s, layoutOf({gpuClock}, shape));
      // std::get throws on a label of another kind, so the test stops here first.
      ASSERT_TRUE(cell.label && std::holds_alternative<Stat::Word>(*cell.label)) << m.name;
      const Stat::Word& word = std::get<Stat::Word>(*cell.label);
      EXPECT_EQ(word.text, m.word) << m.name;
      // The shown word is among the reserved ones, so it is never cut for want of room, and
      // the reserve is the same at every moment, so the cell does not change width.
      EXPECT_NE(std::find(word.reserved.begin(), word.reserved.end(), word.text), word.reserved.end()) << m.name;
      // The calm moment comes first and sets the reserve that the slowed ones must match.
      if (!firstReserved) firstReserved = word.reserved;
      EXPECT_EQ(word.reserved, *firstReserved) << m.name;
    }
  }
}

TEST(PanelStat, TextLabelsDropStatSymbolsButNotTheWarningIcon) {
  MetricsSnapshot s = hotSnapshot();
  FloatingPanelLayout textOnly = layoutOf({FloatingPanelItem::stat(Item::cpuLoad)}, FloatingPanelShape::row, LabelMode::text);
  Stat load = statCell(Item::cpuLoad, &s, textOnly);
  EXPECT_EQ(load.symbol, std::nullopt);
  EXPECT_EQ(load.reservedSymbol, std::nullopt);

  // The layout is the same text-only one, yet the warning keeps its icon. Its reserved symbol is a
  // fixed one and not the symbol shown, so the two differ for a low disk.
  Stat warning = Stat::make(FloatingPanelItem(Special::warnings), &s, ChipProfile::m5Pro(), textOnly, FloatingPanelWarning::lowDisk);
  EXPECT_EQ(warning.symbol, "internaldrive");
  EXPECT_EQ(warning.reservedSymbol, "battery.50percent");
  EXPECT_TRUE(warning.alwaysShowsIcon);
  EXPECT_EQ(warning.level, HeatLevel::hot);
  EXPECT_EQ(warning.spokenValue, "Low disk space");
  EXPECT_EQ(warning.samples.size(), 8u);
  EXPECT_EQ(warning.numberColor, ColorToken::hot);

  // With nothing to warn about the cell draws no text or symbol but still has a spoken value, so a
  // screen reader is not met with silence.
  Stat none = Stat::warnings(std::nullopt);
  EXPECT_TRUE(none.isBlank);
  EXPECT_EQ(none.spokenValue, "None");
  EXPECT_EQ(none.text, (StatText{"", ""}));
  EXPECT_EQ(none.symbol, std::nullopt);
}

TEST(PanelStat, SpokenValues) {
  // The sign gives the direction, negative for draining and positive for charging, and is left out
  // of the spoken number.
  auto battery = [](double watts) {
    MetricsSnapshot s = snapshotAt(0);
    s.battery = BatteryStats{watts, std::nullopt, true};
    return s;
  };
  MetricsSnapshot pressure = snapshotAt(0);
  MemoryStats memory;
  // The level is given apart from the fraction, and the cell speaks its own word for it, tight,
  // where the CPU load says warm.
  memory.pressure = 0.61;
  memory.pressureLevel = MemoryPressureLevel::warn;
  pressure.memory = memory;
  MetricsSnapshot load = snapshotAt(0);
  // A single core at 0.75 makes the overall load 75 %.
  load.cpu = CPUStats{cores(CoreType::general, 0, {0.75}), {}};
  MetricsSnapshot gpuMemory = snapshotAt(0);
  // The last two values are the memory used and its limit in bytes: 5905580032 / 1073741824 = 5.5
  // and 51539607552 / 1073741824 = 48, so a gigabyte here is 1024 cubed.
  gpuMemory.gpu = GPUStats{std::nullopt, std::nullopt, std::nullopt, 5905580032, 51539607552};

  struct Case {
    const char* name;
    Item item;
    MetricsSnapshot snapshot;
    std::string spoken;
  };
  // Watts keep one decimal when small and lose it when larger: 0.4 and 0.0 stay as they are, while
  // 12.6 becomes 13.
  const Case cases[] = {
      {"draining under a watt", Item::batteryPower, battery(-0.4), "0.4 watts, draining"},
      {"charging", Item::batteryPower, battery(12.6), "13 watts, charging"},
      {"neither", Item::batteryPower, battery(0), "0.0 watts"},
      {"memory pressure at warm", Item::memoryPressure, pressure, "61 %, tight"},
      {"CPU load at warm", Item::cpuLoad, load, "75 %, warm"},
      {"GPU memory against its limit", Item::gpuMemory, gpuMemory, "5.5 of 48 gigabytes"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(statCell(c.item, &c.snapshot, layoutOf({})).spokenValue, c.spoken) << c.name;
  }
  Stat memoryText = statCell(Item::gpuMemory, &gpuMemory, layoutOf({}));
  // The limit is part of the number and not of the unit; the spoken form puts "of" where the text
  // has a slash.
  EXPECT_EQ(memoryText.text, (StatText{"5.5 / 48", "GB"}));
  EXPECT_EQ(memoryText.numberColor, ColorToken::text1);  // calm numbers are white but for temperatures
  EXPECT_EQ(memoryText.iconColor, ColorToken::calm);

  // With no snapshot there is no level either, so the colours fall back to off and not to calm.
  Stat missing = statCell(Item::cpuLoad, nullptr, layoutOf({}));
  EXPECT_TRUE(missing.text.isMissing());
  EXPECT_EQ(missing.spokenValue, "No reading");
  EXPECT_EQ(missing.level, std::nullopt);
  EXPECT_EQ(missing.numberColor, ColorToken::off);
  EXPECT_EQ(missing.iconColor, ColorToken::off);
}

// An empty list still sets the Ollama reading: it means running with nothing loaded, which differs
// from leaving the reading out.
MetricsSnapshot withOllama(std::vector<OllamaModel> models) {
  MetricsSnapshot s = snapshotAt(0);
  s.ollama = OllamaStats{std::move(models)};
  return s;
}

// The share on the GPU is vram divided by size, so equal values mean the model is wholly on the
// GPU.
OllamaModel model(std::string name, std::uint64_t size, std::uint64_t vram, std::optional<std::int64_t> context = std::nullopt) {
  OllamaModel m;
  m.name = std::move(name);
  m.sizeBytes = size;
  m.vramBytes = vram;
  m.contextLength = context;
  return m;
}

TEST(PanelStat, OllamaCells) {
  MetricsSnapshot whole = withOllama({model("qwen3:8b", 100, 100)});
  Stat full = special(Special::gpuSplit, &whole);
  EXPECT_EQ(full.text, (StatText{"100%", "GPU"}));
  EXPECT_EQ(full.level, std::nullopt);
  EXPECT_EQ(full.spokenValue, "100 percent on the GPU");
  EXPECT_EQ(wordOf(full), StatName::modelOnGPU.shortName());

  // One byte in a hundred off the GPU is enough for the warm level, the warning symbol and the
  // changed label; no margin is allowed at 99 %.
  MetricsSnapshot partly = withOllama({model("qwen3:8b", 100, 99)});
  Stat fallback = special(Special::gpuSplit, &partly);
  EXPECT_EQ(fallback.text, (StatText{"99%", "GPU"}));
  EXPECT_EQ(fallback.level, HeatLevel::warm);
  EXPECT_EQ(wordOf(fallback), "CPU fallback");
  EXPECT_EQ(fallback.symbol, "exclamationmark.triangle.fill");
  EXPECT_EQ(fallback.spokenValue, "99 percent on the GPU, the rest on the CPU");

  // The largest model stands second, so showing it proves that the cell does not just take the
  // first; the other two become +2. Its context of 8192 is shown in units of 1024, as 8K.
  MetricsSnapshot three = withOllama({model("llama3.2:3b", 10, 10), model("qwen3:32b", 300, 300, 8192), model("phi4", 20, 20)});
  Stat loaded = special(Special::modelAndContext, &three);
  EXPECT_EQ(loaded.text, (StatText{"qwen3:32b", "+2"}));
  EXPECT_EQ(loaded.caption, "context 8K");
  EXPECT_EQ(loaded.spokenValue, "qwen3:32b, plus 2 more, context 8K");
  // The sample is longer than the caption shown, which leaves room for a larger context.
  EXPECT_EQ(loaded.captionSample, "context 128K");

  MetricsSnapshot off = snapshotAt(0);
  // A known reason for the absence changes the wording: off reads "Not watching", while no stated
  // reason further down reads "Not running".
  off.ollamaAbsence = OllamaAbsence::off;
  Stat notWatching = special(Special::modelAndContext, &off);
  EXPECT_EQ(notWatching.text, (StatText{"Not watching", ""}));
  EXPECT_EQ(notWatching.numberColor, ColorToken::text3);
  EXPECT_EQ(notWatching.iconColor, ColorToken::off);
  EXPECT_EQ(special(Special::modelAndContext, nullptr).spokenValue, "No reading");
  MetricsSnapshot unknown = snapshotAt(0);
  EXPECT_EQ(special(Special::modelAndContext, &unknown).text.number, "Not running");
  MetricsSnapshot empty = withOllama({});
  EXPECT_EQ(special(Special::modelAndContext, &empty).text.number, "No models loaded");
}

TEST(PanelStat, RunnerAndPowerCells) {
  // Builds a snapshot with exactly one runner, so the cell has no choice to make between several.
  auto runner = [](RunnerKind kind, RunnerStatus status) {
    MetricsSnapshot s = snapshotAt(0);
    s.runners = std::vector<RunnerState>{RunnerState{kind, status}};
    return s;
  };
  MetricsSnapshot busyOllama = runner(RunnerKind::ollama, RunnerStatus::busy);
  // A busy Ollama shows N/A, since it has no speed to wait for; another busy runner without a
  // speed shows a missing reading instead.
  EXPECT_EQ(special(Special::runnerSpeed, &busyOllama).text, (StatText{"N/A", ""}));
  EXPECT_EQ(special(Special::runnerSpeed, &busyOllama).spokenValue, "Ollama has no measured speed");
  MetricsSnapshot busyOther = runner(RunnerKind::llamaServer, RunnerStatus::busy);
  EXPECT_TRUE(special(Special::runnerSpeed, &busyOther).text.isMissing());

  struct StateCase {
    RunnerStatus status;
    const char* symbol;
    ColorToken color;
  };
  // The states in which no text is being generated are dimmed with text3, and generating has the
  // full text colour.
  for (const StateCase& c : {StateCase{RunnerStatus::idle, "pause.circle", ColorToken::text3},
                             StateCase{RunnerStatus::sleeping, "moon.zzz", ColorToken::text3},
                             StateCase{RunnerStatus::locked, "lock", ColorToken::text3},
                             StateCase{RunnerStatus::generating, "play.circle", ColorToken::text1}}) {
    MetricsSnapshot s = runner(RunnerKind::llamaServer, c.status);
    Stat state = special(Special::runnerState, &s);
    EXPECT_EQ(state.symbol, c.symbol);
    EXPECT_EQ(state.numberColor, c.color);
  }

  MetricsSnapshot trapping = snapshotAt(0);
  // The highest pressure used in these tests is spoken as "Critical" and not by the name of its
  // enumerator.
  trapping.thermalPressure = ThermalPressure::trapping;
  Stat thermal = special(Special::thermalPressure, &trapping);
  EXPECT_EQ(thermal.level, HeatLevel::hot);
  EXPECT_EQ(thermal.symbol, "thermometer.high");
  EXPECT_EQ(thermal.spokenValue, "Critical");
  EXPECT_EQ(thermal.numberColor, ColorToken::hot);

  MetricsSnapshot lowPowerOff = snapshotAt(0);
  // False is a reading of its own: the cell says "Off" in a dimmed colour and is not treated as
  // missing.
  lowPowerOff.lowPowerMode = false;
  Stat lowPower = special(Special::lowPowerMode, &lowPowerOff);
  EXPECT_EQ(lowPower.text, (StatText{"Off", ""}));
  EXPECT_EQ(lowPower.numberColor, ColorToken::text3);
  EXPECT_EQ(lowPower.spokenValue, "Low Power Mode off");
  // Icons only: no word labels on the special cells.
  EXPECT_EQ(special(Special::diskFree, &lowPowerOff, LabelMode::icons).label, std::nullopt);
  EXPECT_EQ(wordOf(special(Special::diskFree, &lowPowerOff)), StatName::diskFree.shortName());
}

TEST(PanelStat, HottestTemperature) {
  MetricsSnapshot s = hotSnapshot();
  Stat hottest = special(Special::hottestTemp, &s);
  // The higher of 200 and 170 is taken.
  EXPECT_EQ(hottest.text.number, "200");
  EXPECT_EQ(hottest.level, HeatLevel::warm);
  // Unlike the CPU temperature cell with the same reading, this one does not speak the level,
  // though it still has the warm level and colour.
  EXPECT_EQ(hottest.spokenValue, "200 \u00B0F");
  EXPECT_EQ(hottest.iconColor, ColorToken::warm);
  Stat none = special(Special::hottestTemp, nullptr);
  EXPECT_EQ(none.numberColor, ColorToken::off);
  EXPECT_EQ(none.spokenValue, "No reading");
}

}  // namespace
}  // namespace vorbel
