#pragma once
// Following observed state from the main thread. `read` runs under observation tracking; the
// first change of anything it read starts one task on the main thread, which (while `owner`
// lives) reads again under new tracking and applies the new value. Every change is thus applied
// once after it has landed, changes within one turn of the main thread are applied together,
// and the follow-up never ends while its owner lives.
#include <memory>
#include <utility>

#include "Platform/Base/MainExecutor.h"
#include "Platform/Base/Observable.h"

namespace vorbel {

enum class FirstValue { apply, skip };

template <class Read, class Apply>
void followChanges(MainExecutor& main, std::weak_ptr<const void> owner, Read read, Apply apply,
                   FirstValue first = FirstValue::apply) {
  struct Follow {
    MainExecutor& main;
    std::weak_ptr<const void> owner;
    Read read;
    Apply apply;

    static void arm(const std::shared_ptr<Follow>& self, bool applies) {
      auto value = withObservationTracking([&] { return self->read(); }, [self] {
        self->main.post([self] {
          if (!self->owner.expired()) arm(self, true);
        });
      });
      if (applies) self->apply(value);
    }
  };
  Follow::arm(std::make_shared<Follow>(Follow{main, std::move(owner), std::move(read), std::move(apply)}),
              first == FirstValue::apply);
}

}  // namespace vorbel
