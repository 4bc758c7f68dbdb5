#pragma once
// What the app picker of an app rule lists: the apps of this machine's latest sample (the
// busiest first, in the order they had when the picker opened), the rule's own app kept in
// front when it is no longer running, narrowed by the search text; whether the search field
// shows, and the line shown instead of a list.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ZidedezUzar/Board/AlertRule.h"
#include "ZidedezUzar/Snapshot/ProcessStats.h"

namespace vorbel {

struct AlertAppPicker {
  // From this many apps on, the picker offers a search field.
  static constexpr std::size_t searchFrom = 12;
  static constexpr std::string_view waiting = "Waiting for the list of apps.";
  static constexpr std::string_view noMatch = "No app matches.";

  struct Choice {
    AlertApp app;
    std::string id;  // the control id, distinct within the picker
    bool isSelected = false;
    bool operator==(const Choice&) const = default;
  };

  std::size_t count = 0;  // apps before the search narrows them
  bool showsSearch = false;
  std::optional<std::string> message;
  std::vector<Choice> shown;

  // `kept`: the order the list had so far while the picker is open (empty: none yet).
  AlertAppPicker(const std::optional<ProcessStats>& processes, const AlertRule& rule, std::string_view search,
                 const std::vector<AlertApp>& kept = {});

  // The apps to list while the picker stays open: those listed so far keep their places, even
  // once they end, and apps new to the list follow them in `now`'s order. So a row never moves
  // under the pointer as the busiest apps change from one sample to the next.
  static std::vector<AlertApp> inKeptOrder(const std::vector<AlertApp>& kept, const std::vector<AlertApp>& now);

  // The rule prefix, ".app." and the app's bundle id, or its name when it has none. Two apps
  // that would get one id (an app named like another's bundle id) are told apart by "#2",
  // "#3" and so on, in list order.
  static std::vector<std::string> choiceIDs(const std::string& rulePrefix, const std::vector<AlertApp>& apps);

  bool operator==(const AlertAppPicker&) const = default;
};

}  // namespace vorbel
