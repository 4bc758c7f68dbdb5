#pragma once
// The current user's processes as the sampler's readers share them: the process reader's kept
// files, and the pids listed from /proc. Within a sampling tick the first reader to ask lists
// them and every later one takes the same pids, so the runner scan and the process read of one
// tick walk /proc once. Used from the sampling task only.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "MachineSensors/Sampling/Linux/ProcessFiles.h"

namespace vorbel {

class ProcessListing {
 public:
  explicit ProcessListing(const std::filesystem::path& root = "/");
  ProcessListing(const ProcessListing&) = delete;
  ProcessListing& operator=(const ProcessListing&) = delete;

  // One sampling tick: while it lasts, every listing is the first one made in it.
  class Tick {
   public:
    explicit Tick(ProcessListing& listing) : listing_(listing) { listing_.inTick_ = true; }
    ~Tick() {
      listing_.inTick_ = false;
      listing_.listed_.reset();
    }
    Tick(const Tick&) = delete;
    Tick& operator=(const Tick&) = delete;

   private:
    ProcessListing& listing_;
  };

  // The current user's pids in the order /proc lists them: the tick's listing inside a tick,
  // a fresh one outside.
  std::vector<std::int32_t> pids();
  ProcessFiles& files() { return files_; }

 private:
  ProcessFiles files_;
  bool inTick_ = false;
  std::optional<std::vector<std::int32_t>> listed_;
};

}  // namespace vorbel
