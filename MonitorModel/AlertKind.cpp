/*
 * Gives an alert kind its two derived forms: the suffix of its notification identifier and its
 * hash. Both start from the same detail text, which DetailText picks by the variant's alternative.
 */
#include "MonitorModel/AlertKind.h"

#include <string_view>

namespace vorbel {
namespace {

std::string suffix(std::string_view part, std::string_view detail) {
  std::string text = ".";
  text += part;
  text += ".";
  text += detail;
  return text;
}

// The text that hashes and identifies the detail.
struct DetailText {
  std::string operator()(ChipPart part) const { return std::string(rawValue(part)); }
  std::string operator()(MemoryPressureLevel level) const { return std::string(rawValue(level)); }
  std::string operator()(FloatingPanelWarning warning) const {
    return std::string(rawValue(warning));
  }
  std::string operator()(const Uuid& id) const { return id.uuidString(); }
  // There is no detail to tell apart, so the text is empty. identifierSuffix() writes ".sleep"
  // itself because suffix() would leave a trailing dot, ".sleep.".
  std::string operator()(AlertKind::SleepCutShort) const { return {}; }
  std::string operator()(LocalAIAlert alert) const { return std::string(rawValue(alert)); }
  std::string operator()(const std::string& forecastID) const { return forecastID; }
};

}  // namespace

std::string AlertKind::identifierSuffix() const {
  const std::string text = std::visit(DetailText{}, detail);
  switch (family()) {
    case Family::hotChip: return suffix("hot", text);
    case Family::memoryPressure: return suffix("memory", text);
    case Family::panelWarning: return suffix("panel", text);
    case Family::rule: return suffix("rule", text);
    case Family::sleepCutShort: return ".sleep";
    case Family::localAI: return suffix("ai", text);
    case Family::memoryGrowth: return suffix("growth", text);
  }
  return {};
}

}  // namespace vorbel

std::size_t std::hash<vorbel::AlertKind>::operator()(const vorbel::AlertKind& kind) const noexcept {
  const std::size_t detail = std::hash<std::string>{}(std::visit(vorbel::DetailText{}, kind.detail));
  // The multiplication binds before the exclusive or. Mixing in the index keeps two families with
  // the same detail text from hashing alike merely because their texts match.
  return kind.detail.index() * 0x9E3779B97F4A7C15ull ^ detail;
}
