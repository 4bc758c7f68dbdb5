#pragma once
// A condition the user writes: one stat of a machine above or below a whole-number value for
// some seconds, optionally about one app. The rules are stored as one JSON text, read back
// leniently: an element that does not decode is dropped, numbers are clamped into range, and
// at most `maxCount` rules are kept.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Base/Uuid.h"
#include "ZidedezUzar/Snapshot/AlertApp.h"
#include "Platform/Base/RawValueEnum.h"

namespace vorbel {

struct MetricsSnapshot;
struct ProcessStats;

struct AlertRule {
  enum class Stat { cpuLoad, appCPU, memoryPressure, swapUsed, diskFree };
  enum class Direction { above, below };

  struct Range {
    std::int64_t lower;
    std::int64_t upper;
    std::int64_t clamp(std::int64_t value) const {
      return value < lower ? lower : value > upper ? upper : value;
    }
    bool operator==(const Range&) const = default;
  };

  // The fixed facts of a stat, for the editor and the texts.
  struct StatInfo {
    std::string_view choiceName;  // the editor's picker
    std::string_view label;       // the full name
    std::string_view unit;
    std::string_view spokenUnit;
    Range range;
    std::int64_t step;
    std::int64_t defaultValue;
    Direction defaultDirection;
  };

  // The current value of a rule's stat in one snapshot.
  struct Reading {
    double value = 0;  // in the stat's unit
    std::string text;  // as shown, with its unit
    bool operator==(const Reading&) const = default;
  };

  static constexpr Range secondsRange{5, 3600};
  static constexpr std::int64_t secondsStep = 5;
  static constexpr std::int64_t defaultSeconds = 10;
  static constexpr std::size_t maxCount = 8;

  Uuid id;
  Stat stat = Stat::cpuLoad;
  std::optional<AlertApp> app;  // read only for appCPU, carried along otherwise
  Direction direction = Direction::above;
  std::int64_t value = 0;
  std::int64_t seconds = defaultSeconds;

  // A rule with the stat's default direction and value where none is given; the value and
  // seconds are clamped into range (not snapped to the step).
  static AlertRule make(Uuid id, Stat stat, std::optional<AlertApp> app,
                        std::optional<Direction> direction, std::optional<std::int64_t> value,
                        std::int64_t seconds);

  static const StatInfo& info(Stat stat);
  // A threshold with its unit: "90%", "4 GB".
  static std::string text(Stat stat, std::int64_t value);
  static std::int64_t clamped(std::int64_t value, Stat stat) { return info(stat).range.clamp(value); }
  static std::int64_t clampedSeconds(std::int64_t seconds) { return secondsRange.clamp(seconds); }

  // The same rule (id and app kept) switched to another stat with its defaults.
  AlertRule with(Stat newStat) const;

  // "App CPU", "Builder CPU", "Disk free".
  std::string subject() const;
  // "Disk free is below 20 GB".
  std::string title() const;

  // Strictly above or below the rule's value.
  bool holds(const Reading& reading) const;
  // The rule's stat in the snapshot; none when the snapshot cannot tell.
  std::optional<Reading> reading(const MetricsSnapshot& snapshot) const;

  // The apps offered for an app rule: the busiest first, then every other running app, with
  // `keeping` in front when it is not among them.
  static std::vector<AlertApp> appChoices(const std::optional<ProcessStats>& processes,
                                          const std::optional<AlertApp>& keeping);
  // Narrowed by the editor's search text, ignoring case and diacritics.
  static std::vector<AlertApp> appChoices(const std::vector<AlertApp>& apps,
                                          std::string_view search);

  // The stored text; "[]" if encoding fails.
  static std::string json(const std::vector<AlertRule>& rules);
  // The rules of a stored text, read leniently; no rules for a text that is not a JSON array.
  static std::vector<AlertRule> rules(std::string_view json);

  bool operator==(const AlertRule&) const = default;
};

template <>
struct RawValues<AlertRule::Stat> {
  static constexpr std::array<std::string_view, 5> values{"cpuLoad", "appCPU", "memoryPressure",
                                                          "swapUsed", "diskFree"};
};

template <>
struct RawValues<AlertRule::Direction> {
  static constexpr std::array<std::string_view, 2> values{"above", "below"};
};

// "Above", "Below".
std::string_view word(AlertRule::Direction direction);

}  // namespace vorbel
