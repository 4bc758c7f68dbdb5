#include "MonitorModel/Review/RecorderFollowSession.h"

#include "Platform/Base/StoppableCondition.h"

#include <mutex>

namespace vorbel {
namespace {

// Runs `work` on the main thread and waits until it returned, or until the worker is stopped.
void onMainAndWait(MainExecutor& main, std::function<void()> work, const std::stop_token& stop) {
  struct Done {
    std::mutex mutex;
    StoppableCondition changed;
    bool done = false;
  };
  auto done = std::make_shared<Done>();
  main.post([done, work = std::move(work)] {
    work();
    std::lock_guard lock(done->mutex);
    done->done = true;
    done->changed.notify_all();
  });
  std::unique_lock lock(done->mutex);
  done->changed.wait(lock, stop, [&] { return done->done; });
}

}  // namespace

RecorderFollowSession::RecorderFollowSession(std::filesystem::path folder, const Clock& continuous,
                                             const WallClock& wall, MainExecutor& main, OnUpdate onUpdate,
                                             OnFailure onFailure) {
  // Shared with every update on its way to the main thread: one that is still queued when the
  // session stops is delivered after the worker and its copy of the handlers are gone.
  auto handler = std::make_shared<const OnUpdate>(std::move(onUpdate));
  worker_.emplace([folder = std::move(folder), &continuous, &wall, &main, handler,
                   onFailure = std::move(onFailure)](std::stop_token stop) {
    const auto fail = [&] {
      if (!stop.stop_requested()) onMainAndWait(main, onFailure, stop);
    };
    auto opened = RecorderFolder::open(folder, continuous);
    if (!opened) return fail();
    std::unique_ptr<RecorderFolder> recorder = std::move(*opened);
    while (!stop.stop_requested()) {
      auto read = recorder->refresh(wall.now(), stop);
      if (!read) return fail();
      if (*read) {
        if (stop.stop_requested()) return;
        onMainAndWait(main, [handler, update = std::move(**read)]() mutable { (*handler)(std::move(update)); }, stop);
      }
      if (!continuous.sleepUntil(continuous.now() + interval, tolerance, stop)) return;
    }
  });
}

RecorderFollowSession::~RecorderFollowSession() { stop(); }

void RecorderFollowSession::stop() {
  if (!worker_) return;
  // Joins: every wait of the worker (a read, the handler, the pause) ends at the stop.
  worker_.reset();
}

}  // namespace vorbel
