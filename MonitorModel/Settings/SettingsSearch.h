#pragma once
// Finding settings by name: the matching rule and the list of every searchable setting.
#include <string_view>
#include <vector>

#include "MonitorModel/Settings/SettingsEntry.h"
#include "MonitorModel/Settings/SettingsSearchResult.h"

namespace vorbel::SettingsSearch {

// Title hits, then subtitle hits, then keyword hits, each group in entry order; case and
// diacritics are ignored, and each entry is found at most once. A blank query finds nothing.
std::vector<SettingsSearchResult> results(std::string_view query, const std::vector<SettingsEntry>& entries);

// Every searchable setting in its fixed order (also the order of results within a group).
std::vector<SettingsEntry> index(const std::vector<MenuBarItem>& menuBarItems,
                                 const std::vector<FloatingPanelItem>& floatingPanelItems,
                                 bool floatingPanelCanReset, bool updatesAvailable,
                                 bool showsOllamaSettings, bool usageAvailable);

}  // namespace vorbel::SettingsSearch
