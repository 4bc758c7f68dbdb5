#pragma once
// How much power the chip draws: a grid of power cards (one per power series of the machine),
// each with the newest draw, a sparkline over the history range and, where the chip has a
// typical peak, a bar filling towards it; under the grid a caption naming range and scale.
#include "MonitorUI/Charts/ChartHoverReadout.h"
#include "MonitorUI/Charts/LiveLevelMotion.h"
#include "MonitorUI/DetailWindow/HistoryRange.h"
#include "MonitorUI/HistoryTiles/KeptSeries.h"
#include "Platform/ViewKit/View.h"
#include "ZidedezUzar/Board/MachineEntry.h"
#include "ZidedezUzar/Board/MachineInfo.h"
#include "ZidedezUzar/History/SeriesKey.h"
#include "ZidedezUzar/Snapshot/StatText.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorbel {

class HistoryStore;

namespace Tile15PowerDrawModel {

struct Spec {
  MachineInfo machine;
  std::string part;
  std::string partSymbol;
  SeriesKey series{SeriesKey::Case::packageWatts};
  std::optional<double> limitWatts;  // the typical peak: the scale of the bar and sparkline
  bool operator==(const Spec&) const = default;
};

struct Card {
  Spec spec;
  std::optional<double> watts;  // the newest draw

  // The share of the typical peak, its heat and level; none without draw or peak.
  std::optional<double> share() const;
  std::optional<double> heat() const;
  std::optional<HeatLevel> level() const;
  // Whole watts; missing when absent or rounding below zero.
  StatText wattsText() const;
  // The top of the sparkline: the typical peak, else the highest sane value above 0, else 360.
  double scaleTop(const std::vector<std::optional<double>>& values) const;
  bool operator==(const Card&) const = default;
};

// The machine's cards: its chip's total power, scaled to the chip's package limit.
std::vector<Spec> specs(const MachineInfo& machine);
// What the chip's total counts, as the card's subtitle names it: the Neural Engine only on a
// machine that reads one's power.
std::string countedParts(const std::optional<MachineEntry>& entry);
std::vector<Card> cards(const std::vector<Spec>& specs, const std::vector<std::vector<std::optional<double>>>& values);
// Rows of `columns` slots, each a card index or none.
std::vector<std::vector<std::optional<int>>> rows(int count, int columns);
std::string caption(const std::vector<Spec>& specs, HistoryRange range);

}  // namespace Tile15PowerDrawModel

// Of the machine it keeps only what its cards show, not the whole entry with its process lists:
// the detail window builds it again with every sample and compares it with the one before.
struct Tile15PowerDraw {
  std::vector<Tile15PowerDrawModel::Spec> specs;
  LiveChartMachine machine;
  std::string parts;        // what the package's draw counts (countedParts)
  bool unreported = false;  // the machine does not report chip power
  std::shared_ptr<const HistoryStore> history;

  Tile15PowerDraw(const std::optional<MachineEntry>& entry, std::shared_ptr<const HistoryStore> history);

  View body(BodyContext& cx) const;
  bool operator==(const Tile15PowerDraw&) const = default;
};

// One card. Of the machine it holds only what it shows, so a sample changes it only where it
// moves the chart or the figure: over a long range the newest sample's time is kept apart for
// the hover, and a draw at rest keeps the card from one second to the next.
struct Tile15PowerCard {
  Tile15PowerDrawModel::Card card;
  KeptSeries samples;
  LiveChartMachine machine;
  std::string parts;        // what the package's draw counts (countedParts)
  bool unreported = false;  // the machine does not report chip power

  std::optional<ChartHoverReadout> readout(int index, HistoryRange range) const;
  View body(BodyContext& cx) const;
  bool operator==(const Tile15PowerCard&) const = default;
};

}  // namespace vorbel
