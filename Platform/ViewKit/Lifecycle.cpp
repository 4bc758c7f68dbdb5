// Lifecycle modifiers: appear, disappear, change and task hooks on live nodes.
#include "Platform/Base/MainExecutor.h"
#include "Platform/Base/WorkerPool.h"
#include "Platform/ViewKit/Internal/ViewNode.h"
#include "Platform/ViewKit/ViewGraph.h"

namespace vorbel {

void TaskContext::onMain(std::function<void()> work) const {
  if (!executor_ || token_.stop_requested()) return;
  executor_->post([token = token_, work = std::move(work)] {
    if (!token.stop_requested()) work();
  });
}

namespace {

using Same = bool (*)(const void*, const void*);

// A value compared through its type's equality; values of other types never compare equal.
struct ErasedValue {
  std::shared_ptr<const void> value;
  const std::type_info* type;
  Same same;
  bool operator==(const ErasedValue& o) const {
    if (value == o.value) return true;
    return *type == *o.type && same && same(value.get(), o.value.get());
  }
};

// onAppear and onDisappear. Closures are not compared: an equal view takes the newest ones.
class AppearanceNode final : public Modifier<AppearanceNode> {
 public:
  bool drawsItself() const override { return false; }
  AppearanceNode(View content, LifecyclePhase phase, std::function<void()> action)
      : Modifier(std::move(content)), phase_(phase), action_(std::move(action)) {}
  bool equals(const ViewNode& o) const override {
    const auto& a = static_cast<const AppearanceNode&>(o);
    return phase_ == a.phase_ && contentEquals(a);
  }
  void appeared(Node& node) const override {
    if (phase_ == LifecyclePhase::appear && action_) node.graph->schedule(phase_, action_);
  }
  void disappearing(Node& node) const override {
    if (phase_ == LifecyclePhase::disappear && action_) node.graph->schedule(phase_, action_);
  }

 private:
  LifecyclePhase phase_;
  std::function<void()> action_;
};

class ChangeNode final : public Modifier<ChangeNode> {
 public:
  bool drawsItself() const override { return false; }
  ChangeNode(View content, ErasedValue value, detail::ValueAction action, bool initial)
      : Modifier(std::move(content)), value_(std::move(value)), action_(std::move(action)), initial_(initial) {}
  bool laysOutAlike(const ViewNode&) const override { return true; }  // it lays out as its content
  bool equals(const ViewNode& o) const override {
    const auto& c = static_cast<const ChangeNode&>(o);
    return initial_ == c.initial_ && value_ == c.value_ && contentEquals(c);
  }
  void appeared(Node& node) const override {
    if (initial_) schedule(node, value_.value);
  }
  void updated(Node& node, const ViewNode& previous) const override {
    const auto& before = static_cast<const ChangeNode&>(previous).value_;
    if (!(before == value_)) schedule(node, before.value);
  }

 private:
  void schedule(Node& node, std::shared_ptr<const void> old) const {
    node.graph->schedule(LifecyclePhase::change,
                         [action = action_, old = std::move(old), now = value_.value] { action(old.get(), now.get()); });
  }
  ErasedValue value_;
  detail::ValueAction action_;
  bool initial_;
};

// The running task of a live node; ending it cancels the task and waits for it. Tasks run on
// the kept workers: a task restarted for every new id starts no thread.
struct TaskSlot {
  PooledTask task;
};

class TaskNode final : public Modifier<TaskNode> {
 public:
  bool drawsItself() const override { return false; }
  TaskNode(View content, ErasedValue id, TaskBody body)
      : Modifier(std::move(content)), id_(std::move(id)), body_(std::move(body)) {}
  bool equals(const ViewNode& o) const override {
    const auto& t = static_cast<const TaskNode&>(o);
    return id_ == t.id_ && contentEquals(t);
  }
  void appeared(Node& node) const override { scheduleStart(node); }
  void updated(Node& node, const ViewNode& previous) const override {
    if (static_cast<const TaskNode&>(previous).id_ == id_) return;
    node.hooks.reset();  // cancels the task of the former id
    scheduleStart(node);
  }

