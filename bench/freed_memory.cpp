// links: platform_base
// What letting go of the clean file pages costs the main thread at a window's close (and once
// after starting): the walk of the loaded libraries and of the font mappings, the unmapping, and
// reading in again the pages the benchmark's own loop runs. Counter "resident KiB let go": what
// each call took out of the process's resident set.
#include <benchmark/benchmark.h>

#include <fstream>

#include "Platform/Base/FreedMemory.h"

namespace {

long residentKiB() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * 4;
}

void BM_Release(benchmark::State& state) {
  long letGo = 0;
  for (auto _ : state) {
    const long before = residentKiB();
    vorbel::releaseCleanFilePages();
    letGo += before - residentKiB();
  }
  state.counters["resident KiB let go"] = benchmark::Counter(double(letGo), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Release)->Name("release clean file pages")->Unit(benchmark::kMicrosecond);

}  // namespace
