/*
 * Holds the table of widgets the plug-in offers and maps a widget's kind, family and stored
 * configuration to the style it draws. The table is built on first use and then stays unchanged,
 * so pointers to its rows and strings remain usable while the process runs; the plug-in's C
 * descriptions rely on that. A new row also needs its own branch in MachineWidget::style.
 */
#include "VorbelWidgets/MachineWidgets.h"

#include "VorbelWidgets/Configuration/PickMachineIntent.h"
#include "VorbelWidgets/Configuration/PickStatIntent.h"

namespace vorbel {

namespace {

using F = WidgetFamily;

MachineWidget staticWidget(std::string kind, std::string name, std::string description, std::vector<WidgetFamily> families) {
  return {std::move(kind), std::move(name), std::move(description), std::move(families), WidgetProviderKind::feed, std::nullopt, {}};
}

MachineWidget machineWidget(std::string kind, std::string name, std::string description, std::vector<WidgetFamily> families) {
  return {std::move(kind), std::move(name), std::move(description), std::move(families), WidgetProviderKind::machine,
          std::string(PickMachineIntent::title), PickMachineIntent::parameters()};
}

// Anything but systemMedium becomes small, systemLarge included; the memory and heat widgets,
// which use this, offer only small and medium.
WidgetStyle::Size sizeOf(WidgetFamily family) {
  return family == F::systemMedium ? WidgetStyle::Size::medium : WidgetStyle::Size::small;
}

}  // namespace

const std::vector<MachineWidget>& machineWidgets() {
  static const std::vector<MachineWidget> widgets{
      staticWidget("machine", "Machines", "Temperature, load and memory pressure.", {F::systemSmall, F::systemMedium, F::systemLarge}),
      staticWidget("rings", "Rings", "Load and memory pressure as rings.", {F::systemSmall}),
      {"stat", "Pick a stat", "One stat for one machine, and its last hour.", {F::systemSmall}, WidgetProviderKind::stat,
       std::string(PickStatIntent::title), PickStatIntent::parameters()},
      machineWidget("cores", "Cores", "Load on each core, and the last hour.", {F::systemMedium}),
      machineWidget("power", "Chip power", "Chip power against its typical peak, and the last hour.", {F::systemSmall}),
      machineWidget("memory", "Memory", "Memory pressure, the last hour, and on medium the breakdown and swap.",
                    {F::systemSmall, F::systemMedium}),
      machineWidget("heat", "Heat",
                    "CPU and GPU temperature, the fans, and on medium the hottest stretch of the last hours.",
                    {F::systemSmall, F::systemMedium}),
  };
  return widgets;
}

// The kind must match exactly. An unknown one gives null, which callers have to test for.
const MachineWidget* machineWidget(std::string_view kind) {
  for (const MachineWidget& widget : machineWidgets()) {
    if (widget.kind == kind) return &widget;
  }
  return nullptr;
}

WidgetStyle MachineWidget::style(WidgetFamily family, const std::optional<WidgetConfiguration>& configuration) const {
  // The stored machine choice is not used to pick this: the choice has a single case, so the
  // styles that take a machine all get the same one.
  const MachineInfo& machine = MachineInfo::placeholder();
  if (kind == "machine") {
    return family == F::systemMedium ? WidgetStyle::medium() : family == F::systemLarge ? WidgetStyle::large() : WidgetStyle::small();
  }
  if (kind == "rings") return WidgetStyle::rings();
  if (kind == "stat") {
    // A stored "gpuTemp" becomes StatChoice::gpuTemp and then WidgetStat::gpuTemp. With no
    // configuration, or one that does not read as an intent, a default-made PickStatIntent
    // supplies the stat.
    const auto intent = configuration ? PickStatIntent::fromConfiguration(*configuration) : std::nullopt;
    return WidgetStyle::stat(widgetStat(intent.value_or(PickStatIntent{}).stat), machine);
  }
  if (kind == "cores") return WidgetStyle::cores(machine);
  if (kind == "power") return WidgetStyle::power(machine);
  if (kind == "memory") return WidgetStyle::memory(sizeOf(family), machine);
  // Reached by every kind not tested above. In the table that is only "heat", but a new kind
  // without a branch would draw as heat too.
  return WidgetStyle::heat(sizeOf(family), machine);
}

}  // namespace vorbel
