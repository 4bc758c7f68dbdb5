#pragma once
// One background thread that runs a history's file work (loads, saves, flushes) one job at a
// time in the order given, so a save never overtakes an earlier one and a flush at quit can
// finish and release the lock without the main thread. Destroying the worker runs every job
// already given, then joins.
#include <functional>
#include <future>

#include "Platform/Base/Channel.h"
#include "Platform/Base/Task.h"

namespace vorbel {

class HistoryWorker {
 public:
  HistoryWorker();
  ~HistoryWorker();
  HistoryWorker(const HistoryWorker&) = delete;
  HistoryWorker& operator=(const HistoryWorker&) = delete;

  // Queues `job`; the answer is ready once it has run (a job that throws is dropped).
  std::shared_future<void> run(std::function<void()> job);

 private:
  explicit HistoryWorker(Channel<std::function<void()>> queue);

  ChannelSender<std::function<void()>> jobs_;
  Task thread_;
};

}  // namespace vorbel
