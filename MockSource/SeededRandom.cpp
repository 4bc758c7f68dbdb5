/*
 * Advances a single 64-bit state and maps its outputs to ranges using integer steps, so the order
 * and number of draws decide all later results.
 */
#include "MockSource/SeededRandom.h"

namespace vorbel {

namespace {

constexpr std::uint64_t twoTo53 = std::uint64_t{1} << 53;
constexpr double twoToMinus53 = 0x1p-53;

}  // namespace

std::uint64_t SeededRandom::next() {
  state += 0x9E3779B97F4A7C15u;
  std::uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

std::uint64_t SeededRandom::below(std::uint64_t n) {
  // (2^64 - n) mod n: the low words below it would make some results more likely.
  const std::uint64_t threshold = (0 - n) % n;
  // The high word is the result and the low word decides on a redraw. For n = 6 the threshold is
  // 4; a redraw uses up another output.
  unsigned __int128 product = static_cast<unsigned __int128>(next()) * n;
  while (static_cast<std::uint64_t>(product) < threshold) {
    product = static_cast<unsigned __int128>(next()) * n;
  }
  return static_cast<std::uint64_t>(product >> 64);
}

double SeededRandom::inClosedRange(double a, double b) {
  const double delta = b - a;
  const std::uint64_t k = below(twoTo53 + 1);
  // Returns the upper end itself, free of rounding.
  if (k == twoTo53) return b;
  return delta * (static_cast<double>(k) * twoToMinus53) + a;
}

double SeededRandom::unit() {
  // Keeps the low 53 bits, which a double holds exactly, so the result stays below 1.
  return static_cast<double>(next() % twoTo53) * twoToMinus53;
}

std::int64_t SeededRandom::inWholeRange(std::int64_t a, std::int64_t b) {
  // Unsigned arithmetic copes with negative bounds: -3 to 2 gives a span of 6.
  const auto span = static_cast<std::uint64_t>(b) - static_cast<std::uint64_t>(a) + 1;
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + below(span));
}

}  // namespace vorbel
