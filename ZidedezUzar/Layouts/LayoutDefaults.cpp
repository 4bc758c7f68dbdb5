/*
 * Reads and writes the layout settings under fixed keys of the store. The loaders for labels,
 * detail layout and chart size only read, and leave absent or odd values to the parser of the type
 * concerned. The menu-bar and floating-panel loaders also write when their key is missing, so the
 * migration or first-run decision is made once and later loads find the saved text.
 */
#include "ZidedezUzar/Layouts/LayoutDefaults.h"

#include "Platform/Base/DefaultsStore.h"

namespace vorbel {

namespace Key = LayoutDefaultsKey;

MenuBarLayout loadMenuBarLayout(DefaultsStore& store) {
  if (const auto text = store.string(Key::menuBarLayout)) return MenuBarLayout::fromJson(*text);
  const auto style = store.string(Key::menuBarStyle);
  const MenuBarLayout layout =
      MenuBarLayout::migrated(style ? std::optional<std::string_view>(*style) : std::nullopt);
  // Saved before the older key is removed, so stopping between the two steps leaves both keys
  // rather than neither.
  saveMenuBarLayout(store, layout);
  store.remove(Key::menuBarStyle);
  return layout;
}

void saveMenuBarLayout(DefaultsStore& store, const MenuBarLayout& layout) {
  store.set(Key::menuBarLayout, layout.json());
}

MenuBarLabels loadMenuBarLabels(const DefaultsStore& store) {
  const auto saved = store.string(Key::labelMode);
  return menuBarLabelsFromSaved(saved ? std::optional<std::string_view>(*saved) : std::nullopt);
}

void saveMenuBarLabels(DefaultsStore& store, MenuBarLabels labels) {
  store.set(Key::labelMode, std::string(rawValue(labels)));
}

DetailLayout loadDetailLayout(const DefaultsStore& store) {
  const auto saved = store.object(Key::detailLayout);
  // Null tells fromSaved that nothing is stored; otherwise the pointer refers to the local value,
  // which lives until this function returns.
  return DetailLayout::fromSaved(saved ? &*saved : nullptr);
}

void saveDetailLayout(DefaultsStore& store, const DetailLayout& layout) {
  store.set(Key::detailLayout, layout.saved());
}

DetailChartSize loadDetailChartSize(const DefaultsStore& store) {
  const auto saved = store.object(Key::detailChartSize);
  return DetailChartSize::fromSaved(saved ? &*saved : nullptr);
}

void saveDetailChartSize(DefaultsStore& store, DetailChartSize size) {
  store.set(Key::detailChartSize, size.percent());
}

FloatingPanelLayouts loadFloatingPanelLayouts(DefaultsStore& store, const std::string& newID) {
  if (const auto text = store.string(Key::floatingPanelLayouts)) {
    return FloatingPanelLayouts::fromJson(*text);
  }
  const bool upgrading = store.object(Key::floatingPanelTopLeft).has_value();
  FloatingPanelLayouts layouts = FloatingPanelLayouts::defaultLayouts();
  if (upgrading) {
    // The same key holds the menu bar's labels ("icons", "words"); those are no panel mode.
    const auto saved = store.string(Key::labelMode);
    // A stored "icons" gives no mode here, so the upgrade goes on with LabelMode::both.
    const auto labels = saved ? fromRawValue<LabelMode>(*saved) : std::nullopt;
    layouts = FloatingPanelLayouts::upgrading(labels.value_or(LabelMode::both), newID);
  }
  saveFloatingPanelLayouts(store, layouts);
  // Written only when no layouts were saved: false after an upgrade, true for a new user. A store
  // that already has layouts keeps its flag.
  store.set(Key::floatingPanelFirstRunPending, !upgrading);
  return layouts;
}

void saveFloatingPanelLayouts(DefaultsStore& store, const FloatingPanelLayouts& layouts) {
  store.set(Key::floatingPanelLayouts, layouts.json());
}

}  // namespace vorbel
