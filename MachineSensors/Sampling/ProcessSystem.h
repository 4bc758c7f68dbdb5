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
  // The disk counters are read only when asked for (they stay 0 otherwise).
  std::function<std::optional<ProcessCounters>(std::int32_t, bool withDisk)> counters;
  std::function<std::optional<std::string>(std::int32_t)> path;
  std::function<std::optional<std::string>(std::int32_t)> name;
  // Argument 0 of the command line; may be absent (then never asked).
  std::function<std::optional<std::string>(std::int32_t)> firstArgument;
  std::function<std::optional<AppInfo>(const std::string&)> appInfo;  // by desktop entry id
  std::function<std::uint64_t()> now;  // nanoseconds, not advancing while the machine sleeps
  std::function<std::optional<std::string>(std::int32_t)> unit;  // the cgroup's systemd unit

  // The processes under `root`/proc; desktop entries from the usual folders under `root`.
  static ProcessSystem live(const std::filesystem::path& root = "/");
};

// The name of the process `pid` under `root`/proc, by the app's one naming rule
// (`programName`); none when it ended or nothing names it.
std::optional<std::string> liveProcessName(std::int32_t pid, const std::filesystem::path& root = "/");

// The counters from the texts of /proc/PID/stat, statm and io; none when stat or statm is
// malformed. The footprint is the resident memory that is not shared with others.
std::optional<ProcessCounters> parseProcessCounters(std::string_view stat, std::string_view statm,
                                                    std::string_view io);

}  // namespace vorbel
