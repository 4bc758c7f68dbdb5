#include "Platform/Base/LastChanceAtExit.h"

#include <atomic>
#include <cstdlib>
#include <thread>

namespace vorbel {
namespace {

// Plain atomics, never destroyed: they are read during exit, after other statics may be gone.
std::atomic<LastChanceAtExit*> armedHook{nullptr};
std::atomic<std::thread::id> ownerThread{};

}  // namespace

LastChanceAtExit::LastChanceAtExit(std::function<void()> action) : action_(std::move(action)) {
  LastChanceAtExit* none = nullptr;
  if (!armedHook.compare_exchange_strong(none, this)) return;
  ownerThread.store(std::this_thread::get_id());
  // Registered anew by each hook: exit handlers run in the reverse order of registration, so a
  // late registration runs before the statics made until then are destroyed. A handler of an
  // earlier hook finds nothing armed, or runs this one once.
  if (std::atexit(atExit) != 0) {
    armedHook.store(nullptr);
    return;
  }
  armed_ = true;
}

LastChanceAtExit::~LastChanceAtExit() {
  LastChanceAtExit* self = this;
  armedHook.compare_exchange_strong(self, nullptr);
}

void LastChanceAtExit::atExit() {
  // Checked before taking the hook, which is only touched on its own thread.
  if (std::this_thread::get_id() != ownerThread.load()) return;
  LastChanceAtExit* hook = armedHook.exchange(nullptr);
  if (!hook || !hook->action_) return;
  try {
    hook->action_();
  } catch (...) {
    // The process ends either way; an exception here would only turn it into an abort.
  }
}

}  // namespace vorbel
