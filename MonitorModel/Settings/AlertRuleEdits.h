#pragma once
// What the alert rules section does to the saved list, apart from drawing it: the limit of
// rules, a new rule, and the edits of one rule found again by its id (a rule removed meanwhile
// is left alone). Numbers typed or stepped out of range are clamped, never refused.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ZidedezUzar/Board/AlertRule.h"

namespace vorbel {

struct AlertRuleEdits {
  // "Average over every core.", the line under a value row's title.
  static std::string_view valueSubtitle(AlertRule::Stat stat);
  // "alertRule." and the rule's id: the start of every control id of the rule.
  static std::string prefix(const Uuid& rule);

  // Add is offered while there is room for one more rule.
  static bool canAdd(const std::vector<AlertRule>& rules) { return rules.size() < AlertRule::maxCount; }
  // "That is the most rules: 8."
  static std::string limitText();
  // CPU load above 90% for 10 seconds, with no app; nothing when the list is full.
  static void add(std::vector<AlertRule>& rules, const Uuid& id);

  // Runs `change` on the first rule with the id; false when there is none.
  static bool change(std::vector<AlertRule>& rules, const Uuid& id, const std::function<void(AlertRule&)>& change);
  static void remove(std::vector<AlertRule>& rules, const Uuid& id);

  static std::int64_t steppedValue(const AlertRule& rule, std::int64_t steps);
  static std::int64_t typedValue(const AlertRule& rule, std::int64_t typed);
  static std::int64_t steppedSeconds(std::int64_t seconds, std::int64_t steps);
  static std::int64_t typedSeconds(std::int64_t typed) { return AlertRule::clampedSeconds(typed); }
};

}  // namespace vorbel
