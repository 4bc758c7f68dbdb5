#pragma once
// The IOReport readings the sampler takes, as a set: which parts a viewer needs, and which
// parts the sampler held back for a sample.
#include <initializer_list>

namespace vorbel {

struct MetricsSnapshot;

struct IOReportParts {
  int rawValue = 0;

  static constexpr IOReportParts none() { return {0}; }
  static constexpr IOReportParts powerAndGPU() { return {1}; }  // GPU readings, component power
  static constexpr IOReportParts cpuClocks() { return {2}; }    // cluster and throttle clocks
  static constexpr IOReportParts all() { return {3}; }

  static constexpr IOReportParts of(std::initializer_list<IOReportParts> members) {
    IOReportParts set;
    for (IOReportParts member : members) set.rawValue |= member.rawValue;
    return set;
  }

  constexpr bool isEmpty() const { return rawValue == 0; }
  constexpr bool contains(IOReportParts other) const {
    return (rawValue & other.rawValue) == other.rawValue;
  }
  constexpr bool isDisjoint(IOReportParts other) const { return (rawValue & other.rawValue) == 0; }

  friend constexpr IOReportParts operator|(IOReportParts a, IOReportParts b) {
    return {a.rawValue | b.rawValue};
  }
  friend constexpr IOReportParts operator&(IOReportParts a, IOReportParts b) {
    return {a.rawValue & b.rawValue};
  }
  friend constexpr IOReportParts operator^(IOReportParts a, IOReportParts b) {
    return {a.rawValue ^ b.rawValue};
  }
  friend constexpr IOReportParts operator-(IOReportParts a, IOReportParts b) {
    return {a.rawValue & ~b.rawValue};
  }

  bool operator==(const IOReportParts&) const = default;
};

// The parts the sampler held back for `snapshot`: power and GPU when its powerAndGPUHeld is
// true, CPU clocks when its cpuClocksHeld is true (an absent flag counts as false).
IOReportParts heldIOReportParts(const MetricsSnapshot& snapshot);

}  // namespace vorbel
