#pragma once
// The system's word that the machine is about to sleep and that it woke up. On Linux the
// desktop layer follows logind's PrepareForSleep and holds a delay inhibitor until the
// will-sleep handler has returned, so what it records lands before the suspend.
#include <functional>

namespace vorbel {

class SleepNotices {
 public:
  struct Handlers {
    std::function<void()> willSleep;
    std::function<void()> didWake;
  };

  virtual ~SleepNotices() = default;
  // Handlers run on the main thread, one notice at a time; following again replaces them.
  virtual void follow(Handlers handlers) = 0;
};

}  // namespace vorbel
