#pragma once
// The self-check runs are one task each on the main thread, written as C++ coroutines: a step
// suspends only in its waits, and the main loop goes on (sampling, animating, drawing) until a
// wait's timer resumes it. `CheckTask` is the run itself, started at once and never awaited;
// `CheckStep<T>` is a part of a run that yields a value to the step awaiting it.
#include <coroutine>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

namespace vorbel {

// The timer and clock of the waits: the main loop's timers in the app, a fake in tests.
class CheckTimer {
 public:
  virtual ~CheckTimer() = default;
  // Calls `fire` on the main thread once `seconds` have passed.
  virtual void after(double seconds, std::function<void()> fire) = 0;
  // Seconds on the continuous clock.
  virtual double now() const = 0;
};

// A run: starts when called and lives until its last step returns.
struct CheckTask {
  struct promise_type {
    CheckTask get_return_object() noexcept { return {}; }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_never final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { std::terminate(); }
  };
};

namespace detail {

template <typename T>
struct StepPromiseBase {
  std::optional<T> value;
  void return_value(T v) { value.emplace(std::move(v)); }
  T take() { return std::move(*value); }
};

template <>
struct StepPromiseBase<void> {
  void return_void() noexcept {}
  void take() noexcept {}
};

}  // namespace detail

// A part of a run: starts when awaited, resumes its awaiter when it returns.
template <typename T = void>
class [[nodiscard]] CheckStep {
 public:
  struct promise_type : detail::StepPromiseBase<T> {
    std::coroutine_handle<> awaiter;
    CheckStep get_return_object() noexcept {
      return CheckStep(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    auto final_suspend() noexcept {
      struct ResumeAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> self) noexcept {
          return self.promise().awaiter ? self.promise().awaiter : std::noop_coroutine();
        }
        void await_resume() noexcept {}
      };
      return ResumeAwaiter{};
    }
    void unhandled_exception() noexcept { std::terminate(); }
  };

  CheckStep(CheckStep&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  CheckStep(const CheckStep&) = delete;
  CheckStep& operator=(const CheckStep&) = delete;
  CheckStep& operator=(CheckStep&&) = delete;
  ~CheckStep() {
    if (handle_) handle_.destroy();
  }

  bool await_ready() const noexcept { return false; }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiter) noexcept {
    handle_.promise().awaiter = awaiter;
    return handle_;
  }
  T await_resume() { return handle_.promise().take(); }

 private:
  explicit CheckStep(std::coroutine_handle<promise_type> handle) : handle_(handle) {}
  std::coroutine_handle<promise_type> handle_;
};

// `co_await sleepFor(timer, s)`: resumes from the timer once `s` seconds have passed.
struct CheckSleep {
  CheckTimer& timer;
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> handle) const {
    timer.after(seconds, [handle] { handle.resume(); });
  }
  void await_resume() const noexcept {}
};

inline CheckSleep sleepFor(CheckTimer& timer, double seconds) { return {timer, seconds}; }

// Polls `holds` every 0.05 s until it holds or 3 s have passed, then reads it once more.
CheckStep<bool> waitUntil(CheckTimer& timer, std::function<bool()> holds);

}  // namespace vorbel
