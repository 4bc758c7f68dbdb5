#pragma once
// The "Open Ollama…" action the settings window and the dropdown share: the launcher may block
// for a few seconds, so each start runs on a thread of the starter's own and its result comes
// back on the main thread, once. The starter keeps those threads: at quit it drops the results
// not yet handed over and waits for the starts under way, a wait that the launcher's own time
// limits bound. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "MonitorUI/MemoryTiles/Tile20LoadedModels.h"
#include "Platform/Base/MainExecutor.h"
#include "Platform/Base/Task.h"
#include "ZidedezUzar/LocalAI/OllamaLaunchResult.h"

namespace vorbel {

using LaunchOllama = std::function<OllamaLaunchResult()>;

class OllamaStarter {
 public:
  OllamaStarter(MainExecutor& main, LaunchOllama launch);
  ~OllamaStarter();  // finishes
  OllamaStarter(const OllamaStarter&) = delete;
  OllamaStarter& operator=(const OllamaStarter&) = delete;

  // None without a launcher, so no "Open Ollama…" is offered. Used only while the starter lives.
  std::optional<OpenOllamaAction> action();
  // At quit: later starts do nothing, results not yet handed over are dropped, and the starts
  // under way are waited for.
  void finish();

 private:
  struct Outlet;
  struct Start {
    Task task;
    std::shared_ptr<std::atomic<bool>> ended;
  };
  void start(std::function<void(OllamaLaunchResult)> done);

  std::shared_ptr<Outlet> outlet_;
  LaunchOllama launch_;
  std::vector<Start> starts_;
  bool finished_ = false;
};

}  // namespace vorbel
