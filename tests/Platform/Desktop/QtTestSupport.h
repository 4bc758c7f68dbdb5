#pragma once
// Waiting for the Qt event loop to bring something about, with an upper bound.
#include <QEventLoop>
#include <QTimer>

#include <functional>

namespace vorbel::testing {

// Runs the event loop until `done` holds or `limitMillis` have passed; answers `done()`.
inline bool runEventsUntil(const std::function<bool()>& done, int limitMillis = 10'000) {
  if (done()) return true;
  QEventLoop loop;
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  check.start(2);
  QTimer::singleShot(limitMillis, &loop, &QEventLoop::quit);
  loop.exec();
  return done();
}

// Lets queued work run: everything posted before this call has been handled afterwards.
inline void drainEvents() {
  bool reached = false;
  QObject context;  // ends the timer with this call, which may give up first
  QTimer::singleShot(0, &context, [&] { reached = true; });
  runEventsUntil([&] { return reached; });
}

}  // namespace vorbel::testing
