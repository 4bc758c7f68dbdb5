/*
 * Builds the list of searchable settings and matches a query against such a list. index decides
 * which entries exist and in what order; results walks them in that order and sorts them into
 * three groups, so the place of an entry in the list decides its place among equally good hits.
 */
#include "MonitorModel/Settings/SettingsSearch.h"

#include "Platform/Base/TextCompare.h"
#include "Platform/Base/TextTransform.h"

namespace vorbel::SettingsSearch {

std::vector<SettingsSearchResult> results(std::string_view query, const std::vector<SettingsEntry>& entries) {
  // Only the ends are trimmed, so blanks between words remain part of what must match.
  const std::string trimmed = trimmedWhitespace(query);
  if (trimmed.empty()) return {};
  std::vector<SettingsSearchResult> titleHits, subtitleHits, keywordHits;
  for (const SettingsEntry& entry : entries) {
    // The first kind of match takes the entry: one whose title and keywords both match is a title
    // hit only, which keeps it from being listed twice.
    if (auto range = rangeOfIgnoringCaseAndDiacritics(entry.title, trimmed)) {
      const std::string& title = entry.title;
      // The range counts positions in the original title: "size" in "Panel size here" is 6 to 10
      // and cuts it into "Panel ", "size" and " here".
      titleHits.push_back({entry, title.substr(0, range->begin), title.substr(range->begin, range->size()),
                           title.substr(range->end)});
    } else if (containsIgnoringCaseAndDiacritics(entry.subtitle, trimmed)) {
      subtitleHits.push_back({entry, entry.title, {}, {}});
    } else {
      for (const std::string& keyword : entry.keywords) {
        if (containsIgnoringCaseAndDiacritics(keyword, trimmed)) {
          keywordHits.push_back({entry, entry.title, {}, {}});
          // One matching keyword is enough; going on would add the entry again for a second one.
          break;
        }
      }
    }
  }
  // Appending the weaker groups in this order makes the ranking; their entries are moved, so both
  // vectors are spent afterwards.
  titleHits.insert(titleHits.end(), std::make_move_iterator(subtitleHits.begin()),
                   std::make_move_iterator(subtitleHits.end()));
  titleHits.insert(titleHits.end(), std::make_move_iterator(keywordHits.begin()),
                   std::make_move_iterator(keywordHits.end()));
  return titleHits;
}

// Works from its arguments alone and keeps nothing, so after an item list or a flag changes it has
// to be called again for the search to see it.
std::vector<SettingsEntry> index(const std::vector<MenuBarItem>& menuBarItems,
                                 const std::vector<FloatingPanelItem>& floatingPanelItems,
                                 bool floatingPanelCanReset, bool updatesAvailable,
                                 bool showsOllamaSettings, bool usageAvailable) {
  using E = SettingsEntry;
  std::vector<SettingsEntry> list;
  // Only saves reallocations; a longer list still grows.
  list.reserve(128);
  // Pages come first, so a page whose title matches stands above the settings whose titles match.
  for (SettingsPage page : allCases<SettingsPage>()) list.push_back(E::forPage(page));
  // The braces hold pointers to functions without arguments, all of one type; an entry that needs
  // an argument cannot join them and is pushed by itself.
  for (auto* fixed : {&E::openAtLogin, &E::temperature, &E::labels}) list.push_back(fixed());
  for (MenuBarItem item : menuBarItems) list.push_back(E::menuBarItem(item));
  for (auto* fixed : {&E::floatingPanelShow, &E::floatingPanelLayout, &E::floatingPanelSize,
                      &E::floatingPanelShape, &E::floatingPanelLabels, &E::floatingPanelHeatFilter,
                      &E::floatingPanelShowName}) {
    list.push_back(fixed());
  }
  for (const FloatingPanelItem& item : floatingPanelItems) list.push_back(E::floatingPanelItem(item));
  if (floatingPanelCanReset) list.push_back(E::floatingPanelReset());
  for (auto* fixed : {&E::fitTightAbove, &E::fitKeepFree, &E::fitCheckSize, &E::fitCheckContext,
                      &E::gpuLimit, &E::speedTest}) {
    list.push_back(fixed());
  }
  if (showsOllamaSettings) {
    for (OllamaSetting setting : allCases<OllamaSetting>()) list.push_back(E::ollamaSetting(setting));
  }
  for (auto* fixed : {&E::extraRunnerPorts, &E::watchOllama, &E::hotChip, &E::memoryPressureAlert,
                      &E::memoryGrowthAlert, &E::sleepCutShortAlert}) {
    list.push_back(fixed());
  }
  for (FloatingPanelWarning warning : allCases<FloatingPanelWarning>()) {
    // A warning that sends no notification has no alert entry to find.
    if (sendsNotification(warning)) list.push_back(E::panelWarningAlert(warning));
  }
  for (LocalAIAlert alert : allCases<LocalAIAlert>()) list.push_back(E::localAIAlert(alert));
  list.push_back(E::alertRules());
  list.push_back(E::widgetStyles());
  if (updatesAvailable) {
    list.push_back(E::checkAutomatically());
    list.push_back(E::checkNow());
  }
  if (usageAvailable) list.push_back(E::shareUsage());
  for (auto* fixed : {&E::sendFeedback, &E::copyDiagnostics, &E::quit}) list.push_back(fixed());
  return list;
}

}  // namespace vorbel::SettingsSearch
