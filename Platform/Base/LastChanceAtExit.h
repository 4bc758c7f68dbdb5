#pragma once
// A last chance to save before the process ends through exit() without its orderly quit: Qt's
// X11 platform calls exit(1) from inside the event loop when the display connection breaks,
// and then nothing after the loop runs. While a hook lives, exit() called on the thread that
// made it runs its action once. The stack of that thread, where the app's objects live, is
// still whole then, and so is every static object made before the hook; other threads keep
// running. An exit() on another thread runs nothing: the owner thread may be using the objects
// the action needs. One hook at a time.
#include <functional>

namespace vorbel {

class LastChanceAtExit {
 public:
  explicit LastChanceAtExit(std::function<void()> action);
  ~LastChanceAtExit();  // from here on exit() runs nothing
  LastChanceAtExit(const LastChanceAtExit&) = delete;
  LastChanceAtExit& operator=(const LastChanceAtExit&) = delete;

  // False when another hook was armed already or the exit handler could not be registered.
  bool armed() const { return armed_; }

 private:
  static void atExit();

  std::function<void()> action_;
  bool armed_ = false;
};

}  // namespace vorbel
