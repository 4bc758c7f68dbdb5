#pragma once
// How to free the memory a runner's model holds: words, and for Ollama a command to copy.
#include <optional>
#include <string>
#include <string_view>

#include "ZidedezUzar/LocalAI/RunnerKind.h"

namespace vorbel {

struct UnloadAdvice {
  std::string next;
  std::optional<std::string> nextCommand;

  bool operator==(const UnloadAdvice&) const = default;
};

UnloadAdvice unloadAdvice(RunnerKind runner, std::string_view model);

}  // namespace vorbel
