#include "ZidedezUzar/History/HistoryWorker.h"

#include <memory>

namespace vorbel {
namespace {

Channel<std::function<void()>> makeQueue() { return UnboundedChannel<std::function<void()>>::make(); }

}  // namespace

HistoryWorker::HistoryWorker() : HistoryWorker(makeQueue()) {}

HistoryWorker::HistoryWorker(Channel<std::function<void()>> queue)
    : jobs_(std::move(queue.sender)),
      thread_([receiver = std::move(queue.receiver)](std::stop_token) mutable {
        // No stop token here: every job given before the end runs.
        while (auto job = receiver.receive()) (*job)();
      }) {}

HistoryWorker::~HistoryWorker() {
  jobs_.finish();
  thread_.wait();
}

std::shared_future<void> HistoryWorker::run(std::function<void()> job) {
  auto done = std::make_shared<std::promise<void>>();
  std::shared_future<void> answer = done->get_future().share();
  jobs_.send([job = std::move(job), done] {
    try {
      job();
    } catch (...) {
      // A failed job must not take the worker down; its own code logs what went wrong.
    }
    done->set_value();
  });
  return answer;
}

}  // namespace vorbel
