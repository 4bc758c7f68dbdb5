#pragma once
// Made-up readings of a busy 18-core Apple-silicon Mac, one snapshot per call. Every reading is
// a random walk pulled toward a target, and random bursts (CPU and GPU spikes, neural-engine
// work, memory-pressure events, network bursts) raise the targets for a while.
//
// All randomness comes from the seeded source inside the value: a generator made with the same
// seed and hot flag, asked at the same instants, gives bit-identical snapshots on every
// machine. Screenshots and self-checks rely on that, so the constants, the order of draws and
// the order of arithmetic in the .cpp are part of the contract. Copying a generator copies its
// whole state; the copy continues the same sequence.
#include <array>
#include <cstdint>
#include <optional>

#include "MockSource/Burst.h"
#include "MockSource/RandomWalk.h"
#include "MockSource/SeededRandom.h"
#include "Platform/Base/WallTime.h"
#include "ZidedezUzar/Board/MachineID.h"
#include "ZidedezUzar/Snapshot/MetricsSnapshot.h"

namespace vorbel {

class MockGenerator {
 public:
  static constexpr std::size_t coreCount = 18;

  // Draws nothing. With `forceHot` the CPU spike level and the GPU target are held at 0.97.
  MockGenerator(MachineID machineID, bool forceHot, std::uint64_t seed);

  // The next snapshot, stamped with `at`. The instant only stamps it and times the fake Ollama
  // model: instants need not be a second apart or in order. Every call advances the state.
  MetricsSnapshot next(WallTime at);

  bool operator==(const MockGenerator&) const = default;

 private:
  struct CoreLoads;

  CoreLoads stepCores();
  double stepGPULoad();

  MachineID machineID_;
  bool forceHot_;
  SeededRandom random_;
  std::array<RandomWalk, coreCount> cores_;
  Burst cpuSpike_;
  Burst gpuSpike_;
  Burst aneBurst_;
  Burst pressureEvent_;
  Burst networkBurst_;
  RandomWalk gpuLoad_;
  RandomWalk cpuDie_;
  RandomWalk gpuDie_;
  RandomWalk fan_;
  RandomWalk pressure_;
  RandomWalk appGiB_;
  RandomWalk wiredGiB_;
  RandomWalk downMB_;
  RandomWalk upMB_;
  double swapGiB_ = 0;
  double previousSwapGiB_ = 0;
  std::optional<WallTime> ollamaLoadedAt_;
};

}  // namespace vorbel
