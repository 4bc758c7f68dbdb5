/*
 * Chooses the advice by runner kind; only the Ollama case fills in a command.
 */
#include "MonitorModel/Settings/UnloadAdvice.h"

#include "MonitorModel/Settings/ShellQuoted.h"

namespace vorbel {

UnloadAdvice unloadAdvice(RunnerKind runner, std::string_view model) {
  switch (runner) {
    // Quoting keeps a model name with blanks or shell characters one argument; a plain one such as
    // llama3:8b stays bare.
    case RunnerKind::ollama: return {"Quit other apps or unload a model:", "ollama stop " + shellQuoted(model)};
    case RunnerKind::lmStudio: return {"Quit other apps, or eject the model in LM Studio.", std::nullopt};
    case RunnerKind::omlx: return {"Quit other apps, or unload the model in oMLX.", std::nullopt};
    case RunnerKind::llamaServer: return {"Quit other apps, or stop llama-server to free the model.", std::nullopt};
    case RunnerKind::mlxVlm: return {"Quit other apps, or stop mlx-vlm to free the model.", std::nullopt};
  }
  // Covers a value outside the cases above, with words that name no runner.
  return {"Quit other apps or unload a model.", std::nullopt};
}

}  // namespace vorbel
