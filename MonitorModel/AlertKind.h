#pragma once
// The family of an alert and the detail that sets it apart from others of its family.
#include <cstddef>
#include <functional>
#include <string>
#include <variant>

#include "Platform/Base/Uuid.h"
#include "ZidedezUzar/Layouts/FloatingPanelWarning.h"
#include "ZidedezUzar/LocalAI/LocalAIAlert.h"
#include "ZidedezUzar/Snapshot/ChipPart.h"
#include "ZidedezUzar/Snapshot/MemoryPressureLevel.h"

namespace vorbel {

struct AlertKind {
  struct SleepCutShort {
    bool operator==(const SleepCutShort&) const = default;
  };
  // The alternatives in the families' declared order: hot chip, memory pressure, panel
  // warning, user rule (its id), sleep cut short, local AI, memory growth (the forecast id).
  using Detail = std::variant<ChipPart, MemoryPressureLevel, FloatingPanelWarning, Uuid,
                              SleepCutShort, LocalAIAlert, std::string>;
  enum class Family { hotChip, memoryPressure, panelWarning, rule, sleepCutShort, localAI, memoryGrowth };

  Detail detail;

  static AlertKind hotChip(ChipPart part) { return {part}; }
  static AlertKind memoryPressure(MemoryPressureLevel level) { return {level}; }
  static AlertKind panelWarning(FloatingPanelWarning warning) { return {warning}; }
  static AlertKind rule(Uuid id) { return {id}; }
  static AlertKind sleepCutShort() { return {SleepCutShort{}}; }
  static AlertKind localAI(LocalAIAlert alert) { return {alert}; }
  static AlertKind memoryGrowth(std::string forecastID) { return {std::move(forecastID)}; }

  Family family() const { return static_cast<Family>(detail.index()); }
  // What follows the machine identifier in the notification identifier: ".hot.cpu",
  // ".rule.<UUID>", ".sleep".
  std::string identifierSuffix() const;

  bool operator==(const AlertKind&) const = default;
};

}  // namespace vorbel

template <>
struct std::hash<vorbel::AlertKind> {
  std::size_t operator()(const vorbel::AlertKind& kind) const noexcept;
};
