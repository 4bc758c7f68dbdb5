#pragma once
// Where the layouts live in the settings store, and how they are read back from an older or
// damaged store: each reader is lenient and never fails.
#include <string>
#include <string_view>

#include "ZidedezUzar/Layouts/DetailChartSize.h"
#include "ZidedezUzar/Layouts/DetailLayout.h"
#include "ZidedezUzar/Layouts/FloatingPanelLayouts.h"
#include "ZidedezUzar/Layouts/MenuBarLabels.h"
#include "ZidedezUzar/Layouts/MenuBarLayout.h"

namespace vorbel {

class DefaultsStore;

namespace LayoutDefaultsKey {
inline constexpr std::string_view menuBarLayout = "menuBarLayout";
inline constexpr std::string_view menuBarStyle = "menuBarStyle";  // the older single style
inline constexpr std::string_view labelMode = "labelMode";
inline constexpr std::string_view detailLayout = "detailLayout";
inline constexpr std::string_view detailChartSize = "detailChartSize";
inline constexpr std::string_view floatingPanelLayouts = "floatingPanelLayouts";
inline constexpr std::string_view floatingPanelTopLeft = "floatingPanelTopLeft";
inline constexpr std::string_view floatingPanelFirstRunPending = "floatingPanelFirstRunPending";
}  // namespace LayoutDefaultsKey

// The saved layout text; without one, the older style migrated, written back under the new
// key, and the older key removed.
MenuBarLayout loadMenuBarLayout(DefaultsStore& store);
void saveMenuBarLayout(DefaultsStore& store, const MenuBarLayout& layout);

MenuBarLabels loadMenuBarLabels(const DefaultsStore& store);
void saveMenuBarLabels(DefaultsStore& store, MenuBarLabels labels);

DetailLayout loadDetailLayout(const DefaultsStore& store);
void saveDetailLayout(DefaultsStore& store, const DetailLayout& layout);

DetailChartSize loadDetailChartSize(const DefaultsStore& store);
void saveDetailChartSize(DefaultsStore& store, DetailChartSize size);

// The saved document; without one, an upgrade of the former single panel (when its position
// is still stored; `newID` names its layout) or the default, written back together with
// whether the first-run choice is still pending (only for a new user).
FloatingPanelLayouts loadFloatingPanelLayouts(DefaultsStore& store, const std::string& newID);
void saveFloatingPanelLayouts(DefaultsStore& store, const FloatingPanelLayouts& layouts);

}  // namespace vorbel
