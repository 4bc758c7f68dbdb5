#pragma once
// The GPU clients of processes: the processes that hold a DRM device open and what their
// fdinfo says of each client. Finding the holders means walking descriptor tables, which costs
// far more than the clients found, so a process's table is walked when it is first asked for
// and again only at each rescan; in between only the DRM descriptors already found are read.
// A GPU opened later than that shows from the next rescan on.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "MachineSensors/Sampling/Linux/DRMFdinfo.h"
#include "Platform/Base/Clock.h"
#include "Platform/Base/FileDescriptor.h"

namespace vorbel {

class DRMHolders {
 public:
  static constexpr Duration rescanInterval = std::chrono::seconds(30);

  // `clock` times the rescans and must outlive this.
  DRMHolders(const std::filesystem::path& root, const Clock& clock);

  // The clients of those `pids` that hold some, each client once per process, by pid.
  std::vector<std::pair<std::int32_t, DRMClient>> clients(const std::set<std::int32_t>& pids);
  // The memory resident for the clients of every readable process, each client counted once;
  // only clients of the device `pdev` when it is not empty. None when no client was found.
  std::optional<std::uint64_t> residentBytes(const std::string& pdev);

  // Descriptor tables walked so far.
  std::size_t tablesWalked() const { return tablesWalked_; }

 private:
  std::vector<int> drmDescriptors(std::int32_t pid);
  std::optional<DRMClient> client(std::int32_t pid, int fd);

  FileDescriptor proc_;
  const Clock& clock_;
  std::optional<Instant> lastRescan_;
  std::unordered_set<std::int32_t> walked_;                    // since the last rescan
  std::unordered_map<std::int32_t, std::vector<int>> holders_;  // pid to its DRM descriptors
  std::size_t tablesWalked_ = 0;
  std::string buffer_;
};

}  // namespace vorbel
