#pragma once
// The platform operations of the process reader, each a replaceable function.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "MachineSensors/Sampling/AppInfo.h"
#include "MachineSensors/Sampling/ProcessCounters.h"
#include "MachineSensors/Sampling/ProcessFilter.h"

namespace vorbel {

struct ProcessSystem {
  std::function<std::vector<std::int32_t>()> listPIDs;
  std::function<std::optional<ProcessOwner>(std::int32_t)> owners;
  std::function<std::optional<ProcessCounters>(std::int32_t)> counters;
  std::function<std::optional<std::string>(std::int32_t)> path;
  std::function<std::optional<std::string>(std::int32_t)> name;
  std::function<std::optional<AppInfo>(const std::string&)> appInfo;  // by desktop entry id
  std::function<std::uint64_t()> now;  // nanoseconds, not advancing while the machine sleeps
  std::function<std::optional<std::string>(std::int32_t)> unit;  // the cgroup's systemd unit

  // The processes under `root`/proc; desktop entries from the usual folders under `root`.
  static ProcessSystem live(const std::filesystem::path& root = "/");
};

// /proc/PID/stat, statm and io of one process; none when it has ended or cannot be read.
// The footprint is the resident memory that is not shared with others.
std::optional<ProcessCounters> readProcessCounters(const std::filesystem::path& root,
                                                   std::int32_t pid);
// The same from the three files' texts; none when stat or statm is malformed.
std::optional<ProcessCounters> parseProcessCounters(std::string_view stat, std::string_view statm,
                                                    std::string_view io);

}  // namespace vorbel
