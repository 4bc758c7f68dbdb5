#include "Vorbel/Services/OllamaStarter.h"

#include <thread>

namespace vorbel {

std::optional<OpenOllamaAction> startOllamaOffMain(MainExecutor& main, LaunchOllama launch) {
  if (!launch) return std::nullopt;
  return [&main, launch = std::move(launch)](std::function<void(OllamaLaunchResult)> done) {
    std::thread([&main, launch, done = std::move(done)] {
      const OllamaLaunchResult result = launch();
      main.post([done, result] {
        if (done) done(result);
      });
    }).detach();
  };
}

}  // namespace vorbel
