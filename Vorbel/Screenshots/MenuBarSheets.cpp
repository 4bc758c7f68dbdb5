/*
 * Draws the menu-bar sheets as a table with one label per row and the same strip on a dark and a
 * light bar. Each row starts as a short description, becomes a board with the fixtures of
 * MenuBarScreenshots, and then a strip model through stripOf. The function sheet lays out the
 * finished rows for both views and knows nothing of boards. One view varies the heat level under a
 * preset layout, the other varies layout, moment and Ollama state.
 */
#include "Vorbel/Screenshots/MenuBarSheets.h"

#include <utility>

#include "MonitorUI/MenuBar/MenuBarStripModel.h"
#include "MonitorUI/MenuBar/MenuBarStripView.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Grid.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"

namespace vorbel {
namespace {

using namespace MenuBarScreenshots;

constexpr double rowSpacing = 14;
constexpr double minimumGap = 12;  // after a strip that fills its column

struct Columns {
  double label;
  double strip;
};

struct SampleRow {
  std::string label;
  MenuBarStripModel model;
};

// A cell at least `width` wide, its content at the leading edge. A column is as wide as its
// widest cell, so a strip wider than the column (the system font's widths vary) widens the
// column instead of running into the next one.
View column(View content, double width) {
  return content.frame(FlexibleFrame{.minWidth = width, .alignment = Alignment::leading()});
}

// The strip on one menu bar, in that bar's colour scheme.
View stripCell(const MenuBarStripModel& model, ColorScheme scheme, double width) {
  const Color bar = scheme == ColorScheme::dark ? darkBar() : lightBar();
  // The order matters: the bar's colour is put on before the trailing padding, so the gap stays
  // outside the bar. The gap counts toward the cell's width, so in a 260 wide column a strip can
  // take 248 before it widens the column.
  View strip = View(MenuBarStripView{model, false})
                   .frame(FixedFrame{.height = 28})
                   .background(bar, RoundedRectangle(6))
                   .colorScheme(scheme)
                   .padding(Edge::trailing, minimumGap);
  return column(std::move(strip), width);
}

// Each sheet's title names the strip where a Linux desktop shows it.
constexpr std::string_view kStripTitle = "Tray strip, ";

View sheet(const std::string& title, Columns columns, const std::vector<SampleRow>& rows) {
  // The sheet's own ground and text use the dark colours throughout; only the strips in the light
  // column switch scheme.
  const Theme::Colors& c = Theme::colors(ColorScheme::dark);
  auto header = [&](const std::string& text, double width) {
    return column(Text(text).font(Font::system(12, FontWeight::medium)).foregroundStyle(c.text3), width);
  };
  std::vector<GridItem> table{
      GridRow{{header("", columns.label), header("Dark bar", columns.strip), header("Light bar", columns.strip)}}};
  for (const SampleRow& row : rows) {
    View label = Text(row.label).font(Font::system(13, FontWeight::medium)).foregroundStyle(c.text2);
    table.push_back(GridRow{{column(std::move(label), columns.label),
                             stripCell(row.model, ColorScheme::dark, columns.strip),
                             stripCell(row.model, ColorScheme::light, columns.strip)}});
  }
  // The grid puts no space between its columns: the distance comes from the column widths and from
  // minimumGap in each strip cell.
  return VStack(HorizontalAlignment::leading, rowSpacing,
                {Text(title).font(Font::system(15, FontWeight::semibold)).foregroundStyle(c.text1),
                 Grid(Alignment::leading(), 0, rowSpacing, std::move(table))})
      .padding(24)
      .background(c.chartWell);
}

// Reads the entry of thisMac, the id sampleBoard sends its update to. A board without a snapshot
// still goes through here and gives the waiting strip.
MenuBarStripModel stripOf(const MachineBoard& board, const MenuBarLayout& layout, MenuBarLabels labels) {
  return MenuBarStripModel::make(board.entry(MachineID::thisMac()), layout, labels, false);
}

}  // namespace

// The layout is the same in every row, so the rows show what the heat level and the label style
// change. The last scene repeats the warm level with word labels for comparison with the second.
View MenuBarSheet::body() const {
  const MenuBarLayout layout = MenuBarLayout::preset(style);
  struct Scene {
    const char* label;
    std::optional<HeatLevel> level;
    MenuBarLabels labels;
  };
  // Labels are plain character pointers so that the table can be constexpr. A scene without a
  // level gets a board that has received no sample.
  static constexpr Scene scenes[] = {
      {"Calm", HeatLevel::calm, MenuBarLabels::icons},
      {"Warm", HeatLevel::warm, MenuBarLabels::icons},
      {"Hot", HeatLevel::hot, MenuBarLabels::icons},
      {"Waiting or stale", std::nullopt, MenuBarLabels::icons},
      {"Word labels", HeatLevel::warm, MenuBarLabels::words},
  };
  std::vector<SampleRow> rows;
  for (const Scene& scene : scenes) rows.push_back({scene.label, stripOf(stripBoard(scene.level), layout, scene.labels)});
  // The columns are at least 150, 260 and 260 wide, so with the padding of 24 on each side the
  // sheet measures 718 or more.
  return sheet(std::string(kStripTitle) + std::string(rawValue(style)), {150, 260}, rows);
}

std::vector<MenuBarNewItemsSheet::Row> MenuBarNewItemsSheet::rows() {
  constexpr MenuBarLabels icons = MenuBarLabels::icons, words = MenuBarLabels::words;
  // The usual row: the machine has reported, Ollama answers and the runner is idle. The three
  // helpers below each take a row by value and change one field, so they can wrap a call and leave
  // the rest as it was.
  auto row = [](std::string label, MenuBarLayout layout, Moment moment, MenuBarLabels labels) {
    return Row{std::move(label), std::move(layout), moment, labels, true, true, idleRunner()};
  };
  // Such a row still needs its layout, which decides the items drawn, but its moment goes unused
  // because board returns before reading it.
  auto waiting = [](Row r) {
    r.brambelReported = false;
    return r;
  };
  auto silentOllama = [](Row r) {
    r.ollamaAnswers = false;
    return r;
  };
  auto generating = [](Row r) {
    r.runner = generatingRunner();
    return r;
  };
  // Neighbouring rows mostly share a layout and differ in moment, labels or Ollama state, so a
  // difference between them can be put down to that. The idle speed row keeps the idle runner,
  // which has no speed to show.
  return {
      row("Temps and cores, calm", tempsAndCoresLayout(), Moment::calm, icons),
      row("Temps and cores, busy", tempsAndCoresLayout(), Moment::busy, icons),
      row("GPU speed, calm", gpuSpeedLayout(), Moment::calm, icons),
      row("GPU speed held by heat", gpuSpeedLayout(), Moment::throttled, icons),
      row("Power, swap, fans", powerSwapFansLayout(), Moment::busy, icons),
      row("Numbers", networkNumbersLayout(), Moment::busy, icons),
      row("Word labels", networkNumbersLayout(), Moment::busy, words),
      row("Activity, calm", activityLayout(), Moment::calm, icons),
      row("Activity, busy", activityLayout(), Moment::busy, icons),
      row("Activity, word labels", activityLayout(), Moment::busy, words),
      waiting(row("Waiting or stale", tempsAndCoresLayout(), Moment::calm, icons)),
      row("Ollama memory, models", localAILayout(), Moment::calm, icons),
      row("AI, word labels", localAILayout(), Moment::calm, words),
      silentOllama(row("AI, Ollama not answering", localAILayout(), Moment::calm, icons)),
      generating(row("Speed, generating", speedLayout(), Moment::busy, icons)),
      generating(row("Speed, word labels", speedLayout(), Moment::busy, words)),
      row("Speed, idle (hidden)", speedLayout(), Moment::calm, icons),
  };
}

MachineBoard MenuBarNewItemsSheet::board(const Row& row) {
  // Has to come first: with nothing reported, neither the moment nor the Ollama fields may reach
  // the board.
  if (!row.brambelReported) return sampleBoard(std::nullopt);
  MetricsSnapshot snapshot = momentSnapshot(MachineID::thisMac(), row.moment);
  // momentSnapshot sets no Ollama part, so skipping this line is what makes Ollama silent.
  if (row.ollamaAnswers) snapshot.ollama = OllamaStats{stripOllamaModels()};
  // Set whether or not Ollama answers, so the silent row still lists an idle runner but no models.
  snapshot.runners = std::vector<RunnerState>{row.runner};
  return sampleBoard(std::move(snapshot));
}

View MenuBarNewItemsSheet::body() const {
  std::vector<SampleRow> shown;
  // Each row gets a board of its own, so no state carries over from one row to the next.
  for (const Row& row : rows()) shown.push_back({row.label, stripOf(board(row), row.layout, row.labels)});
  // Wider strip columns than in the preset sheet: 190 and twice 560 with the padding make at least
  // 1358.
  return sheet(std::string(kStripTitle) + "stats that start hidden", {190, 560}, shown);
}

}  // namespace vorbel
