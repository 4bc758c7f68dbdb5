#pragma once
// The three local-AI notifications: identifiers, titles, symbols and which are on by default.
#include <set>
#include <string_view>

#include "Platform/Base/RawValueEnum.h"

namespace vorbel {

enum class LocalAIAlert { memoryTight, twoRunners, slowedByHeat };

template <>
struct RawValues<LocalAIAlert> {
  static constexpr std::array<std::string_view, 3> values{"memoryTight", "twoRunners", "slowedByHeat"};
};

// The alert's title.
constexpr std::string_view word(LocalAIAlert alert) {
  constexpr std::array<std::string_view, 3> words{"Memory tight with a model loaded", "Two runners hold models",
                                                  "Slowed by heat while generating"};
  return words[static_cast<std::size_t>(alert)];
}

// The system symbol shown beside the alert.
constexpr std::string_view symbolName(LocalAIAlert alert) {
  constexpr std::array<std::string_view, 3> symbols{"memorychip", "square.stack.3d.up", "thermometer.sun"};
  return symbols[static_cast<std::size_t>(alert)];
}

constexpr bool notifiesByDefault(LocalAIAlert alert) { return alert != LocalAIAlert::twoRunners; }

// The alerts on by default; the user's setting starts from this set.
inline const std::set<LocalAIAlert>& localAIAlertsNotifiedByDefault() {
  static const std::set<LocalAIAlert> alerts = [] {
    std::set<LocalAIAlert> on;
    for (LocalAIAlert alert : allCases<LocalAIAlert>()) {
      if (notifiesByDefault(alert)) on.insert(alert);
    }
    return on;
  }();
  return alerts;
}

}  // namespace vorbel
