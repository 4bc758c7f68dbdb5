#pragma once
// The GPU time each process has used so far, from the GPU driver's clients of the processes.
// On Linux a client is a DRM file description; its time is the sum of its drm-engine-* lines.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "MachineSensors/Sampling/ProcessFilter.h"
#include "Platform/Base/Clock.h"

namespace vorbel {

// One GPU client, valid only during the walk that made it.
struct GPUClient {
  std::function<std::optional<std::string>()> creator;  // "pid 4321, name"
  std::function<std::optional<std::vector<std::map<std::string, std::uint64_t>>>()> usage;
};

class GPUTimeReader {
 public:
  using Visitor = std::function<void(const GPUClient&)>;
  // Visits the GPU clients (at least those of `pids`); false when they cannot be listed.
  using Walk = std::function<bool(const std::set<std::int32_t>& pids, const Visitor&)>;
  using Owners = std::function<std::optional<std::vector<std::uint32_t>>(std::int32_t)>;

  GPUTimeReader(ProcessFilter filter, Owners owners, Walk walk)
      : filter_(std::move(filter)), owners_(std::move(owners)), walk_(std::move(walk)) {}
  // The machine's clients under `root`/proc, each DRM client counted once; `clock` times the
  // rare walks through the processes' descriptors and must outlive the reader.
  static GPUTimeReader live(const std::filesystem::path& root = "/",
                            const Clock& clock = SuspendingClock::shared());

  // Accumulated GPU nanoseconds of those `pids` that have clients; none when they cannot be read.
  std::optional<std::map<std::int32_t, std::uint64_t>> read(const std::set<std::int32_t>& pids);

  // The pid of a creator text "pid <digits>..."; none otherwise.
  static std::optional<std::int32_t> creatorPID(std::string_view creator);

 private:
  ProcessFilter filter_;
  Owners owners_;
  Walk walk_;
};

}  // namespace vorbel
