/*
 * Turns a stat, a direction, a threshold and a duration into a rule that can be titled, checked
 * against a snapshot and stored as JSON. Defaults and range limits are applied in `make`, which
 * both `with` and the loader `rules` go through. Checking takes two steps: `reading` gets the
 * current figure in the stat's unit, or none, and `holds` compares it with the threshold. The
 * duration is clamped and carried here, not timed.
 */
#include "ZidedezUzar/Board/AlertRule.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "Platform/Base/Json.h"
#include "Platform/Base/Log.h"
#include "Platform/Base/TextCompare.h"
#include "ZidedezUzar/Snapshot/MetricsSnapshot.h"
#include "ZidedezUzar/Snapshot/SnapshotCoding.h"
#include "ZidedezUzar/Snapshot/StatFormat.h"
#include "ZidedezUzar/Snapshot/Units.h"

namespace vorbel {

namespace {

using Stat = AlertRule::Stat;
using Direction = AlertRule::Direction;

// A percent figure made whole (halves away from zero); none when unusable.
std::optional<AlertRule::Reading> percentReading(double percent) {
  // Rounding comes before the comparison, so a rule judges the same number the user sees: 90.4
  // reads as 90 and is not above 90, while 90.5 reads as 91 and is.
  if (!StatFormat::sane(percent)) return std::nullopt;
  const auto whole = static_cast<std::int64_t>(std::round(percent));
  return AlertRule::Reading{static_cast<double>(whole), fmt::format("{}%", whole)};
}

std::optional<AlertRule::Reading> appCPUReading(const AlertRule& rule, const MetricsSnapshot& s) {
  // No process list, or an empty one, means no data rather than an idle app, so it gives no
  // reading.
  if (!rule.app || !s.processes || s.processes->topByCPU.empty()) return std::nullopt;
  const auto& top = s.processes->topByCPU;
  const auto found = std::find_if(top.begin(), top.end(),
                                  [&](const ProcessUsage& usage) { return rule.app->matches(usage); });
  // The first matching entry decides; figures of further matches are not added up.
  if (found != top.end()) return percentReading(found->cpuPercent);
  // An app that is not among the busiest is taken as idle: that can only break an "above" rule.
  if (rule.direction == Direction::above) return AlertRule::Reading{0, "0%"};
  // For a "below" rule the app's real use is unknown here. A made-up 0 would satisfy every
  // threshold in the stat's range, which starts at 10.
  return std::nullopt;
}

// Rules are told apart by id everywhere (alert episodes, the editor's rows), so a later rule
// whose id is already taken (a merged or hand-edited file) gets a fresh one instead of
// shadowing the earlier rule.
Uuid unusedId(const Uuid& stored, const std::vector<AlertRule>& earlier) {
  // Looks only at rules already accepted, so the first holder of an id keeps it.
  const auto taken = [&](const Uuid& id) {
    return std::any_of(earlier.begin(), earlier.end(),
                       [&](const AlertRule& rule) { return rule.id == id; });
  };
  if (!taken(stored)) return stored;
  Uuid fresh = Uuid::random();
  while (taken(fresh)) fresh = Uuid::random();
  Logger("alerts").warning("Alert rule id {} was stored more than once; a later rule now has id {}",
                           stored.uuidString(), fresh.uuidString());
  return fresh;
}

std::string_view trimmedSpacesAndTabs(std::string_view text) {
  // For "\t ab " the first kept index is 2 and the last is 3, so the length is 3 - 2 + 1 = 2. The
  // result is a view into the caller's text.
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

nlohmann::json encodeRule(const AlertRule& rule) {
  // These keys must match the ones `decodeRule` reads. Enums are written by their raw names, so
  // renaming one there makes stored rules undecodable.
  return JsonObjectWriter()
      .set("id", rule.id.uuidString())
      .set("stat", rawValue(rule.stat))
      .set("app", rule.app, SnapshotCoding::alertAppJson)
      .set("direction", rawValue(rule.direction))
      .set("value", rule.value)
      .set("seconds", rule.seconds)
      .json();
}

Uuid decodeUuid(const nlohmann::json& value, const std::string& path) {
  // The throw costs only this one rule, because the array is read leniently.
  const auto uuid = Uuid::fromString(decodeJsonString(value, path));
  if (!uuid) throwJsonDecodeError(JsonDecodeError::Kind::dataCorrupted, path, "Not a UUID");
  return *uuid;
}

// The stored rule as it stands; clamping happens afterwards.
AlertRule decodeRule(const JsonObjectReader& r) {
  AlertRule rule;
  rule.id = r.required("id", decodeUuid);
  rule.stat = r.requiredEnum("stat", fromRawValue<Stat>);
  // The one key that may be missing; a rule lacking one of the others is dropped.
  rule.app = r.optional("app", SnapshotCoding::decodeAlertApp);
  rule.direction = r.requiredEnum("direction", fromRawValue<Direction>);
  rule.value = r.required<std::int64_t>("value");
  rule.seconds = r.required<std::int64_t>("seconds");
  return rule;
}

}  // namespace

const AlertRule::StatInfo& AlertRule::info(Stat stat) {
  // Rows are in the order of the `Stat` enumerators, because the enum value is the index:
  // `swapUsed` is 3 and picks the "Swap" row. A new stat needs its row at the same position, and
  // the raw names in the header follow that order too.
  static constexpr std::array<StatInfo, 5> table{{
      {"CPU", "CPU load", "%", "percent", {5, 100}, 5, 90, Direction::above},
      {"App", "App CPU", "%", "percent", {10, 1600}, 10, 100, Direction::above},
      {"Memory", "Memory pressure", "%", "percent", {5, 100}, 5, 80, Direction::above},
      {"Swap", "Swap used", "GB", "gigabytes", {1, 256}, 1, 4, Direction::above},
      {"Disk", "Disk free", "GB", "gigabytes", {1, 2000}, 5, 20, Direction::below},
  }};
  return table[static_cast<std::size_t>(stat)];
}

std::string AlertRule::text(Stat stat, std::int64_t value) {
  const std::string_view unit = info(stat).unit;
  if (unit == "%") return fmt::format("{}%", value);
  return fmt::format("{} {}", value, unit);
}

std::string_view word(AlertRule::Direction direction) {
  return direction == AlertRule::Direction::above ? "Above" : "Below";
}

AlertRule AlertRule::make(Uuid id, Stat stat, std::optional<AlertApp> app,
                          std::optional<Direction> direction, std::optional<std::int64_t> value,
                          std::int64_t seconds) {
  AlertRule rule;
  rule.id = id;
  rule.stat = stat;
  rule.app = std::move(app);
  rule.direction = direction.value_or(info(stat).defaultDirection);
  // A given value is clamped, so 500 for `cpuLoad` becomes 100. The default is used unclamped, so
  // each table default must lie within its own range.
  rule.value = value ? clamped(*value, stat) : info(stat).defaultValue;
  rule.seconds = clampedSeconds(seconds);
  return rule;
}

AlertRule AlertRule::with(Stat newStat) const {
  // The old value is dropped because its unit may differ: 90 percent must not turn into 90 GB. The
  // direction is reset as well, since `diskFree` defaults to below.
  return make(id, newStat, app, std::nullopt, std::nullopt, seconds);
}

std::string AlertRule::subject() const {
  // An `appCPU` rule with no app chosen falls through to the general label.
  if (stat == Stat::appCPU && app) return app->name + " CPU";
  return std::string(info(stat).label);
}

std::string AlertRule::title() const {
  return subject() + " is " + std::string(rawValue(direction)) + " " + text(stat, value);
}

bool AlertRule::holds(const Reading& reading) const {
  const auto threshold = static_cast<double>(value);
  // A reading equal to the threshold holds in neither direction.
  return direction == Direction::above ? reading.value > threshold : reading.value < threshold;
}

std::optional<AlertRule::Reading> AlertRule::reading(const MetricsSnapshot& s) const {
  switch (stat) {
    case Stat::cpuLoad: {
      const auto load = s.cpu ? s.cpu->overallLoad() : std::nullopt;
      if (!load) return std::nullopt;
      // The load is a fraction, so 0.5 becomes 50 to match the percent thresholds.
      return percentReading(*load * 100);
    }
    case Stat::memoryPressure:
      if (!s.memory || !s.memory->pressure) return std::nullopt;
      return percentReading(*s.memory->pressure * 100);
    case Stat::appCPU: return appCPUReading(*this, s);
    case Stat::swapUsed:
      if (!s.swap) return std::nullopt;
      // Swap is counted in GiB and disk space below in GB, although both units read "GB" in the
      // table. Neither figure is rounded, so 4.01 is above a threshold of 4 even if the text shows
      // less detail.
      return Reading{static_cast<double>(s.swap->usedBytes) / Units::bytesPerGiB,
                     StatFormat::memory(s.swap->usedBytes)};
    case Stat::diskFree:
      if (!s.disk) return std::nullopt;
      return Reading{static_cast<double>(s.disk->freeBytes) / Units::bytesPerGB,
                     StatFormat::disk(s.disk->freeBytes)};
  }
  return std::nullopt;
}

std::vector<AlertApp> AlertRule::appChoices(const std::optional<ProcessStats>& processes,
                                            const std::optional<AlertApp>& keeping) {
  std::vector<AlertApp> choices;
  if (processes) {
    // An app in both lists, or with several matching processes, is listed once, at its first place
    // in the CPU list if it has one.
    for (const auto* list : {&processes->topByCPU, &processes->topByMemory}) {
      for (const ProcessUsage& usage : *list) {
        const bool known = std::any_of(choices.begin(), choices.end(),
                                       [&](const AlertApp& kept) { return kept.matches(usage); });
        if (!known) choices.push_back(AlertApp::of(usage));
      }
    }
    // Marks where the busy apps end. The apps added below are compared with this part only, not
    // with each other.
    const std::size_t busiest = choices.size();
    for (const AlertApp& app : processes->allApps.value_or(std::vector<AlertApp>{})) {
      // Computed anew each time round, because `push_back` may reallocate and invalidate
      // iterators.
      const auto end = choices.begin() + static_cast<std::ptrdiff_t>(busiest);
      if (std::find(choices.begin(), end, app) == end) choices.push_back(app);
    }
  }
  // Keeps a rule's chosen app selectable while it is not running. Without process data it is the
  // only choice.
  if (keeping && std::find(choices.begin(), choices.end(), *keeping) == choices.end()) {
    choices.insert(choices.begin(), *keeping);
  }
  return choices;
}

std::vector<AlertApp> AlertRule::appChoices(const std::vector<AlertApp>& apps,
                                            std::string_view search) {
  const std::string_view query = trimmedSpacesAndTabs(search);
  // A search of only spaces and tabs counts as no search and returns the whole list.
  if (query.empty()) return apps;
  std::vector<AlertApp> found;
  std::copy_if(apps.begin(), apps.end(), std::back_inserter(found), [&](const AlertApp& app) {
    return containsIgnoringCaseAndDiacritics(app.name, query);
  });
  return found;
}

std::string AlertRule::json(const std::vector<AlertRule>& rules) {
  // Made an array explicitly: a default JSON value is null, so an empty rule list would otherwise
  // not be stored as "[]".
  nlohmann::json array = nlohmann::json::array();
  for (const AlertRule& rule : rules) array.push_back(encodeRule(rule));
  return encodeJson(array).value_or("[]");
}

std::vector<AlertRule> AlertRule::rules(std::string_view json) {
  // A setting: even hundreds of rules stay far below a mebibyte.
  auto stored = decodeJson(
      json,
      [](const nlohmann::json& value, const std::string& path) {
        return decodeJsonArrayLeniently(value, path, decodeRule);
      },
      {.maxBytes = 1 << 20});
  if (!stored) return {};
  std::vector<AlertRule> result;
  for (const AlertRule& rule : *stored) {
    // Counts accepted rules, so elements dropped in decoding take up no place: with one bad
    // element among ten, the first eight good ones are kept.
    if (result.size() == maxCount) break;
    // A stored direction stands whatever the stat; the numbers are brought into range.
    result.push_back(make(unusedId(rule.id, result), rule.stat, rule.app, rule.direction, rule.value, rule.seconds));
  }
  return result;
}

}  // namespace vorbel
