/*
 * Edits the caller's list of rules in place and holds no state of its own. Rules are looked up by
 * id, and the stepping methods share one helper that clamps before and after the step.
 */
#include "MonitorModel/Settings/AlertRuleEdits.h"

#include <algorithm>

namespace vorbel {

namespace {

// Steps beyond the width of the range all land on its end; bounding them first keeps the
// product far from overflow.
std::int64_t stepped(std::int64_t value, std::int64_t steps, std::int64_t step, AlertRule::Range range) {
  const std::int64_t width = range.upper - range.lower;
  const std::int64_t bounded = std::clamp(steps, -width, width);
  // Clamping the value first makes a step from outside the range start at its edge. With range 10
  // to 100 and step 5, 500 stepped by -1 gives 95, and 98 stepped by 1 gives 103, cut to 100.
  return range.clamp(range.clamp(value) + bounded * step);
}

}  // namespace

std::string_view AlertRuleEdits::valueSubtitle(AlertRule::Stat stat) {
  switch (stat) {
    case AlertRule::Stat::cpuLoad: return "Average over every core.";
    case AlertRule::Stat::appCPU: return "100% is one full core.";
    case AlertRule::Stat::memoryPressure: return "The same number the dropdown shows.";
    case AlertRule::Stat::swapUsed: return "Memory written out to the disk.";
    case AlertRule::Stat::diskFree: return "Free space on the startup disk.";
  }
  return {};
}

std::string AlertRuleEdits::prefix(const Uuid& rule) { return "alertRule." + rule.uuidString(); }

std::string AlertRuleEdits::limitText() {
  return "That is the most rules: " + std::to_string(AlertRule::maxCount) + ".";
}

void AlertRuleEdits::add(std::vector<AlertRule>& rules, const Uuid& id) {
  // A full list is left as it is, with no signal to the caller.
  if (!canAdd(rules)) return;
  rules.push_back(AlertRule::make(id, AlertRule::Stat::cpuLoad, std::nullopt, std::nullopt, std::nullopt,
                                  AlertRule::defaultSeconds));
}

bool AlertRuleEdits::change(std::vector<AlertRule>& rules, const Uuid& id,
                            const std::function<void(AlertRule&)>& change) {
  const auto rule = std::find_if(rules.begin(), rules.end(), [&](const AlertRule& r) { return r.id == id; });
  if (rule == rules.end()) return false;
  // The callback gets the list's own element, so it must not add or remove rules in that list.
  // Nothing is clamped afterwards; numbers should come from the stepped or typed methods.
  change(*rule);
  return true;
}

void AlertRuleEdits::remove(std::vector<AlertRule>& rules, const Uuid& id) {
  const auto rule = std::find_if(rules.begin(), rules.end(), [&](const AlertRule& r) { return r.id == id; });
  // Erasing the end iterator is undefined, hence the test for an unknown id.
  if (rule != rules.end()) rules.erase(rule);
}

std::int64_t AlertRuleEdits::steppedValue(const AlertRule& rule, std::int64_t steps) {
  const AlertRule::StatInfo& info = AlertRule::info(rule.stat);
  return stepped(rule.value, steps, info.step, info.range);
}

std::int64_t AlertRuleEdits::typedValue(const AlertRule& rule, std::int64_t typed) {
  return AlertRule::clamped(typed, rule.stat);
}

std::int64_t AlertRuleEdits::steppedSeconds(std::int64_t seconds, std::int64_t steps) {
  return stepped(seconds, steps, AlertRule::secondsStep, AlertRule::secondsRange);
}

}  // namespace vorbel
