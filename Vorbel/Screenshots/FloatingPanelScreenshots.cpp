/*
 * Builds the floating panel's list of screenshot entries, each a file name, a sheet to draw and an
 * optional temperature unit. A scene goes through panelRows to become card rows, panelSheet joins
 * those rows to a layout and to the warning they raise, and entries() wraps the sheet in a View.
 * The picture layouts and the list are function-local statics, so each is built on its first call
 * and the references handed out stay good until the program ends.
 */
#include "Vorbel/Screenshots/FloatingPanelScreenshots.h"

namespace vorbel::FloatingPanelScreenshots {

namespace {

using Special = FloatingPanelItem::Special;

// Sets only the fields the pictures vary; the rest, the size among them, keep the defaults of
// FloatingPanelLayout. The strings and items come in by value and are moved on, so a caller's
// temporary list is not copied again here.
FloatingPanelLayout pictureLayout(std::string id, std::string name, std::vector<FloatingPanelItem> items,
                           FloatingPanelShape shape, HeatFilter filter = HeatFilter::all) {
  FloatingPanelLayout layout;
  layout.id = std::move(id);
  layout.name = std::move(name);
  layout.items = std::move(items);
  layout.shape = shape;
  layout.heatFilter = filter;
  return layout;
}

FloatingPanelItem stat(MenuBarItem item) { return FloatingPanelItem::stat(item); }

// Works on a copy, so the built-in definition keeps its own size and only the picture's layout is
// scaled.
FloatingPanelLayout sized(FloatingPanelBuiltIn builtIn, std::int64_t percent) {
  FloatingPanelLayout layout = definition(builtIn);
  layout.size = FloatingPanelSize(percent);
  return layout;
}

// Replaces the sampled CPU die temperature in the hot scene; read as Fahrenheit, 216 is about
// 102.2 °C. The GPU temperature stays as sampled, so only the CPU cell is forced hot.
constexpr double hotCPUF = 216;

}  // namespace

const FloatingPanelLayout& hotOnlyLayout() {
  static const FloatingPanelLayout layout =
      pictureLayout("hot-only", "Hot only",
             {stat(MenuBarItem::cpuTemp), stat(MenuBarItem::gpuTemp), stat(MenuBarItem::cpuLoad),
              stat(MenuBarItem::fans), stat(MenuBarItem::aiMemory)},
             FloatingPanelShape::row, HeatFilter::hotOnly);
  return layout;
}

const FloatingPanelLayout& generalHotOnlyLayout() {
  // Borrows just the items of the built-in layout; the id, the shape and the hot-only filter are
  // set here and do not follow the definition if it changes.
  static const FloatingPanelLayout layout = pictureLayout("general-hot-only", "General", definition(FloatingPanelBuiltIn::general).items,
                                                   FloatingPanelShape::row, HeatFilter::hotOnly);
  return layout;
}

const FloatingPanelLayout& warningRowLayout() {
  // WarningsSheet draws this row once per warning, so the load cell stays the same from panel to
  // panel and only the warnings cell differs.
  static const FloatingPanelLayout layout =
      pictureLayout("warning-row", "Warning row", {stat(MenuBarItem::cpuLoad), Special::warnings}, FloatingPanelShape::row);
  return layout;
}

const FloatingPanelLayout& everythingLayout() {
  // The items come from allCases(), so an item added to that list joins the column pictures
  // without an edit here.
  static const FloatingPanelLayout layout =
      pictureLayout("everything", "Everything", FloatingPanelItem::allCases(), FloatingPanelShape::column);
  return layout;
}

const FloatingPanelLayout& ollamaLayout() {
  static const FloatingPanelLayout layout =
      pictureLayout("ollama", "Ollama",
             {Special::modelAndContext, Special::gpuSplit, Special::unloadCountdown, stat(MenuBarItem::gpuMemory),
              stat(MenuBarItem::memoryPressure), stat(MenuBarItem::cpuTemp)},
             FloatingPanelShape::column);
  return layout;
}

const FloatingPanelLayout& runnerRowLayout() {
  static const FloatingPanelLayout layout = pictureLayout(
      "runner-row", "Runner row", {Special::runnerState, Special::runnerSpeed, stat(MenuBarItem::cpuTemp)},
      FloatingPanelShape::row);
  return layout;
}

const FloatingPanelLayout& heatAndPowerLayout() {
  static const FloatingPanelLayout layout =
      pictureLayout("heat-and-power", "Heat and power",
             {Special::thermalPressure, stat(MenuBarItem::gpuClock), stat(MenuBarItem::cpuTemp),
              stat(MenuBarItem::batteryPower), Special::timeLeft, Special::lowPowerMode,
              stat(MenuBarItem::swapActivity), stat(MenuBarItem::diskRead), stat(MenuBarItem::diskWrite)},
             FloatingPanelShape::column);
  return layout;
}

// The rows are made first because the warning is judged from their snapshot. Whenever no warning
// can be judged, the sheet goes back with its warnings map empty.
FloatingPanelSheet panelSheet(const FloatingPanelLayout& layout, const Scene& scene) {
  FloatingPanelSheet sheet{panelRows(scene), layout, {}};
  // front() on an empty vector is undefined behaviour, so this return has to stay ahead of the
  // next line.
  if (sheet.rows.empty()) return sheet;
  const MachineEntry& first = sheet.rows.front().entry;
  // Only a live machine with a sample is judged; the check also guards the dereference of the
  // optional snapshot below.
  if (first.status != MachineStatus::live || !first.snapshot) return sheet;
  // The map gets a key only when a warning is active, so a missing key means no warning. The key
  // is this Mac's id because panelRows puts the sample on that machine.
  if (auto warning = activeWarning(*first.snapshot, 0, std::nullopt)) sheet.warnings[MachineID::thisMac()] = *warning;
  return sheet;
}

const ScreenshotEntries& entries() {
  // The lambda runs once, at the first call, and does the costly work then: every panelEntry steps
  // a new generator through 300 samples. The two runner sheets hold just a layout and make their
  // rows when their body is drawn.
  static const ScreenshotEntries list = [] {
    const auto celsius = std::optional(TemperatureUnit::celsius);
    // A default scene is not the bare sample: its Ollama part is still replaced by one fully
    // loaded model.
    const Scene calm;
    const Scene hot{.cpuDieF = hotCPUF};
    const Scene pluggedIn{.power = SamplePower::pluggedIn};
    auto panelEntry = [](std::string name, const FloatingPanelLayout& layout, const Scene& scene,
                         std::optional<TemperatureUnit> unit = std::nullopt) {
      // A unit of nullopt leaves the entry without a temperature unit of its own; the Celsius
      // pictures pass one.
      return ScreenshotEntry{std::move(name), View(panelSheet(layout, scene)), unit};
    };
    auto withPower = [](SamplePower power) { return Scene{.power = power}; };
    const FloatingPanelLayout general = definition(FloatingPanelBuiltIn::general);
    const FloatingPanelLayout heat = definition(FloatingPanelBuiltIn::heat);
    const FloatingPanelLayout localAI = definition(FloatingPanelBuiltIn::localAI);
    // The scenes written in place use designated initializers, which C++ accepts only in the order
    // Scene declares its fields: cpuDieF, ollama, power, nearGPULimit, runners. Moving a field in
    // Scene means reordering them here.
    return ScreenshotEntries{
        panelEntry("floating-panel-hot-only.png", hotOnlyLayout(), hot),
        panelEntry("floating-panel-hot-only-calm.png", hotOnlyLayout(), calm),
        panelEntry("floating-panel-hot-only-nothing.png", generalHotOnlyLayout(), calm),
        panelEntry("floating-panel.png", general, calm),
        panelEntry("floating-panel-hot.png", heat, hot),
        panelEntry("floating-panel-celsius.png", heat, calm, celsius),
        panelEntry("floating-panel-local-ai.png", localAI,
                   {.power = SamplePower::pluggedIn,
                    .nearGPULimit = true,
                    .runners = std::vector<RunnerState>{{RunnerKind::ollama, RunnerStatus::busy, std::nullopt, {}, std::nullopt}}}),
        panelEntry("floating-panel-local-ai-warning.png", localAI,
                   {.ollama = SampleOllama::split, .power = SamplePower::pluggedIn, .nearGPULimit = true}),
        panelEntry("floating-panel-on-battery.png", definition(FloatingPanelBuiltIn::onBattery), calm),
        panelEntry("floating-panel-heat.png", heat, calm),
        panelEntry("floating-panel-heat-celsius.png", heat, calm, celsius),
        ScreenshotEntry{"floating-panel-warnings.png", View(WarningsSheet{panelRows(pluggedIn), warningRowLayout()}),
                        std::nullopt},
        ScreenshotEntry{"floating-panel-runner.png", View(RunnerStatesSheet{runnerRowLayout()}), std::nullopt},
        ScreenshotEntry{"floating-panel-runner-celsius.png", View(RunnerStatesSheet{runnerRowLayout()}), celsius},
        panelEntry("floating-panel-80.png", sized(FloatingPanelBuiltIn::general, 80), calm),
        panelEntry("floating-panel-200.png", sized(FloatingPanelBuiltIn::general, 200), calm),
        panelEntry("floating-panel-column.png", everythingLayout(), calm),
        panelEntry("floating-panel-column-celsius.png", everythingLayout(), calm, celsius),
        panelEntry("floating-panel-ollama.png", ollamaLayout(), calm),
        panelEntry("floating-panel-ollama-celsius.png", ollamaLayout(), calm, celsius),
        panelEntry("floating-panel-ollama-split.png", ollamaLayout(), {.ollama = SampleOllama::split}),
        panelEntry("floating-panel-ollama-none.png", ollamaLayout(), {.ollama = SampleOllama::none}),
        panelEntry("floating-panel-ollama-off.png", ollamaLayout(), {.ollama = SampleOllama::off}),
        panelEntry("floating-panel-power.png", heatAndPowerLayout(), calm),
        panelEntry("floating-panel-power-celsius.png", heatAndPowerLayout(), calm, celsius),
        panelEntry("floating-panel-power-moderate.png", heatAndPowerLayout(), withPower(SamplePower::moderate)),
        panelEntry("floating-panel-power-heavy.png", heatAndPowerLayout(), withPower(SamplePower::heavy)),
        panelEntry("floating-panel-power-low-power.png", heatAndPowerLayout(), withPower(SamplePower::lowPower)),
        panelEntry("floating-panel-power-plugged-in.png", heatAndPowerLayout(), pluggedIn),
    };
  }();
  return list;
}

}  // namespace vorbel::FloatingPanelScreenshots
