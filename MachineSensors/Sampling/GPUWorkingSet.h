#pragma once
// The GPU working-set limit: how much memory the GPU may hold. Costly to obtain and rarely
// changing, so one process-wide cell keeps it; the application refreshes it now and then and
// every tick only reads the cell.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>

namespace vorbel {

class GPUWorkingSet {
 public:
  struct Queries {
    // The GPU's recommended working set in bytes; 0 when there is none.
    std::function<std::uint64_t()> recommended;
    // The wired-memory limit setting in mebibytes; none when unreadable.
    std::function<std::optional<std::uint32_t>()> wiredLimitMB;
  };

  // The machine's queries: the VRAM size of an amdgpu card under `root`; Linux has no
  // wired-limit setting.
  static Queries live(const std::filesystem::path& root = "/");
  static GPUWorkingSet& shared();

  // The larger of the recommended size and the wired setting (either when alone); none when
  // neither is known.
  static std::optional<std::uint64_t> limit(std::uint64_t recommended,
                                            std::optional<std::uint32_t> wiredLimitMB);

  // Asks the queries (outside the lock) and stores a known limit; a failed refresh never
  // erases a known one.
  std::optional<std::uint64_t> refresh(const Queries& queries);
  std::optional<std::uint64_t> cached() const;

 private:
  mutable std::mutex mutex_;
  std::optional<std::uint64_t> limit_;
};

}  // namespace vorbel
