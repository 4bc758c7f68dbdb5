#pragma once
// The one view through which every window shows a machine, in one of four forms: the full card
// of the dropdown (header with status dot, name, second line, pill and More/Less; loads with
// sparklines, temperatures and fans, memory, network and disk; and, expanded, the detail
// sections), the compact card, the tiny card, or the floating panel's one-line row. Equal
// cards are not drawn again.
#include "MonitorUI/CardModel/MachineCardModel.h"
#include "MonitorUI/FloatingPanel/HeatFilterHold.h"
#include "Platform/Base/RawValueEnum.h"
#include "Platform/ViewKit/View.h"
#include "ZidedezUzar/Layouts/FloatingPanelLayout.h"
#include "ZidedezUzar/Layouts/FloatingPanelWarning.h"
#include "ZidedezUzar/Snapshot/LabelMode.h"

#include <functional>
#include <memory>
#include <optional>

namespace vorbel {

class AppIconProviding;
class HistoryStore;

enum class MachineCardVariant { full, compact, tiny, row };

template <>
struct RawValues<MachineCardVariant> {
  static constexpr std::array<std::string_view, 4> values{"full", "compact", "tiny", "row"};
};

struct MachineCard {
  MachineCardModel model;
  MachineCardVariant variant = MachineCardVariant::full;
  LabelMode labels = LabelMode::both;
  FloatingPanelLayout rowLayout;                 // the row form only
  std::optional<FloatingPanelWarning> rowWarning;  // the row form only
  HeldLevels rowHeldLevels;                      // the row form only
  bool isExpanded = false;
  std::shared_ptr<const HistoryStore> history;   // handed to the detail sections
  AppIconProviding* icons = nullptr;             // app icons for the sections' app lists
  std::function<void()> onToggleExpanded;        // More/Less
  std::function<void()> onOpenDetail;            // the machine's name
  std::function<void()> onWake;                  // Wake, on an offline card

  // History stores compare by identity; actions and icon providers by presence only.
  bool operator==(const MachineCard& other) const;
  View body(BodyContext& cx) const;
};

}  // namespace vorbel
