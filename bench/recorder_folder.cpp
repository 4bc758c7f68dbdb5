// links: zidedez_uzar
// Following a recorder folder: one refresh that reads a whole recorder file of 55,000 rows
// (about 2 MB) still being written; and a later pass over the folder unchanged, which must read
// no file contents (counter "bytes read/pass" from the process's read count, 0).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sstream>

#include "Platform/Base/Clock.h"
#include "ZidedezUzar/LocalAI/RecorderFolder.h"

namespace {

namespace fs = std::filesystem;

class RecorderFiles {
 public:
  explicit RecorderFiles(int rows) {
    std::string pattern = (fs::temp_directory_path() / "vorbel-bench-XXXXXX").string();
    folder_ = ::mkdtemp(pattern.data());
    std::ofstream file(folder_ / "run.jsonl");
    file << R"({"type":"start","formatVersion":2,"source":"real","startTime":"2024-05-01T10:00:00Z",)"
            R"("chip":"M3 Max","osVersion":"15.1","ramGiB":64,"benchmark":{"promptID":"p1",)"
            R"("modelDigest":"abc123","quantization":"Q4_K_M","ollamaVersion":"0.5.1",)"
            R"("residencyBefore":"warm","thinkingSetting":"off","requestedContext":8192,"contextBefore":8192}})"
         << "\n"
         << R"({"type":"request","elapsedMs":1000})" << "\n";
    for (int row = 2; row < rows; ++row) {
      file << R"({"type":"sample","elapsedMs":)" << 1000 + row << "}\n";
    }
  }
  ~RecorderFiles() {
    std::error_code error;
    fs::remove_all(folder_, error);
  }
  const fs::path& folder() const { return folder_; }

 private:
  fs::path folder_;
};

void BM_RecorderFolderFirstRefresh(benchmark::State& state) {
  static const RecorderFiles files(55'000);
  const auto now = vorbel::WallTime(std::chrono::seconds(1'714'557'700));
  for (auto _ : state) {
    auto follower = vorbel::RecorderFolder::open(files.folder(), vorbel::ContinuousClock::shared());
    auto update = (*follower)->refresh(now);
    if (!update) state.SkipWithError("the refresh failed");
    benchmark::DoNotOptimize(update);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(files.folder() / "run.jsonl")));
}
BENCHMARK(BM_RecorderFolderFirstRefresh)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);


// The bytes this process has read through read calls so far.
std::int64_t bytesRead() {
  std::ifstream io("/proc/self/io");
  std::string key;
  std::int64_t value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  return 0;
}

void BM_RecorderFolderUnchangedPass(benchmark::State& state) {
  static const RecorderFiles files(55'000);
  const auto now = vorbel::WallTime(std::chrono::seconds(1'714'557'700));
  auto follower = vorbel::RecorderFolder::open(files.folder(), vorbel::ContinuousClock::shared());
  if (!follower || !(*follower)->refresh(now)) state.SkipWithError("the first refresh failed");
  // Reading the count reads too: what one reading of it adds is taken off.
  const std::int64_t probe = bytesRead(), itself = bytesRead() - probe;
  std::int64_t read = 0;
  for (auto _ : state) {
    const std::int64_t before = bytesRead();
    auto update = (*follower)->refresh(now);
    read += bytesRead() - before - itself;
    if (!update) state.SkipWithError("the refresh failed");
    benchmark::DoNotOptimize(update);
  }
  state.counters["bytes read/pass"] = double(read) / double(state.iterations());
}
BENCHMARK(BM_RecorderFolderUnchangedPass)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
