#pragma once
// The apps keeping this machine awake or its display on.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vorbel {

struct SleepHolds {
  // What an app holds; ordered by raw value (macAwake 0, displayOn 1).
  enum class Kind { macAwake = 0, displayOn = 1 };

  struct Row {
    std::int32_t pid = 0;
    std::string name;
    std::optional<std::string> bundleID;
    std::vector<Kind> kinds;

    // The bundle identifier, else "<name>#<pid>".
    std::string id() const;
    // The kinds' words in the order of `kinds`, joined by ", ".
    std::string words() const;

    bool operator==(const Row&) const = default;
  };

  std::vector<Row> rows;
  bool othersHidden = false;  // further holds of system work exist and are not listed

  static constexpr std::string_view noneNote = "Nothing from your apps is keeping the computer awake";
  static constexpr std::string_view hiddenNote = "plus system work Vorbel cannot see";
  static constexpr std::string_view hiddenSentence = "Plus system work Vorbel cannot see";
  static constexpr std::string_view unreadableNote = "Not available on this computer";

  static constexpr std::array<Kind, 2> kindCases{Kind::macAwake, Kind::displayOn};
  static constexpr std::optional<Kind> kindFromRawValue(long long raw) {
    if (raw < 0 || raw > 1) return std::nullopt;
    return static_cast<Kind>(raw);
  }
  static constexpr int rawValue(Kind kind) { return static_cast<int>(kind); }
  static constexpr std::string_view words(Kind kind) {
    return kind == Kind::macAwake ? "keeping the computer awake" : "keeping the display on";
  }

  bool operator==(const SleepHolds&) const = default;
};

// What a viewer knows of the holds: nothing before the first read has finished, that they cannot
// be read here when the last read failed, else the holds read.
struct SleepHoldsNotReadYet {
  bool operator==(const SleepHoldsNotReadYet&) const = default;
};
struct SleepHoldsUnreadable {
  bool operator==(const SleepHoldsUnreadable&) const = default;
};
using SleepHoldsReading = std::variant<SleepHoldsNotReadYet, SleepHoldsUnreadable, SleepHolds>;

}  // namespace vorbel
