/*
 * Gives each settings page its title and symbol name; titles are looked up by position, symbols by
 * case.
 */
#include "MonitorModel/Settings/SettingsPage.h"

#include "ZidedezUzar/Snapshot/StatKind.h"
#include "ZidedezUzar/Snapshot/StatName.h"

namespace vorbel {

std::string_view title(SettingsPage page) {
  static constexpr std::array<std::string_view, 7> titles{
      "General", "Tray", "Floating panel", "AI models", "Alerts", "Widgets", "About"};
  // The array must follow the enum's order and length: menuBar has value 1 and so reads "Tray".
  return titles[static_cast<std::size_t>(page)];
}

std::string_view symbolName(SettingsPage page) {
  switch (page) {
    case SettingsPage::general: return "gearshape";
    case SettingsPage::menuBar: return "menubar.rectangle";
    case SettingsPage::floatingPanel: return "macwindow";
    // Taken from the stat's own name, so page and stat share one symbol.
    case SettingsPage::aiModels: return name(StatKind::aiModels).symbol();
    case SettingsPage::alerts: return "bell";
    case SettingsPage::widgets: return "square.grid.2x2";
    case SettingsPage::about: return "info.circle";
  }
  // Reached only by a value that is none of the named pages.
  return "gearshape";
}

}  // namespace vorbel
