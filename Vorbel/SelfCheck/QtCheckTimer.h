#pragma once
// The waits of a check run on the Qt main loop's timers and the continuous clock. A wait still
// pending when its timer goes never fires: the run it would resume works on what owned the timer
// (the application's windows and models), gone with it.
#include <QObject>
#include <QTimer>

#include <chrono>
#include <cmath>

#include "Platform/Base/Clock.h"
#include "Vorbel/SelfCheck/CheckTask.h"

namespace vorbel {

class QtCheckTimer final : public CheckTimer {
 public:
  explicit QtCheckTimer(const Clock& clock) : clock_(clock) {}
  void after(double seconds, std::function<void()> fire) override {
    QTimer::singleShot(std::chrono::milliseconds(std::llround(seconds * 1000)), Qt::PreciseTimer, &waits_,
                       std::move(fire));
  }
  double now() const override { return std::chrono::duration<double>(clock_.now().time_since_epoch()).count(); }

 private:
  const Clock& clock_;
  QObject waits_;  // the context of the pending waits, which end with it
};

}  // namespace vorbel
