#pragma once
// One cell of a floating-panel layout as the panel's row draws it: the text to show, its heat
// level, its label (a word or a symbol), a state icon, two colours, a value style, width
// samples, accessibility texts and an optional caption. Six pure builders make it, one per
// family of cells; `make` picks the builder for an item.
#include "MonitorUI/Theme/ColorToken.h"
#include "ZidedezUzar/Board/ChipProfile.h"
#include "ZidedezUzar/Board/HeatLevel.h"
#include "ZidedezUzar/Layouts/FloatingPanelItem.h"
#include "ZidedezUzar/Layouts/FloatingPanelLayout.h"
#include "ZidedezUzar/Layouts/FloatingPanelWarning.h"
#include "ZidedezUzar/Snapshot/MetricsSnapshot.h"
#include "ZidedezUzar/Snapshot/StatText.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vorbel {

struct FloatingPanelStat {
  struct Word {
    std::string text;
    std::vector<std::string> reserved;  // every word the label can take: the widest one's width is kept
    bool operator==(const Word&) const = default;
  };
  struct Symbol {
    std::string name;
    bool operator==(const Symbol&) const = default;
  };
  using Label = std::variant<Word, Symbol>;

  // How the row draws number and unit.
  enum class ValueStyle { temperature, percent, quietUnit, text };

  FloatingPanelItem item;
  StatText text;                   // the missing figure when there is no reading
  std::optional<HeatLevel> level;  // none when missing or when the cell has no heat
  std::optional<Label> label;
  std::optional<std::string> symbol;          // the icon before the value
  std::optional<std::string> reservedSymbol;  // whose width the icon slot always keeps
  ColorToken numberColor = ColorToken::text1;
  ColorToken iconColor = ColorToken::iconNeutral;
  ValueStyle style = ValueStyle::text;
  std::vector<StatText> samples;  // the widest texts the value can take
  std::string spokenName;
  std::string spokenValue;
  std::optional<std::string> caption;         // a second line under the value
  std::optional<std::string> captionSample;   // the widest caption
  bool isBlank = false;                       // nothing to say: hidden from assistive technologies
  bool alwaysShowsIcon = false;               // the icon shows whatever the label mode

  // The builder that serves the item: the snapshot (none when the machine is not live), the
  // machine's chip, the layout (its items, shape and labels matter) and the machine's warning.
  static FloatingPanelStat make(const FloatingPanelItem& item, const MetricsSnapshot* snapshot, const ChipProfile& chip,
                                const FloatingPanelLayout& layout, std::optional<FloatingPanelWarning> warning);

  static FloatingPanelStat stat(const FloatingPanelItem& item, MenuBarItem statItem, const MetricsSnapshot* snapshot,
                                const ChipProfile& chip, const FloatingPanelLayout& layout);
  static FloatingPanelStat warnings(std::optional<FloatingPanelWarning> warning);
  // Loaded model and context, GPU split, unload countdown.
  static FloatingPanelStat ollama(const FloatingPanelItem& item, const MetricsSnapshot* snapshot,
                                  const FloatingPanelLayout& layout);
  // Runner state and speed.
  static FloatingPanelStat runner(const FloatingPanelItem& item, const MetricsSnapshot* snapshot,
                                  const FloatingPanelLayout& layout);
  // Thermal pressure, time left, Low Power Mode.
  static FloatingPanelStat power(const FloatingPanelItem& item, const MetricsSnapshot* snapshot,
                                 const FloatingPanelLayout& layout);
  static FloatingPanelStat hottestOrDisk(const FloatingPanelItem& item, const MetricsSnapshot* snapshot,
                                         const ChipProfile& chip, const FloatingPanelLayout& layout);

  // The width samples of a stat cell.
  static std::vector<StatText> statSamples(MenuBarItem item);

  bool operator==(const FloatingPanelStat&) const = default;
};

namespace floating_panel_detail {
// The rules every builder shares.
struct CellRules {
  const FloatingPanelLayout& layout;
  bool showsIcons() const;
  // A symbol the label mode lets through.
  std::optional<std::string> icon(const std::string& name) const;
  // A word label, unless the label mode shows icons only.
  std::optional<FloatingPanelStat::Label> word(std::string text, std::vector<std::string> reserved) const;
  // Missing: off; quiet: text3 numbers and off icons; else text1 and iconNeutral.
  static void colour(FloatingPanelStat& stat, bool quiet);
  // The missing text, "No reading", in the missing colours.
  static void missing(FloatingPanelStat& stat);
};
std::string spokenText(const StatText& text);
}  // namespace floating_panel_detail

}  // namespace vorbel
