#pragma once
#include <cstdint>
#include <vector>

namespace vorbel {

// Cumulative time counters of one logical CPU. A counter that went backwards between two reads
// (the kernel's I/O wait time does) counts as unchanged.
struct CPUTicks {
  std::int64_t cpu = 0;  // logical CPU number
  std::uint64_t user = 0;
  std::uint64_t system = 0;
  std::uint64_t idle = 0;
  std::uint64_t nice = 0;
  std::uint64_t ioWait = 0;  // idle time with I/O outstanding
  // Time the CPU wanted to run but its virtual machine's host ran something else: busy time, as
  // the kernel and other monitors count it.
  std::uint64_t steal = 0;

  bool operator==(const CPUTicks&) const = default;
};

}  // namespace vorbel
