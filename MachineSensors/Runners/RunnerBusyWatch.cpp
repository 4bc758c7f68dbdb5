#include "MachineSensors/Runners/RunnerBusyWatch.h"

namespace vorbel {

RunnerStatus RunnerBusyWatch::update(std::optional<double> share) {
  if (!share) {
    *this = RunnerBusyWatch();
    return status;
  }
  if (*share < threshold) {
    ticksAbove = 0;
    status = RunnerStatus::idle;
    return status;
  }
  ++ticksAbove;
  if (ticksAbove >= 2) status = RunnerStatus::busy;
  return status;  // the first sample above keeps the verdict before it
}

}  // namespace vorbel
