#pragma once
// What a local AI runner is doing.
#include "Platform/Base/RawValueEnum.h"

namespace vorbel {

enum class RunnerStatus { idle, busy, processingPrompt, generating, sleeping, locked, unknown };

template <>
struct RawValues<RunnerStatus> {
  static constexpr std::array<std::string_view, 7> values{
      "idle", "busy", "processingPrompt", "generating", "sleeping", "locked", "unknown"};
};

// True while the runner works on a request (whatever the phase).
constexpr bool isWorking(RunnerStatus status) {
  return status == RunnerStatus::busy || status == RunnerStatus::processingPrompt ||
         status == RunnerStatus::generating;
}

}  // namespace vorbel
