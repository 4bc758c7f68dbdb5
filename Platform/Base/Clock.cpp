#include "Platform/Base/Clock.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <thread>

namespace vorbel {
namespace {

timespec toTimespec(Instant t) {
  auto ns = t.time_since_epoch().count();
  if (ns < 0) ns = 0;
  return timespec{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}

// A descriptor closed when it goes out of scope.
struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
};

// What a thread sleeps on, made once per thread: a loop that sleeps every second would
// otherwise make and close two descriptors at every turn.
struct SleepDescriptors {
  Fd wake{::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)};
  Fd boottime{::timerfd_create(CLOCK_BOOTTIME, TFD_CLOEXEC | TFD_NONBLOCK)};
  Fd monotonic{::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK)};

  int timer(clockid_t id) const { return id == CLOCK_BOOTTIME ? boottime.fd : monotonic.fd; }
  // A stop that came after the last sleep ended leaves its mark: clear it first.
  void clearWake() const {
    std::uint64_t count = 0;
    [[maybe_unused]] auto n = ::read(wake.fd, &count, sizeof count);
  }
};

SleepDescriptors& threadSleepDescriptors() {
  thread_local SleepDescriptors descriptors;
  return descriptors;
}

// timerfd has no CLOCK_MONOTONIC_RAW; such a sleep waits on CLOCK_MONOTONIC for the
// remaining span and checks the raw clock again when it wakes.
bool timerfdSupports(clockid_t id) { return id == CLOCK_BOOTTIME || id == CLOCK_MONOTONIC; }

}  // namespace

Instant SystemClock::now() const {
  timespec ts{};
  ::clock_gettime(id_, &ts);
  return Instant(Duration(static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec));
}

bool SystemClock::sleepUntil(Instant deadline, Duration /*tolerance*/, std::stop_token stop) const {
  if (stop.stop_requested()) return false;
  const bool absolute = timerfdSupports(id_);
  const SleepDescriptors& fds = threadSleepDescriptors();
  const int wake = fds.wake.fd;
  const int timer = fds.timer(absolute ? id_ : CLOCK_MONOTONIC);
  if (wake < 0 || timer < 0) {
    // Out of descriptors: fall back to short plain sleeps that still notice cancellation.
    while (now() < deadline) {
      if (stop.stop_requested()) return false;
      std::this_thread::sleep_for(std::min<Duration>(deadline - now(), std::chrono::milliseconds(50)));
    }
    return !stop.stop_requested();
  }
  fds.clearWake();
  std::stop_callback onStop(stop, [wake] {
    std::uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(wake, &one, sizeof one);
  });
  while (true) {
    if (stop.stop_requested()) return false;
    const Instant current = now();
    if (current >= deadline) return true;
    itimerspec spec{};
    if (absolute) {
      spec.it_value = toTimespec(deadline);
      ::timerfd_settime(timer, TFD_TIMER_ABSTIME, &spec, nullptr);
    } else {
      spec.it_value = toTimespec(Instant(deadline - current));
      ::timerfd_settime(timer, 0, &spec, nullptr);
    }
    pollfd ready[2] = {{timer, POLLIN, 0}, {wake, POLLIN, 0}};
    const int count = ::poll(ready, 2, -1);
    if (count < 0 && errno != EINTR) return !stop.stop_requested() && now() >= deadline;
    if (ready[0].revents & POLLIN) {
      std::uint64_t expirations = 0;
      [[maybe_unused]] auto n = ::read(timer, &expirations, sizeof expirations);
    }
  }
}

const ContinuousClock& ContinuousClock::shared() {
  static const ContinuousClock clock;
  return clock;
}

const SuspendingClock& SuspendingClock::shared() {
  static const SuspendingClock clock;
  return clock;
}

const RawClock& RawClock::shared() {
  static const RawClock clock;
  return clock;
}

}  // namespace vorbel
