#pragma once
// A random episode (a CPU spike, a memory-pressure event...): each idle tick it may start, with
// a drawn length and level, and it then reports that level on each tick of its length. After a
// burst ends there is one quiet tick, without drawing, before another can start.
#include <cstdint>
#include <optional>

#include "MockSource/SeededRandom.h"

namespace vorbel {

struct Burst {
  double chancePerTick = 0;
  std::int64_t shortest = 0;  // length in ticks, both bounds inclusive
  std::int64_t longest = 0;
  double lowestLevel = 0;
  double highestLevel = 0;
  std::int64_t ticksLeft = 0;
  double currentLevel = 0;

  // The burst's level while it is active, else none.
  std::optional<double> tick(SeededRandom& random) {
    if (ticksLeft >= 1) {
      --ticksLeft;
      if (ticksLeft >= 1) return currentLevel;
      return std::nullopt;
    }
    if (!(random.unit() < chancePerTick)) return std::nullopt;
    ticksLeft = random.inWholeRange(shortest, longest);
    currentLevel = random.inClosedRange(lowestLevel, highestLevel);
    return currentLevel;
  }

  bool operator==(const Burst&) const = default;
};

}  // namespace vorbel
