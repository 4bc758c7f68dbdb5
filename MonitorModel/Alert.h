#pragma once
// One notification the monitor raises about one machine, with its fixed English title and
// body. The builders below hold every text; the families decide when to raise them.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "MonitorModel/AlertKind.h"
#include "ZidedezUzar/Board/AlertRule.h"
#include "ZidedezUzar/Board/DiskFillForecast.h"
#include "ZidedezUzar/Board/MachineInfo.h"
#include "ZidedezUzar/Board/MemoryGrowthForecast.h"
#include "ZidedezUzar/LocalAI/RunnerKind.h"
#include "ZidedezUzar/LocalAI/RunnerStatus.h"
#include "ZidedezUzar/Snapshot/ThermalPressure.h"

namespace vorbel {

struct Alert {
  // What was busy when the machine went to sleep.
  struct SleepCause {
    struct Runner {
      RunnerKind kind = RunnerKind::ollama;
      RunnerStatus status = RunnerStatus::busy;
      bool operator==(const Runner&) const = default;
    };
    struct CPU {
      double load = 0;  // 0...1
      bool operator==(const CPU&) const = default;
    };
    std::variant<Runner, CPU> value;
    bool operator==(const SleepCause&) const = default;
  };

  std::string machine;  // the machine identifier's raw value
  AlertKind kind;
  std::string title;
  std::string body;

  // The machine identifier followed by the kind's suffix: "this-mac.hot.cpu". A later alert
  // of the same kind and detail replaces the earlier one under this identifier.
  std::string notificationID() const { return machine + kind.identifierSuffix(); }

  // `roundedF` is the die reading in whole degrees Fahrenheit; shown in the current unit.
  static Alert hotChip(const MachineInfo& machine, ChipPart part, double roundedF);
  static Alert memoryPressure(const MachineInfo& machine, MemoryPressureLevel level,
                              std::optional<double> pressure);
  static Alert panelWarning(const MachineInfo& machine, FloatingPanelWarning warning,
                            std::optional<std::uint64_t> freeDiskBytes,
                            const std::optional<DiskFillForecast>& diskForecast);
  static Alert rule(const MachineInfo& machine, const AlertRule& rule,
                    const AlertRule::Reading& reading);
  static Alert memoryTight(const MachineInfo& machine, const std::vector<RunnerKind>& holders,
                           std::optional<double> pressure);
  static Alert twoRunners(const MachineInfo& machine, const std::vector<RunnerKind>& holders);
  static Alert slowedByHeat(const MachineInfo& machine, ThermalPressure thermalPressure,
                            const std::vector<RunnerKind>& busy);
  static Alert memoryGrowth(const MachineInfo& machine, const MemoryGrowthForecast& forecast);
  // `range` is the sleep's start and end as text.
  static Alert sleepCutShort(const MachineID& machine, const std::string& range,
                             const SleepCause& cause);

  // Runner names as an English conjunction list: "Ollama", "Ollama and LM Studio",
  // "Ollama, llama-server, and LM Studio".
  static std::string runnerList(const std::vector<RunnerKind>& kinds);
  // "Ollama has a model loaded", "Ollama and LM Studio have models loaded".
  static std::string holdersSentence(const std::vector<RunnerKind>& holders);

  bool operator==(const Alert&) const = default;
};

}  // namespace vorbel
