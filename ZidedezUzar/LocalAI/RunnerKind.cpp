#include "ZidedezUzar/LocalAI/RunnerKind.h"

#include <string>

#include "Platform/Base/TextTransform.h"

namespace vorbel {

std::optional<RunnerKind> runnerKindForExecutable(std::string_view executableName) {
  // Every name tested below is ASCII and contains no "k", and no name ends in "i": the only
  // non-ASCII letters whose lower case is ASCII (the Kelvin sign, dotted capital I) can never
  // complete a match, so ASCII lower-casing decides exactly as full Unicode lower-casing would.
  const std::string name = asciiLowercased(executableName);
  if (name == "ollama") return RunnerKind::ollama;
  if (name == "llama-server") return RunnerKind::llamaServer;
  // On Linux the desktop app runs as "lm-studio" (an AppImage's executable name).
  if (name == "lms" || name == "llmster" || name.starts_with("lm studio") || name.starts_with("lm-studio")) {
    return RunnerKind::lmStudio;
  }
  if (name.starts_with("omlx")) return RunnerKind::omlx;
  if (name.starts_with("mlx_vlm") || name.starts_with("mlx-vlm")) return RunnerKind::mlxVlm;
  return std::nullopt;
}

std::string_view shownName(RunnerKind kind) {
  switch (kind) {
    case RunnerKind::ollama: return "Ollama";
    case RunnerKind::llamaServer: return "llama-server";
    case RunnerKind::lmStudio: return "LM Studio";
    case RunnerKind::omlx: return "oMLX";
    case RunnerKind::mlxVlm: return "mlx-vlm";
  }
  return "";
}

}  // namespace vorbel
