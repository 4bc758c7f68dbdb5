/*
 * Keeps a per-thread stack of open transactions, whose settings are looked up innermost first, and
 * a queue of due completions. Releasing the last hold on a completion group only queues its
 * completion; flush runs the queue in order once no transaction is open.
 */
#include "Platform/ViewKit/Layers/LayerTransaction.h"

#include "Platform/ViewKit/Layers/LayerAnimation.h"

#include <deque>
#include <vector>

namespace vorbel {

namespace {

thread_local std::vector<detail::TransactionFrame*> openFrames;
thread_local std::deque<std::function<void()>> dueCompletions;
thread_local bool runningCompletions = false;

}  // namespace

detail::CompletionGroup::~CompletionGroup() {
  if (completion_) dueCompletions.push_back(std::move(completion_));
}

detail::CompletionGroups detail::openCompletionGroups() {
  CompletionGroups groups;
  for (auto* f : openFrames) {
    // Enclosing transactions count too, so an animation added in a nested one also delays the
    // outer completions.
    if (f->completion) groups.push_back(f->completion);
  }
  return groups;
}

LayerTransaction::LayerTransaction() { openFrames.push_back(&frame_); }

LayerTransaction::~LayerTransaction() {
  openFrames.pop_back();  // transactions are scoped, so this one is the innermost
  frame_.completion.reset();  // it is due if no animation holds it
  flush();
}

void LayerTransaction::setDisableActions(bool disable) { frame_.disableActions = disable; }
void LayerTransaction::setAnimationDuration(double seconds) { frame_.animationDuration = seconds; }
void LayerTransaction::setCompletion(std::function<void()> completion) {
  // A second call lets go of the earlier group, whose completion is still queued once no animation
  // holds it.
  frame_.completion = std::make_shared<detail::CompletionGroup>(std::move(completion));
}

bool LayerTransaction::actionsDisabled() {
  for (auto it = openFrames.rbegin(); it != openFrames.rend(); ++it) {
    // Tests whether a value was set, so an inner false overrides an outer true.
    if ((*it)->disableActions) return *(*it)->disableActions;
  }
  return false;
}

double LayerTransaction::animationDuration() {
  for (auto it = openFrames.rbegin(); it != openFrames.rend(); ++it) {
    if ((*it)->animationDuration) return *(*it)->animationDuration;
  }
  return LayerAnimation::kDefaultDuration;
}

bool LayerTransaction::isOpen() { return !openFrames.empty(); }

void LayerTransaction::flush() {
  // A transaction committed inside a completion returns here; the loop already running picks up
  // what it queued.
  if (isOpen() || runningCompletions) return;
  runningCompletions = true;
  while (!dueCompletions.empty()) {
    auto completion = std::move(dueCompletions.front());
    dueCompletions.pop_front();
    completion();  // may open transactions and make more completions due
  }
  runningCompletions = false;
}

}  // namespace vorbel
