#pragma once
// The floating panel's context menu: the layouts to switch to, whether the details entry can
// be used, and the fixed entry titles. Rebuilt each time the menu opens.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorbel {

class FloatingPanelLayouts;

struct FloatingPanelLayoutChoice {
  std::string id;
  std::string name;  // the entry's title
  bool isActive = false;

  // One entry per offered layout, in order; exactly the chosen one is active.
  static std::vector<FloatingPanelLayoutChoice> choices(const FloatingPanelLayouts& layouts,
                                                        std::optional<bool> hasBattery);

  bool operator==(const FloatingPanelLayoutChoice&) const = default;
};

struct FloatingPanelMenu {
  static constexpr std::string_view layoutTitle = "Layout";
  static constexpr std::string_view editLayoutsTitle = "Edit Layouts\u2026";
  static constexpr std::string_view openDetailsTitle = "Open Details\u2026";
  static constexpr std::string_view closeTitle = "Close Floating Panel";

  std::vector<FloatingPanelLayoutChoice> layouts;
  bool canOpenDetails = false;

  FloatingPanelMenu() = default;
  FloatingPanelMenu(const FloatingPanelLayouts& layouts, bool hasMachineToOpen,
                    std::optional<bool> hasBattery);

  bool operator==(const FloatingPanelMenu&) const = default;
};

}  // namespace vorbel
