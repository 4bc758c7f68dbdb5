#pragma once
// Runs an action once no window has been open for a while. Each window says when it shows and
// when it closes; a close that leaves none open starts the wait anew, and a window shown during
// the wait cancels it. So closing the dropdown to open the settings does not start it: closing
// the settings later does.
#include <chrono>
#include <cstdint>
#include <functional>
#include <set>

namespace vorbel {

class AfterLastClose {
 public:
  // Calls `then` once `after` has passed; the Qt timer in the application, a fake one in tests.
  using Schedule = std::function<void(std::chrono::milliseconds after, std::function<void()> then)>;

  AfterLastClose(std::chrono::milliseconds wait, Schedule schedule, std::function<void()> action);

  // A window is keyed by its address; showing one twice or closing one not open changes nothing.
  void shown(const void* window);
  void closed(const void* window);
  bool anyOpen() const { return !open_.empty(); }

 private:
  std::chrono::milliseconds wait_;
  Schedule schedule_;
  std::function<void()> action_;
  std::set<const void*> open_;
  std::uint64_t latestWait_ = 0;  // a wait ends in the action only while it is the latest one
};

}  // namespace vorbel
