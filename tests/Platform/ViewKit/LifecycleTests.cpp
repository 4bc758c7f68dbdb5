// Appear, disappear, change and task hooks as the view graph fires them across updates.
#include "Platform/Base/MainExecutor.h"
#include "Platform/ViewKit/Text.h"
#include "Platform/ViewKit/ViewGraph.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>

namespace vorbel {
namespace {

using Log = std::vector<std::string>;

// A text that logs its appearance and disappearance under `name`.
View logged(const std::string& name, Log& log) {
  // The hooks copy `name`, since they can fire in a later update, after the argument is gone, but
  // refer to `log`, which must outlive the graph.
  return Text(name)
      .onAppear([&log, name] { log.push_back("appear " + name); })
      .onDisappear([&log, name] { log.push_back("disappear " + name); });
}

// Empties the log as it returns it, so each check sees only the hooks fired since the previous
// call.
Log take(Log& log) { return std::exchange(log, {}); }

TEST(Lifecycle, IdChangeIsADisappearanceThenAnAppearance) {
  // Declared before the graph: locals die in reverse order, and a dying graph still fires
  // disappear hooks that write here.
  Log log;
  ViewGraph g;
  g.update(VStack({logged("a", log).id(1)}));
  EXPECT_EQ(take(log), Log{"appear a"});
  // Fresh closures under the same id are still the same view, so no hook fires.
  g.update(VStack({logged("a", log).id(1)}));
  EXPECT_EQ(take(log), Log{});
  g.update(VStack({logged("a", log).id(2)}));
  EXPECT_EQ(take(log), (Log{"disappear a", "appear a"}));
  // An id inside other modifiers counts too.
  g.update(VStack({logged("a", log).id(3).padding(4)}));
  EXPECT_EQ(take(log), (Log{"disappear a", "appear a"}));
  g.update(VStack({logged("a", log).id(4).padding(4)}));
  EXPECT_EQ(take(log), (Log{"disappear a", "appear a"}));
}

TEST(Lifecycle, ForEachInsertionsAndRemovals) {
  Log log;
  auto list = [&](std::vector<std::string> names) {
    // Each name is its own key, which is how a view is recognised after it moves.
    return VStack({ForEach(names, [](const std::string& n) { return n; }, [&](const std::string& n) { return logged(n, log); })});
  };
  ViewGraph g;
  g.update(list({"a", "b", "c"}));
  EXPECT_EQ(take(log), (Log{"appear a", "appear b", "appear c"}));
  g.update(list({"c", "b", "d"}));  // moved views stay; removed ones go first
  EXPECT_EQ(take(log), (Log{"disappear a", "appear d"}));
  // Removal follows the latest order (c, b, d), not the order in which the views appeared.
  g.update(list({}));
  EXPECT_EQ(take(log), (Log{"disappear c", "disappear b", "disappear d"}));
}

TEST(Lifecycle, ConditionalBranchesHaveTheirOwnIdentity) {
  Log log;
  ViewGraph g;
  // Both branches are built each time, but only the chosen one enters the graph. The third update
  // repeats `false` and so adds nothing to the log.
  g.update(VStack({IfElse(true, logged("yes", log), logged("no", log))}));
  g.update(VStack({IfElse(false, logged("yes", log), logged("no", log))}));
  g.update(VStack({IfElse(false, logged("yes", log), logged("no", log))}));
  EXPECT_EQ(take(log), (Log{"appear yes", "disappear yes", "appear no"}));
}

TEST(Lifecycle, OuterViewsAppearBeforeInnerOnesAndGroupsPassModifiersToEachView) {
  Log log;
  ViewGraph g;
  g.update(VStack({logged("inner", log), Group({Text("x"), Text("y")}).onAppear([&] { log.push_back("each"); })})
               .onAppear([&] { log.push_back("outer"); }));
  EXPECT_EQ(take(log), (Log{"outer", "appear inner", "each", "each"}));
  // Closing the graph ends its views.
  ViewGraph h;
  h.update(logged("last", log));
  // Drops "appear last", leaving only the entries of the graph closed below.
  take(log);
  {
    ViewGraph closing;
    closing.update(logged("closing", log));
  }
  EXPECT_EQ(take(log), (Log{"appear closing", "disappear closing"}));
}

struct Pair {
  int old, now;
  bool operator==(const Pair&) const = default;
};

TEST(Lifecycle, OnChangeSeesTheOldAndNewValues) {
  std::vector<Pair> changes;
  auto view = [&](int value, bool initial) {
    return Text("v").onChange<int>(value, [&](const int& a, const int& b) { changes.push_back({a, b}); }, initial);
  };
  ViewGraph g;
  g.update(view(1, false));
  EXPECT_TRUE(changes.empty());  // not on appearance unless asked
  g.update(view(1, false));
  g.update(view(2, false));
  g.update(view(5, false));
  // The repeated 1 reports nothing, and each pair starts from the value of the update before it.
  EXPECT_EQ(changes, (std::vector<Pair>{{1, 2}, {2, 5}}));
  changes.clear();
  ViewGraph h;
  h.update(view(7, true));
  // With no earlier value, the initial call passes 7 as both old and new.
  EXPECT_EQ(changes, (std::vector<Pair>{{7, 7}}));
}

// A view whose body has state and changes it from a lifecycle hook.
struct Ticker {
  std::shared_ptr<std::vector<int>> seen;
  // Compares the pointer, not the numbers behind it, so recording a value leaves the view equal to
  // itself.
  bool operator==(const Ticker&) const = default;
  View body(BodyContext& cx) const {
    auto count = cx.state<int>(0);
    // A local copy lets the hook share ownership of the vector instead of capturing `this`.
    auto seenHere = seen;
    return Text(std::to_string(*count))
        .onAppear([count] { count.set(1); })
        .onChange<int>(*count, [seenHere](const int&, const int& now) { seenHere->push_back(now); });
  }
};

TEST(Lifecycle, StateWrittenByAHookRunsTheBodyAndItsChangeHook) {
  auto seen = std::make_shared<std::vector<int>>();
  ViewGraph g;
  g.update(Ticker{seen});
  // The appear hook has already set the count from 0 to 1 during the update, and the refresh runs
  // the body with it. The starting 0 is never reported, so `seen` holds just 1.
  EXPECT_TRUE(g.needsRefresh());
  EXPECT_TRUE(g.refresh());
  EXPECT_EQ(*seen, std::vector<int>{1});
}

// Blocks until cancelled, then reports that it saw the cancellation.
struct Probe {
  std::mutex mutex;
  // The `_any` variant is the one whose wait accepts a stop token.
  std::condition_variable_any wake;
  // Indexed by task id, so ids must stay below 3. A promise can be set only once, so a second
  // start under the same id would throw.
  std::promise<void> started[3];
  std::atomic<int> cancelled{0};
};

TEST(Lifecycle, TaskStartsOnAppearanceRestartsWithItsIdAndEndsOnDisappearance) {
  ManualExecutor main;
  Probe probe;
  std::vector<std::string> delivered;
  auto view = [&](int id) {
    return Text("t").task(id, [&, id](TaskContext& cx) {
      // Queued before `started` is signalled, so once the test has waited on that future,
      // `runUntilIdle` is sure to find the result.
      cx.onMain([&, id] { delivered.push_back("result " + std::to_string(id)); });
      probe.started[id].set_value();
      std::unique_lock lock(probe.mutex);
      // The predicate is never true, so only a stop request ends the wait.
      probe.wake.wait(lock, cx.stopToken(), [] { return false; });
      ++probe.cancelled;
      cx.onMain([&] { delivered.push_back("late"); });  // dropped: the task was cancelled
    });
  };
  ViewGraph g;
  g.setMainExecutor(&main);
  g.update(view(1));
  probe.started[1].get_future().wait();
  main.runUntilIdle();
  EXPECT_EQ(delivered, std::vector<std::string>{"result 1"});

  g.update(view(1));  // the same id: the task runs on
  EXPECT_EQ(probe.cancelled, 0);
  g.update(view(2));  // a new id: the old task is cancelled and waited for, a new one starts
  // Can be checked without waiting, because the update returns only after the old task has
  // finished.
  EXPECT_EQ(probe.cancelled, 1);
  probe.started[2].get_future().wait();
  main.runUntilIdle();
  EXPECT_EQ(delivered, (std::vector<std::string>{"result 1", "result 2"}));

  g.update(EmptyView());
  EXPECT_EQ(probe.cancelled, 2);
  main.runUntilIdle();
  EXPECT_EQ(delivered.size(), 2u);
}

}  // namespace
}  // namespace vorbel
