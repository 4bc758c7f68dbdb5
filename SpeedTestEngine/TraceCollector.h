#pragma once
// Stamps each snapshot with the milliseconds since the trace began and keeps its readings,
// from any thread, until the trace is finished.
#include <cstdint>
#include <mutex>
#include <vector>

#include "SpeedTestEngine/SpeedTestClock.h"
#include "SpeedTestEngine/TraceSample.h"

namespace vorbel {

struct MetricsSnapshot;

class TraceCollector {
 public:
  explicit TraceCollector(SpeedTestClock clock) : clock_(std::move(clock)), originNs_(clock_()) {}

  std::uint64_t originNs() const { return originNs_; }
  // Milliseconds on the trace's clock now.
  std::uint64_t elapsedMs() const { return millisecondsSince(originNs_, clock_()); }

  void record(const MetricsSnapshot& snapshot);
  void record(const MachineReadings& readings);
  // The samples by time (stable); later records are dropped.
  std::vector<TraceSample> finish();

 private:
  SpeedTestClock clock_;
  std::uint64_t originNs_;
  std::mutex samplesMutex_;
  std::vector<TraceSample> samples_;
  std::mutex openMutex_;  // never held together with samplesMutex_
  bool isOpen_ = true;
};

}  // namespace vorbel
