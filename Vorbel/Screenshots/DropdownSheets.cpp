/*
 * Lays out the sheets behind the dropdown pictures: the whole dropdown, cards in different states
 * of pressure and heat, and cards with different names. The two card sheets go through forcedCard,
 * which overrides readings in a copy of the made-up entry and makes a card model from it, and then
 * through sheetCard, which sets up the view. Every body ends in ScreenshotBackdrop::around, so all
 * the pictures share one surround. The actions do nothing, so drawing a sheet cannot set off a
 * command.
 */
#include "Vorbel/Screenshots/DropdownSheets.h"

#include <utility>

#include "MonitorUI/Cards/MachineCard.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/Base/Clock.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"
#include "Vorbel/Dropdown/DropdownModel.h"
#include "Vorbel/Dropdown/DropdownView.h"
#include "Vorbel/Screenshots/ScreenshotBackdrop.h"
#include "ZidedezUzar/Layouts/FloatingPanelLayouts.h"

namespace vorbel {
namespace {

// Two full cards and the gap make a row of 376 + 24 + 376 = 776; a full card beside a compact one
// of 364 makes 764.
constexpr double fullCardWidth = 376;
constexpr double rowSpacing = 18;
constexpr double cardSpacing = 24;

// Every command of the dropdown, doing nothing.
DropdownActions inertActions() {
  auto nothing = [] {};
  // Generic, so that one lambda fits the actions whatever the type of their argument.
  auto nothingFor = [](const auto&) {};
  return DropdownActions{.toggleExpanded = nothingFor,
                         .showDetail = nothingFor,
                         .showFloatingPanel = nothing,
                         .showSettings = nothing,
                         .showUpdate = nothing,
                         .quit = nothing,
                         .showAIModelsSettings = nothing,
                         .showSpeedTest = nothing,
                         .contentResized = nothing,
                         .showFloatingPanelLayout = nothingFor,
                         .sendFeedback = nothing};
}

// What a card's last sample is forced to.
struct ForcedState {
  std::optional<std::string> name;
  MemoryPressureLevel memoryPressure;
  std::optional<ThermalPressure> thermalPressure;  // absent: as sampled
  double cpuDieF;
  double gpuDieF;
};

// Changes a copy of the entry, so one history can serve every card on a sheet. Without a snapshot
// only the name takes effect.
MachineCardModel forcedCard(const MockHistory& mock, const ForcedState& state) {
  MachineEntry entry = mock.entry;
  if (state.name) entry.info.name = *state.name;
  if (entry.snapshot) {
    MetricsSnapshot& s = entry.snapshot.edit();
    if (s.memory) s.memory->pressureLevel = state.memoryPressure;
    if (state.thermalPressure) s.thermalPressure = *state.thermalPressure;
    // Replaces the whole set of temperatures, so sampled values other than these two do not reach
    // the card.
    s.temperatures = TemperatureStats{.cpuDieF = state.cpuDieF, .gpuDieF = state.gpuDieF};
  }
  return MachineCardModel::make(entry, mock.store.get(), ContinuousClock::shared().now(), DropdownModel::timeFormat());
}

// A card as the sheets show it: labels and words, the general row layout, no history, no icons,
// no actions.
MachineCard sheetCard(const MachineCardModel& model, MachineCardVariant variant) {
  MachineCard card{model};
  card.variant = variant;
  card.labels = LabelMode::both;
  card.rowLayout = definition(FloatingPanelBuiltIn::general);
  return card;
}

View cardPair(View first, View second) {
  return HStack(VerticalAlignment::top, cardSpacing, {std::move(first), std::move(second)});
}

}  // namespace

View DropdownSheet::body() const {
  DropdownView dropdown{
      .cards = cards,
      .labels = LabelMode::both,
      .expanded = expanded,
      .histories = {{MachineID::thisMac(), history}},
      .icons = nullptr,
      .actions = inertActions(),
      .readyUpdate = readyUpdate,
      .scrolls = false,
      .panelLayouts = FloatingPanelLayoutChoice::choices(FloatingPanelLayouts::defaultLayouts(), std::nullopt),
      .isFloatingPanelOpen = panelOpen,
  };
  const Theme::Colors& c = Theme::colors(ColorScheme::dark);
  return ScreenshotBackdrop::around(View(std::move(dropdown)).background(c.dropdownBg, RoundedRectangle(14)));
}

// The first row is the calm baseline, and the next four each change a single cause from it: memory
// to warn or critical, or heat to moderate or heavy, with the dies left at 123 and 116. The last
// row raises everything together, with the dies at 215 and 195.
const std::vector<StatusCausesSheet::Row>& StatusCausesSheet::rows() {
  using Memory = MemoryPressureLevel;
  using Thermal = ThermalPressure;
  static const std::vector<Row> table{
      {"Everything calm", Memory::normal, Thermal::nominal, 123, 116},
      {"Memory pressure warn", Memory::warn, Thermal::nominal, 123, 116},
      {"Memory pressure critical", Memory::critical, Thermal::nominal, 123, 116},
      {"Thermal pressure moderate", Memory::normal, Thermal::moderate, 123, 116},
      {"Thermal pressure heavy", Memory::normal, Thermal::heavy, 123, 116},
      {"Hot die, memory and heat also up", Memory::critical, Thermal::heavy, 215, 195},
  };
  return table;
}

// Without longName the card keeps the name from the made-up entry; with it, every row gets the
// same long name.
MachineCardModel StatusCausesSheet::card(const Row& row) const {
  return forcedCard(mock, {longName ? std::optional<std::string>(longMachineName) : std::nullopt, row.memoryPressure,
                           row.thermalPressure, row.cpuDieF, row.gpuDieF});
}

View StatusCausesSheet::body() const {
  const Theme::Colors& c = Theme::colors(ColorScheme::dark);
  ViewList rows;
  for (const Row& row : StatusCausesSheet::rows()) {
    // One model feeds both cards of a row, so they can differ only in their variant.
    const MachineCardModel model = card(row);
    View full = View(sheetCard(model, MachineCardVariant::full)).frame(FixedFrame{.width = fullCardWidth});
    // The compact card gets its padding, fixed size and background here, while the full card is
    // given only a width and finds its own height.
    View compact = View(sheetCard(model, MachineCardVariant::compact))
                       .padding(16)
                       .frame(FixedFrame{.width = 364, .height = 170})
                       .background(c.cardBg, RoundedRectangle(12));
    rows.push_back(VStack(HorizontalAlignment::leading, 6,
                          {Text(row.caption).font(Font::system(13, FontWeight::medium)).foregroundStyle(c.text3),
                           cardPair(std::move(full), std::move(compact))}));
  }
  return ScreenshotBackdrop::around(VStack(HorizontalAlignment::leading, rowSpacing, std::move(rows)));
}

const std::vector<std::string>& NameFitSheet::names() {
  static const std::vector<std::string> list{"MacBook Ultra", "MacBook Pro", "Merrit's MacBook Pro", "Mac Studio"};
  return list;
}

View NameFitSheet::body() const {
  // Forces the name and the memory pressure but leaves thermal pressure as sampled. Each name is
  // drawn twice, normal on the left and critical on the right, to show it beside either status.
  auto fitted = [&](const std::string& name, MemoryPressureLevel pressure) {
    MachineCard card = sheetCard(forcedCard(mock, {name, pressure, std::nullopt, 123, 116}), MachineCardVariant::full);
    card.onToggleExpanded = [] {};
    // Clipped at the card's width, so a name that does not fit cannot spill into the neighbouring
    // card.
    return View(std::move(card)).frame(FixedFrame{.width = fullCardWidth}).clipped();
  };
  ViewList rows;
  for (const std::string& name : names()) {
    rows.push_back(cardPair(fitted(name, MemoryPressureLevel::normal), fitted(name, MemoryPressureLevel::critical)));
  }
  return ScreenshotBackdrop::around(VStack(HorizontalAlignment::leading, rowSpacing, std::move(rows)));
}

}  // namespace vorbel
