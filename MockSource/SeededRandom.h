#pragma once
// The seeded random source of the made-up data (SplitMix64) and the draws built on it. Every
// draw is fixed down to the bit, so one seed gives the same numbers with every compiler and
// standard library; the standard distributions do not promise that.
#include <cstdint>

namespace vorbel {

struct SeededRandom {
  std::uint64_t state = 0;  // starts as the seed; 0 is allowed

  // The next 64-bit output.
  std::uint64_t next();

  // A whole number below n (n >= 1), without bias (Lemire's nearly divisionless method).
  std::uint64_t below(std::uint64_t n);
  // A number in [a, b] (b - a finite), from 2^53 + 1 evenly spaced steps.
  double inClosedRange(double a, double b);
  // A number in [0, 1).
  double unit();
  // A whole number in [a, b].
  std::int64_t inWholeRange(std::int64_t a, std::int64_t b);

  bool operator==(const SeededRandom&) const = default;
};

}  // namespace vorbel
