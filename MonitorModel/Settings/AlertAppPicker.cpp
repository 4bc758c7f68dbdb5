/*
 * Builds the picker's rows in one pass through the constructor. It merges the kept order with the
 * current choices, gives ids over that whole list, then filters by the search text and pairs each
 * match with its id. The merge must come before choiceIDs, because a numbered id depends on list
 * position.
 */
#include "MonitorModel/Settings/AlertAppPicker.h"

#include <set>
#include <unordered_set>

#include "MonitorModel/Settings/AlertRuleEdits.h"

namespace vorbel {

AlertAppPicker::AlertAppPicker(const std::optional<ProcessStats>& processes, const AlertRule& rule,
                               std::string_view search, const std::vector<AlertApp>& kept) {
  const std::vector<AlertApp> choices = inKeptOrder(kept, AlertRule::appChoices(processes, rule.app));
  const std::vector<AlertApp> matching = AlertRule::appChoices(choices, search);
  const std::vector<std::string> ids = choiceIDs(AlertRuleEdits::prefix(rule.id), choices);
  count = choices.size();
  showsSearch = count >= searchFrom;
  // An empty list shows the waiting line whatever the search text is.
  if (choices.empty()) {
    message = std::string(waiting);
  } else if (matching.empty()) {
    message = std::string(noMatch);
  }
  // The matches keep the choices' order and each app is listed once, so one walk pairs them
  // with the ids given to the whole list: an id does not change while the user searches.
  auto next = matching.begin();
  for (std::size_t i = 0; i < choices.size() && next != matching.end(); ++i) {
    if (!(choices[i] == *next)) continue;
    shown.push_back({choices[i], ids[i], rule.app && *rule.app == choices[i]});
    ++next;
  }
}

std::vector<AlertApp> AlertAppPicker::inKeptOrder(const std::vector<AlertApp>& kept, const std::vector<AlertApp>& now) {
  std::vector<AlertApp> apps = kept;
  std::unordered_set<AlertApp> listed(kept.begin(), kept.end());
  for (const AlertApp& app : now) {
    // The insert succeeds only for an app not seen before, so repeats within now are dropped too:
    // kept A, B and now B, C, C give A, B, C.
    if (listed.insert(app).second) apps.push_back(app);
  }
  return apps;
}

std::vector<std::string> AlertAppPicker::choiceIDs(const std::string& rulePrefix, const std::vector<AlertApp>& apps) {
  std::vector<std::string> ids;
  std::set<std::string> taken;
  for (const AlertApp& app : apps) {
    const std::string base = rulePrefix + ".app." + app.bundleID.value_or(app.name);
    std::string id = base;
    // Suffixed ids are recorded as well, so an app whose own name ends in "#2" can't collide with
    // a numbered one.
    for (int n = 2; taken.contains(id); ++n) id = base + "#" + std::to_string(n);
    taken.insert(id);
    ids.push_back(std::move(id));
  }
  return ids;
}

}  // namespace vorbel
