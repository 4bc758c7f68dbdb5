/*
 * Polls a condition every 0.05 s for about 3 s, then asks it afresh.
 */
#include "Vorbel/SelfCheck/CheckTask.h"

namespace vorbel {

CheckStep<bool> waitUntil(CheckTimer& timer, std::function<bool()> holds) {
  const double start = timer.now();
  while (!holds() && timer.now() - start < 3) co_await sleepFor(timer, 0.05);
  co_return holds();
}

}  // namespace vorbel
