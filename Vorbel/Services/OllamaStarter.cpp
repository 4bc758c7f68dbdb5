#include "Vorbel/Services/OllamaStarter.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace vorbel {

// Where the starts hand their results: the main thread until the starter finishes.
struct OllamaStarter::Outlet {
  std::mutex mutex;
  MainExecutor* main;

  void post(std::function<void()> work) {
    std::lock_guard lock(mutex);
    if (main) main->post(std::move(work));
  }
  void close() {
    std::lock_guard lock(mutex);
    main = nullptr;
  }
};

OllamaStarter::OllamaStarter(MainExecutor& main, LaunchOllama launch)
    : outlet_(std::make_shared<Outlet>()), launch_(std::move(launch)) {
  outlet_->main = &main;
}

OllamaStarter::~OllamaStarter() { finish(); }

std::optional<OpenOllamaAction> OllamaStarter::action() {
  if (!launch_) return std::nullopt;
  return [this](std::function<void(OllamaLaunchResult)> done) { start(std::move(done)); };
}

void OllamaStarter::start(std::function<void(OllamaLaunchResult)> done) {
  if (finished_) return;
  // Starts that have ended are joined here, so the list stays as short as the starts under way.
  std::erase_if(starts_, [](const Start& s) { return s.ended->load(); });
  auto ended = std::make_shared<std::atomic<bool>>(false);
  starts_.push_back({Task([outlet = outlet_, launch = launch_, done = std::move(done), ended](std::stop_token) {
                       const OllamaLaunchResult result = launch();
                       outlet->post([done, result] {
                         if (done) done(result);
                       });
                       *ended = true;
                     }),
                     ended});
}

void OllamaStarter::finish() {
  finished_ = true;
  outlet_->close();
  starts_.clear();  // joins each start under way
}

}  // namespace vorbel
