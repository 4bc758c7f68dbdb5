// links: speed_test_engine
// The engine's own CPU while Ollama streams 2,000 tokens a second for 30 s: a quick test whose
// three measured generations stream 20,000 lines each (10 s apiece), with one machine sample a
// second, scored and summarised, then formatted and encoded. The counter core_percent is the
// engine's CPU time as a share of one core over those 30 s; it should stay under 2 %.
#include <benchmark/benchmark.h>
#include <time.h>

#include "SpeedTestEngine/SpeedTestFigures.h"
#include "SpeedTestEngine/SpeedTestFile.h"
#include "tests/SpeedTestEngine/SpeedTestFakes.h"

namespace {

using namespace vorbel;
using namespace vorbel::testing;

constexpr int kTokensPerSecond = 2000;
constexpr int kSecondsPerRun = 10;
constexpr int kMeasuredRuns = 3;

double threadCpuSeconds() {
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

std::vector<std::string> streamedTokens(int count) {
  const std::string token =
      R"({"model":"llama3.2:3b","created_at":"2026-12-13T21:40:00.123456789Z","response":" word","done":false})";
  std::vector<std::string> lines(static_cast<std::size_t>(count), token);
  lines.push_back(generation(count, static_cast<std::uint64_t>(kSecondsPerRun) * 1'000'000'000u).back());
  return lines;
}

void BM_SpeedTestEngineAt2000TokensPerSecond(benchmark::State& state) {
  const std::vector<FakeTransport::Stream> streams{{generation(32), {}, 1000},
                                                  {streamedTokens(kTokensPerSecond * kSecondsPerRun), {}, 0}};
  const SpeedTest::Request request = quickRequest();
  double cpu = 0;
  for (auto _ : state) {
    // A fresh peer for each test: its replies of loaded models are read in turn.
    ManualClock clock;
    FakeTransport transport(clock);
    FakeSampler sampler;
    transport.streams = streams;
    // One sample a second of streaming, delivered as the generation goes.
    transport.onStream = [&] {
      for (int second = 0; second < kSecondsPerRun; ++second) {
        clock.advanceMs(1000);
        sampler.deliver(snapshotWith(18.5, 160));
      }
    };
    const SpeedTest test(transport, sampler, clock.clock(), [](Duration, std::stop_token) { return true; },
                         [] { return WallTime(std::chrono::seconds(1'795'000'000)); });
    const double start = threadCpuSeconds();
    const auto result = test.run(request, {});
    if (!result) {
      state.SkipWithError("the test did not finish");
      break;
    }
    const SpeedTestFigures figures(*result, TemperatureUnit::celsius);
    const auto bytes = SpeedTestFile::encode(*result);
    cpu += threadCpuSeconds() - start;
    benchmark::DoNotOptimize(figures);
    benchmark::DoNotOptimize(bytes);
  }
  const double streamedSeconds = static_cast<double>(kSecondsPerRun * kMeasuredRuns);
  state.counters["core_percent"] = cpu / static_cast<double>(state.iterations()) / streamedSeconds * 100;
  state.counters["tokens"] = kTokensPerSecond * streamedSeconds;
}
BENCHMARK(BM_SpeedTestEngineAt2000TokensPerSecond)->Unit(benchmark::kMillisecond);

}  // namespace
