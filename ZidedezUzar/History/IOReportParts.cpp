/*
 * Folds a snapshot's two held flags into one bit set: both true give rawValue 3, neither gives the
 * empty set.
 */
#include "ZidedezUzar/History/IOReportParts.h"

#include "ZidedezUzar/Snapshot/MetricsSnapshot.h"

namespace vorbel {

IOReportParts heldIOReportParts(const MetricsSnapshot& snapshot) {
  IOReportParts held;
  if (snapshot.powerAndGPUHeld.value_or(false)) held = held | IOReportParts::powerAndGPU();
  if (snapshot.cpuClocksHeld.value_or(false)) held = held | IOReportParts::cpuClocks();
  return held;
}

}  // namespace vorbel
