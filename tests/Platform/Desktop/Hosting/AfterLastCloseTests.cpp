/*
 * Runs scripted sequences of windows opening, closing and time passing against AfterLastClose, and
 * counts how often its action fires. Time is faked: FakeTimers hands out a schedule function that
 * stores callbacks by due time, and advancing its clock runs those that have come due. Each case
 * gets fresh timers and a fresh AfterLastClose with a wait of 20 seconds. The timers must outlive
 * whatever uses their schedule, as that function points back to them.
 */
#include "Platform/Desktop/Hosting/AfterLastClose.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace vorbel {
namespace {

// Timers on a fake clock: advancing runs those that have come due, in order.
class FakeTimers {
 public:
  AfterLastClose::Schedule schedule() {
    return [this](std::chrono::milliseconds after, std::function<void()> then) {
      // Kept by the absolute time it is due; a multimap keeps callbacks due at the same time in
      // the order they were added. Nothing can be withdrawn, so a callback whose wait was
      // cancelled still runs and has to do nothing.
      due_.emplace(now_ + after, std::move(then));
    };
  }
  void advance(std::chrono::milliseconds by) {
    now_ += by;
    // A callback due exactly now runs too, which is why a wait of 20 seconds acts and one of 19
    // does not.
    while (!due_.empty() && due_.begin()->first <= now_) {
      // Taken out of the map before it is called, since the callback may schedule another and so
      // change what stands first.
      auto then = std::move(due_.begin()->second);
      due_.erase(due_.begin());
      then();
    }
  }

 private:
  std::chrono::milliseconds now_{0};
  std::multimap<std::chrono::milliseconds, std::function<void()>> due_;
};

struct Step {
  enum Kind { show, close, wait } kind;
  std::string window;  // show and close
  int seconds = 0;     // wait
};

// The pages go once no window (dropdown, settings, floating panel, detail window) has been
// open for the whole wait, whatever order they opened and closed in.
TEST(AfterLastClose, ActsOnlyOnceNoWindowHasBeenOpenForTheWholeWait) {
  struct Case {
    std::string name;
    std::vector<Step> steps;
    int actions;
  };
  // In the case of repeated closing, the closes fall at 0, 10 and 20 seconds. At 20 the first wait
  // would be over, but the window was shown again at 10, so nothing may happen; only the last
  // close leads to an action, at 40.
  const Case cases[] = {
      {"one window closed for the wait", {{Step::show, "dropdown"}, {Step::close, "dropdown"}, {Step::wait, "", 20}}, 1},
      {"not before the wait is over", {{Step::show, "dropdown"}, {Step::close, "dropdown"}, {Step::wait, "", 19}}, 0},
      {"settings opened from the dropdown stays open",
       {{Step::show, "dropdown"}, {Step::show, "settings"}, {Step::close, "dropdown"}, {Step::wait, "", 60}},
       0},
      {"and goes only the wait after settings closed",
       {{Step::show, "dropdown"},
        {Step::show, "settings"},
        {Step::close, "dropdown"},
        {Step::wait, "", 30},
        {Step::close, "settings"},
        {Step::wait, "", 19}},
       0},
      {"settings closed for the wait",
       {{Step::show, "dropdown"}, {Step::show, "settings"}, {Step::close, "dropdown"}, {Step::close, "settings"}, {Step::wait, "", 20}},
       1},
      {"a window shown during the wait cancels it",
       {{Step::show, "dropdown"}, {Step::close, "dropdown"}, {Step::wait, "", 10}, {Step::show, "detail"}, {Step::wait, "", 60}},
       0},
      {"closing the dropdown again and again acts once, after the last close",
       {{Step::show, "dropdown"},
        {Step::close, "dropdown"},
        {Step::wait, "", 10},
        {Step::show, "dropdown"},
        {Step::close, "dropdown"},
        {Step::wait, "", 10},
        {Step::show, "dropdown"},
        {Step::close, "dropdown"},
        {Step::wait, "", 60}},
       1},
      {"a panel opened and closed while the detail window stays open",
       {{Step::show, "detail"}, {Step::show, "panel"}, {Step::close, "panel"}, {Step::wait, "", 60}},
       0},
      {"a window closed twice counts once",
       {{Step::show, "detail"}, {Step::show, "panel"}, {Step::close, "panel"}, {Step::close, "panel"}, {Step::wait, "", 60}},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeTimers timers;
    int actions = 0;
    AfterLastClose release(std::chrono::seconds(20), timers.schedule(), [&actions] { ++actions; });
    // Only the addresses matter, as the identity of a window. Adding to a map does not move its
    // elements, so a name keeps its address throughout the case.
    std::map<std::string, int> windows;  // one address per name
    for (const Step& step : c.steps) {
      const void* window = &windows[step.window];
      if (step.kind == Step::show) release.shown(window);
      if (step.kind == Step::close) release.closed(window);
      if (step.kind == Step::wait) timers.advance(std::chrono::seconds(step.seconds));
    }
    EXPECT_EQ(actions, c.actions);
  }
}

}  // namespace
}  // namespace vorbel
