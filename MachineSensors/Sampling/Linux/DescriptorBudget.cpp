#include "MachineSensors/Sampling/Linux/DescriptorBudget.h"

#include <sys/resource.h>

#include <algorithm>

namespace vorbel {
namespace {

// Enough for a few thousand processes' files; far below the usual hard limit.
constexpr std::size_t wantedSoftLimit = 16384;
// What the rest of the program keeps: the usual soft limit of a desktop session.
constexpr std::size_t keptForOthers = 1024;
constexpr std::size_t mostKept = 12288;

}  // namespace

bool DescriptorBudget::take(std::size_t count) {
  std::size_t used = used_.load();
  do {
    if (count > limit_ || used > limit_ - count) return false;
  } while (!used_.compare_exchange_weak(used, used + count));
  return true;
}

std::size_t DescriptorBudget::budgetFor(std::size_t softLimit) {
  if (softLimit >= 2 * keptForOthers) return std::min(softLimit - keptForOthers, mostKept);
  return softLimit / 4;
}

DescriptorBudget& DescriptorBudget::shared() {
  static DescriptorBudget budget = [] {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return DescriptorBudget(0);
    if (limit.rlim_cur < wantedSoftLimit && limit.rlim_cur < limit.rlim_max) {
      rlimit raised = limit;
      raised.rlim_cur = std::min<rlim_t>(wantedSoftLimit, limit.rlim_max);
      if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    const std::size_t soft =
        limit.rlim_cur == RLIM_INFINITY ? wantedSoftLimit : static_cast<std::size_t>(limit.rlim_cur);
    return DescriptorBudget(budgetFor(soft));
  }();
  return budget;
}

}  // namespace vorbel
