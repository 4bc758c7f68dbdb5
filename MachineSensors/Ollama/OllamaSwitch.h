#pragma once
// The watch-Ollama flag, set by the application from the user's setting. The change counter
// rises by one at each change, so a reader can tell that watching was turned off and on again.
#include <cstdint>
#include <mutex>

namespace vorbel {

class OllamaSwitch {
 public:
  struct State {
    bool on = true;
    std::uint64_t changes = 0;
    bool operator==(const State&) const = default;
  };

  explicit OllamaSwitch(bool on = true) : state_{on, 0} {}

  bool isOn() const {
    std::lock_guard lock(mutex_);
    return state_.on;
  }
  State state() const {
    std::lock_guard lock(mutex_);
    return state_;
  }
  // Setting the flag it already holds changes nothing.
  void set(bool on) {
    std::lock_guard lock(mutex_);
    if (state_.on == on) return;
    state_.on = on;
    ++state_.changes;
  }

 private:
  mutable std::mutex mutex_;
  State state_;
};

}  // namespace vorbel
