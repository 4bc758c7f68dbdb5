/*
 * Asks statvfs for a volume's block counts and turns them into byte counts, either the free bytes
 * alone or a whole `DiskStats` stamped with the time of the read.
 */
#include "MachineSensors/Sampling/VolumeCapacity.h"

#include <sys/statvfs.h>

namespace vorbel {
namespace {

std::optional<struct statvfs> volumeStats(const std::filesystem::path& volume) {
  struct statvfs stats {};
  if (::statvfs(volume.c_str(), &stats) != 0) return std::nullopt;
  return stats;
}

std::uint64_t product(std::uint64_t blocks, std::uint64_t blockSize) {
  std::uint64_t bytes = 0;
  // Saturates rather than wraps, so a huge volume cannot appear nearly empty.
  if (__builtin_mul_overflow(blocks, blockSize, &bytes)) return UINT64_MAX;
  return bytes;
}

}  // namespace

std::optional<std::uint64_t> readRawFreeBytes(const std::filesystem::path& volume) {
  const auto stats = volumeStats(volume);
  if (!stats) return std::nullopt;
  // The block counts are in units of `f_frsize`, not `f_bsize`, which may be larger.
  return product(stats->f_bavail, stats->f_frsize);
}

std::optional<DiskStats> readRootVolumeCapacity(const std::filesystem::path& volume,
                                                const WallClock& wallClock) {
  const auto stats = volumeStats(volume);
  if (!stats) return std::nullopt;
  const std::uint64_t total = product(stats->f_blocks, stats->f_frsize);
  // Pseudo file systems report zero blocks; stopping here spares callers a zero total.
  if (total == 0) return std::nullopt;
  const std::uint64_t free = product(stats->f_bavail, stats->f_frsize);
  return DiskStats{.freeBytes = free, .totalBytes = total, .readAt = wallClock.now(),
                   .rawFreeBytes = free};
}

}  // namespace vorbel
