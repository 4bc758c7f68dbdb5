#include "Platform/ViewKit/FontConfigurationPreload.h"

#include <fontconfig/fontconfig.h>

#include <mutex>
#include <utility>

namespace vorbel {

namespace {

// The load of the preload now alive; none (invalid) without one. Each waiter waits on a copy of
// its own, which a preload ending meanwhile leaves valid.
struct LoadUnderWay {
  std::mutex mutex;
  const FontConfigurationPreload* preload = nullptr;
  std::shared_future<void> loaded;
};

LoadUnderWay& loadUnderWay() {
  static LoadUnderWay load;
  return load;
}

}  // namespace

FontConfigurationPreload::FontConfigurationPreload(Load load) {
  std::packaged_task<void()> task(std::move(load));
  loaded_ = task.get_future().share();
  {
    std::lock_guard lock(loadUnderWay().mutex);
    loadUnderWay().preload = this;
    loadUnderWay().loaded = loaded_;
  }
  thread_ = std::thread(std::move(task));
}

FontConfigurationPreload::~FontConfigurationPreload() {
  waitUntilLoaded();
  std::lock_guard lock(loadUnderWay().mutex);
  if (loadUnderWay().preload != this) return;  // a later one is alive
  loadUnderWay().preload = nullptr;
  loadUnderWay().loaded = {};
}

void FontConfigurationPreload::waitUntilLoaded() {
  if (thread_.joinable()) thread_.join();
}

void FontConfigurationPreload::waitForLoadUnderWay() {
  std::shared_future<void> loaded;
  {
    std::lock_guard lock(loadUnderWay().mutex);
    loaded = loadUnderWay().loaded;
  }
  if (loaded.valid()) loaded.wait();
}

void FontConfigurationPreload::loadInstalledFontConfiguration() {
  // Fontconfig keeps what it loaded as the process's current configuration; a failure leaves
  // none, and the first caller that needs one tries again and reports it.
  FcInit();
}

}  // namespace vorbel
