#pragma once
// The floating panel's content: a grabber, then one row card per machine in board order with a
// hairline between rows, drawn in the chosen layout on the panel's dark ground. The root turns
// the panel's live row model and the settings into that content and tells when its size
// changed; the panel is sized to the content's ideal size.
#include <functional>
#include <map>
#include <string_view>
#include <vector>

#include "MonitorModel/AppSettings.h"
#include "MonitorUI/CardModel/MachineCardModel.h"
#include "MonitorUI/FloatingPanel/FloatingPanelModel.h"
#include "MonitorUI/FloatingPanel/HeatFilterHold.h"
#include "Platform/ViewKit/View.h"
#include "ZidedezUzar/Layouts/FloatingPanelLayout.h"
#include "ZidedezUzar/Layouts/FloatingPanelWarning.h"

namespace vorbel {

struct FloatingPanelView {
  // Shown in place of the rows when the layout has no cells and hides the names.
  static constexpr std::string_view emptyLayoutHint = "Nothing shown \u2014 right-click to edit";

  std::vector<MachineCardModel> rows;
  FloatingPanelLayout layout;
  std::map<MachineID, FloatingPanelWarning> warnings;
  std::map<MachineID, HeldLevels> heldLevels;
  std::function<void(const MachineID&)> showDetail;

  // The action compares by presence.
  bool operator==(const FloatingPanelView& other) const;
  View body() const;
};

struct FloatingPanelRoot {
  FloatingPanelModel* rows;
  AppSettings* settings;
  std::function<void(const MachineID&)> showDetail;

  bool operator==(const FloatingPanelRoot& other) const {
    return rows == other.rows && settings == other.settings && bool(showDetail) == bool(other.showDetail);
  }
  View body() const;
};

}  // namespace vorbel
