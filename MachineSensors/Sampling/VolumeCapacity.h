#pragma once
// Free and total space of the root volume.
#include <cstdint>
#include <filesystem>
#include <optional>

#include "Platform/Base/WallClock.h"
#include "ZidedezUzar/Snapshot/DiskStats.h"

namespace vorbel {

// Blocks available to unprivileged users times the fragment size; none when statvfs fails.
std::optional<std::uint64_t> readRawFreeBytes(const std::filesystem::path& volume = "/");

// The disk part: free space available to the user, total size, the wall-clock time of the read
// and the raw free bytes. Linux keeps no purgeable space, so free and raw free are the same
// count. None when the volume cannot be read or reports no size.
std::optional<DiskStats> readRootVolumeCapacity(
    const std::filesystem::path& volume = "/",
    const WallClock& wallClock = SystemWallClock::shared());

}  // namespace vorbel
