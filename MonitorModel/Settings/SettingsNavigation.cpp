/*
 * Drives the settings window's page, search highlight, Escape steps and keyboard focus by writing
 * the shared fields. The highlight is a bare index into results(), which is worked out anew from
 * the query and entries at each call, so it has to be checked against the list of the moment.
 * pickSelected hands its hit to pick, which ends the search through setQuery; stepBack falls back
 * on cancelSearch, which clears the query the same way.
 */
#include "MonitorModel/Settings/SettingsNavigation.h"

#include <algorithm>

#include "MonitorModel/Settings/SettingsSearch.h"
#include "Platform/Base/TextTransform.h"

namespace vorbel {

SettingsNavigation::SettingsNavigation(std::vector<SettingsEntry> entries)
    : entries_(registrar(), std::move(entries)) {}

void SettingsNavigation::setQuery(std::string query) {
  // Setting the same text again must not throw the highlight back to the first result.
  if (query == query_.get()) return;
  query_.set(std::move(query));
  selection_.set(0);
}

bool SettingsNavigation::isSearching() const { return !trimmedWhitespace(query()).empty(); }

std::vector<SettingsSearchResult> SettingsNavigation::results() const {
  return SettingsSearch::results(query(), entries());
}

void SettingsNavigation::show(SettingsPage page) {
  page_.set(page);
  ringed_.set(std::nullopt);
}

void SettingsNavigation::showFromTop(SettingsPage page) {
  show(page);
  scrollsToTop_.set(scrollsToTop_.get() + 1);
}

void SettingsNavigation::pick(const SettingsSearchResult& result) {
  page_.set(result.entry.page);
  ringed_.set(result.entry.isPage() ? std::nullopt : std::optional<std::string>(result.entry.id));
  setQuery({});
}

void SettingsNavigation::pickSelected() {
  const auto found = results();
  const std::int64_t at = selection();
  // setEntries can shorten the results without touching the selection, so an index past the end
  // picks nothing.
  if (at >= 0 && at < static_cast<std::int64_t>(found.size())) pick(found[static_cast<std::size_t>(at)]);
}

void SettingsNavigation::moveSelection(std::int64_t delta) {
  const auto count = static_cast<std::int64_t>(results().size());
  if (count == 0) return;
  std::int64_t target = 0;
  // A sum that overflows is pinned to the side delta points to, then clamped below: with 5 results
  // and selection 3, a delta of 4 gives 7 and lands on 4, a delta of -9 lands on 0.
  if (__builtin_add_overflow(selection(), delta, &target)) target = delta > 0 ? count : 0;
  selection_.set(target < 1 ? 0 : std::min(target, count - 1));
}

bool SettingsNavigation::cancelSearch() {
  // Tests the raw text, unlike isSearching: a query of blanks finds nothing but is still cleared
  // and counts as undone.
  if (query().empty()) return false;
  setQuery({});
  return true;
}

void SettingsNavigation::onEscape(const std::string& id, EscapeStep rank, EscapeHandler back) {
  if (back) {
    escapeSteps_[id] = Step{rank, std::move(back)};
  } else {
    escapeSteps_.erase(id);
  }
}

bool SettingsNavigation::stepBack() {
  // Works on copies because a handler may call onEscape and change the map during the loop.
  std::vector<Step> steps;
  steps.reserve(escapeSteps_.size());
  for (const auto& [id, step] : escapeSteps_) steps.push_back(step);
  // Steps of equal rank keep the map's order, which is by id and not by time of registration.
  std::stable_sort(steps.begin(), steps.end(),
                   [](const Step& a, const Step& b) { return a.rank < b.rank; });
  for (const Step& step : steps) {
    if (step.back()) return true;
  }
  return cancelSearch();
}

std::vector<std::string> SettingsNavigation::focusOrder() const {
  std::vector<std::string> order;
  for (auto zone : {SettingsFocusStop::Zone::sidebar, SettingsFocusStop::Zone::page}) {
    for (const SettingsFocusStop& stop : focusStops()) {
      if (stop.zone == zone) order.push_back(stop.id);
    }
  }
  return order;
}

void SettingsNavigation::moveFocus(bool backward) {
  const auto order = focusOrder();
  if (order.empty()) return;
  const std::size_t n = order.size();
  // Used as it stands when nothing has focus or the focused id is no longer among the stops.
  std::size_t target = backward ? n - 1 : 0;
  if (const auto& current = focused()) {
    const auto at = std::find(order.begin(), order.end(), *current);
    if (at != order.end()) {
      const auto i = static_cast<std::size_t>(at - order.begin());
      // Adding n first keeps the unsigned index from going below zero: with 3 stops, backward from
      // 0 gives 2.
      target = backward ? (i + n - 1) % n : (i + 1) % n;
    }
  }
  focus(order[target]);
}

void SettingsNavigation::focus(const std::string& id) {
  // The serial grows with each request, so asking twice for the same id still gives a different
  // value.
  const std::int64_t serial = focusRequest() ? focusRequest()->serial + 1 : 1;
  focusRequest_.set(SettingsFocusRequest{id, serial});
}

}  // namespace vorbel
