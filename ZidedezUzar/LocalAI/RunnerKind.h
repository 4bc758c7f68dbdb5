#pragma once
// The kinds of local AI model runner.
#include <optional>
#include <string_view>

#include "Platform/Base/RawValueEnum.h"

namespace vorbel {

enum class RunnerKind { ollama, llamaServer, lmStudio, omlx, mlxVlm };

template <>
struct RawValues<RunnerKind> {
  static constexpr std::array<std::string_view, 5> values{"ollama", "llamaServer", "lmStudio",
                                                          "omlx", "mlxVlm"};
};

// The name shown for the kind: "Ollama", "llama-server", "LM Studio", "oMLX" or "mlx-vlm".
std::string_view shownName(RunnerKind kind);

// The kind of runner a process belongs to, judged by its executable name; none for other names.
std::optional<RunnerKind> runnerKindForExecutable(std::string_view executableName);

}  // namespace vorbel
