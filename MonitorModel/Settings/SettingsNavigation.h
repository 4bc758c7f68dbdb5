#pragma once
// The state of the settings window every part of it reads and changes: the page shown, the
// search and its highlighted result, the control marked after a search pick (the ring), which
// control has keyboard focus and which should take it next, and what Escape undoes first.
// Lives on the main thread.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "MonitorModel/Settings/SettingsEntry.h"
#include "MonitorModel/Settings/SettingsFocusStop.h"
#include "MonitorModel/Settings/SettingsSearchResult.h"
#include "Platform/Base/Observable.h"

namespace vorbel {

class SettingsNavigation : public Observable {
 public:
  // The rank of an Escape handler: lower runs first.
  enum class EscapeStep { edit = 0, list = 1 };
  // Answers true when it undid something.
  using EscapeHandler = std::function<bool()>;

  explicit SettingsNavigation(std::vector<SettingsEntry> entries = {});

  SettingsPage page() const { return page_.get(); }
  const std::string& query() const { return query_.get(); }
  // A new text brings the highlight back to the first result.
  void setQuery(std::string query);
  std::int64_t selection() const { return selection_.get(); }
  const std::optional<std::string>& ringed() const { return ringed_.get(); }
  const std::vector<SettingsEntry>& entries() const { return entries_.get(); }
  void setEntries(std::vector<SettingsEntry> entries) { entries_.set(std::move(entries)); }
  const std::vector<SettingsFocusStop>& focusStops() const { return focusStops_.get(); }
  void setFocusStops(std::vector<SettingsFocusStop> stops) { focusStops_.set(std::move(stops)); }
  const std::optional<std::string>& focused() const { return focused_.get(); }
  void setFocused(std::optional<std::string> id) { focused_.set(std::move(id)); }
  const std::optional<SettingsFocusRequest>& focusRequest() const { return focusRequest_.get(); }

  // Counts the times the window came to the front (shown, or the app became active with it
  // open), so that a page showing outside state can read it again.
  std::uint64_t activations() const { return activations_.get(); }
  void noteActivated() { activations_.set(activations_.get() + 1); }

  bool isSearching() const;
  std::vector<SettingsSearchResult> results() const;

  // Shows a page and removes the ring.
  void show(SettingsPage page);
  // Shows a page scrolled back to its top, also one shown already and scrolled down: a page
  // opened for the controls at its top (the floating panel's layouts) shows them.
  void showFromTop(SettingsPage page);
  // One more for each showFromTop, so that asking twice scrolls twice.
  std::uint64_t scrollsToTop() const { return scrollsToTop_.get(); }
  // Goes to a result's page, rings its control (not for a page entry) and ends the search.
  void pick(const SettingsSearchResult& result);
  void pickSelected();
  void moveSelection(std::int64_t delta);
  // Empties a non-empty query; true when it did.
  bool cancelSearch();

  // Registers or replaces a control's Escape step; no handler removes it.
  void onEscape(const std::string& id, EscapeStep rank, EscapeHandler back);
  // What Escape does: the registered steps by rank until one undoes something, then clearing
  // the search. False when nothing was undone.
  bool stepBack();

  // Sidebar stops first, then page stops, each in list order.
  std::vector<std::string> focusOrder() const;
  // Tab and Shift-Tab: the next or previous stop, wrapping around.
  void moveFocus(bool backward);
  void focus(const std::string& id);

 private:
  struct Step {
    EscapeStep rank;
    EscapeHandler back;
  };

  Observed<SettingsPage> page_{registrar(), SettingsPage::general};
  Observed<std::string> query_{registrar()};
  Observed<std::int64_t> selection_{registrar(), 0};
  Observed<std::optional<std::string>> ringed_{registrar()};
  Observed<std::vector<SettingsEntry>> entries_;
  std::map<std::string, Step> escapeSteps_;
  Observed<std::vector<SettingsFocusStop>> focusStops_{registrar()};
  Observed<std::optional<std::string>> focused_{registrar()};
  Observed<std::optional<SettingsFocusRequest>> focusRequest_{registrar()};
  Observed<std::uint64_t> activations_{registrar(), 0};
  Observed<std::uint64_t> scrollsToTop_{registrar(), 0};
};

}  // namespace vorbel