 private:
  void scheduleStart(Node& node) const {
    auto slot = std::make_shared<TaskSlot>();
    node.hooks = slot;
    std::weak_ptr<TaskSlot> weak = slot;
    MainExecutor* executor = node.graph->mainExecutor();
    node.graph->schedule(LifecyclePhase::appear, [weak, executor, body = body_] {
      auto slot = weak.lock();  // the view may have gone again before the start
      if (!slot || !body) return;
      slot->task = WorkerPool::shared().start([executor, body](std::stop_token token) {
        TaskContext cx(std::move(token), executor);
        body(cx);
      });
    });
  }
  ErasedValue id_;
  TaskBody body_;
};

// A deadline's wait on the graph's deadline queue, with the action given when it began.
struct DeadlineSlot {
  std::function<void()> action;
  DeadlineQueue::Handle wait;
};

class DeadlineNode final : public Modifier<DeadlineNode> {
 public:
  bool drawsItself() const override { return false; }
  DeadlineNode(View content, std::optional<Instant> deadline, const Clock& clock, std::function<void()> action)
      : Modifier(std::move(content)), deadline_(deadline), clock_(&clock), action_(std::move(action)) {}
  bool laysOutAlike(const ViewNode&) const override { return true; }  // it lays out as its content
  bool equals(const ViewNode& o) const override {
    const auto& d = static_cast<const DeadlineNode&>(o);
    return deadline_ == d.deadline_ && clock_ == d.clock_ && contentEquals(d);
  }
  void appeared(Node& node) const override { wait(node); }
  void updated(Node& node, const ViewNode& previous) const override {
    const auto& before = static_cast<const DeadlineNode&>(previous);
    if (before.deadline_ == deadline_ && before.clock_ == clock_) return;
    node.hooks.reset();  // the former deadline's wait
    wait(node);
  }

 private:
  void wait(Node& node) const {
    MainExecutor* executor = node.graph->mainExecutor();
    if (!deadline_ || !executor || !action_) return;
    auto slot = std::make_shared<DeadlineSlot>();
    slot->action = action_;
    std::weak_ptr<DeadlineSlot> weak = slot;
    slot->wait = node.graph->deadlineQueue(*clock_).schedule(*deadline_, [executor, weak] {
      executor->post([weak] {
        // Gone with its view, or replaced by another deadline, before the main actor came to it.
        if (auto slot = weak.lock()) slot->action();
      });
    });
    node.hooks = std::move(slot);
  }
  std::optional<Instant> deadline_;
  const Clock* clock_;
  std::function<void()> action_;
};

}  // namespace

View View::onDeadline(std::optional<Instant> deadline, const Clock& clock, std::function<void()> action) const {
  return View(std::make_shared<DeadlineNode>(*this, deadline, clock, std::move(action)));
}

View View::onAppear(std::function<void()> action) const {
  return View(std::make_shared<AppearanceNode>(*this, LifecyclePhase::appear, std::move(action)));
}
View View::onDisappear(std::function<void()> action) const {
  return View(std::make_shared<AppearanceNode>(*this, LifecyclePhase::disappear, std::move(action)));
}

namespace detail {
View makeChangeModifier(const View& content, std::shared_ptr<const void> value, const std::type_info& type, Same same,
                        ValueAction action, bool initial) {
  return View(std::make_shared<ChangeNode>(content, ErasedValue{std::move(value), &type, same}, std::move(action), initial));
}
View makeTaskModifier(const View& content, std::shared_ptr<const void> id, const std::type_info& type, Same same,
                      TaskBody body) {
  return View(std::make_shared<TaskNode>(content, ErasedValue{std::move(id), &type, same}, std::move(body)));
}
}  // namespace detail

}  // namespace vorbel
