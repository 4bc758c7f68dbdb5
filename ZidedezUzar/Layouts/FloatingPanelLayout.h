#pragma once
// One floating-panel layout: its cells, arrangement and options, and its JSON object (an
// element of the saved document of FloatingPanelLayouts).
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "ZidedezUzar/Layouts/FloatingPanelBuiltIn.h"
#include "ZidedezUzar/Layouts/FloatingPanelItem.h"
#include "ZidedezUzar/Layouts/FloatingPanelShape.h"
#include "ZidedezUzar/Layouts/FloatingPanelSize.h"
#include "ZidedezUzar/Board/HeatFilter.h"
#include "ZidedezUzar/Snapshot/LabelMode.h"

namespace vorbel {

struct FloatingPanelLayout {
  std::string id;    // built-ins use their raw value
  std::string name;
  std::vector<FloatingPanelItem> items;  // each at most once; see withoutRepeats
  FloatingPanelShape shape = FloatingPanelShape::row;
  FloatingPanelSize size;
  LabelMode labels = LabelMode::both;
  bool showsName = true;
  HeatFilter heatFilter = HeatFilter::all;
  std::optional<FloatingPanelBuiltIn> builtIn;  // none for the user's own layouts
  bool isEdited = false;  // a built-in whose content differs from its definition

  // Everything the user sees and edits; id, builtIn and isEdited are not compared.
  bool hasSameContent(const FloatingPanelLayout& other) const;
  bool canMove(const FloatingPanelItem& item, int offset) const;

  // The layout's JSON object; "heatFilter" only when not `all`, "builtIn" only for a built-in.
  nlohmann::json jsonObject() const;
  // Each key is read on its own with its own fallback; only a missing or non-string "id" or
  // "name" makes the layout unreadable.
  static std::optional<FloatingPanelLayout> fromJsonObject(const nlohmann::json& object);

  bool operator==(const FloatingPanelLayout&) const = default;
};

// The items with repeats removed, the first of each kept.
std::vector<FloatingPanelItem> withoutRepeats(const std::vector<FloatingPanelItem>& items);

// The built-in's layout in its default state.
FloatingPanelLayout definition(FloatingPanelBuiltIn builtIn);

}  // namespace vorbel
