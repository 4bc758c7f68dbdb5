#pragma once
// The one-line form of a machine card that the floating panel draws: the machine's name and
// state followed by its panel cells after the layout's heat filter, laid out as one line or as
// a grid, scaled by the layout's size.
#include "MonitorUI/CardModel/LastSeenFormat.h"
#include "MonitorUI/CardModel/MachineCardModel.h"
#include "MonitorUI/FloatingPanel/FloatingPanelStat.h"
#include "MonitorUI/FloatingPanel/HeatFilterHold.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/View.h"
#include "ZidedezUzar/Layouts/FloatingPanelLayout.h"
#include "ZidedezUzar/Layouts/FloatingPanelWarning.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vorbel {

struct MachineCardRow {
  // What the row shows.
  struct Content {
    std::optional<std::string> statusText;  // "Offline", "Offline · seen 2:05 PM", "Not set up"
    std::vector<FloatingPanelStat> stats;   // after the heat filter, in layout order
    std::optional<std::string> note;        // "All calm" or "Nothing hot" when the filter hid every cell
    bool operator==(const Content&) const = default;
  };

  MachineCardModel model;
  FloatingPanelLayout layout;
  std::optional<FloatingPanelWarning> warning;
  HeldLevels heldLevels;
  std::function<void()> onOpenDetail;  // opens the detail window for the machine; may be empty

  Content content(const LastSeenFormat& timeFormat) const;

  View body(BodyContext& cx) const;
  // A row of `layout` that holds only one line in the quiet words of its status and notes.
  static View quietRow(const std::string& text, const FloatingPanelLayout& layout, const Theme::Colors& colors);
  // Actions compare by presence only.
  bool operator==(const MachineCardRow& other) const;
};

}  // namespace vorbel
