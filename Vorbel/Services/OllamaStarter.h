#pragma once
// The "Open Ollama…" action the settings window and the dropdown share: the launcher may block
// for a few seconds, so it runs on a thread of its own and its result comes back on the main
// thread, once.
#include <functional>
#include <optional>

#include "MonitorUI/MemoryTiles/Tile20LoadedModels.h"
#include "Platform/Base/MainExecutor.h"
#include "ZidedezUzar/LocalAI/OllamaLaunchResult.h"

namespace vorbel {

using LaunchOllama = std::function<OllamaLaunchResult()>;

// `main` outlives every start (it is the process's main thread). None without a launcher, so
// no "Open Ollama…" is offered.
std::optional<OpenOllamaAction> startOllamaOffMain(MainExecutor& main, LaunchOllama launch);

}  // namespace vorbel
