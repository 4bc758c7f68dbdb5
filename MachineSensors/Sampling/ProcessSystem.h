#pragma once
// The platform operations of the process reader, each a replaceable function.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "MachineSensors/Sampling/AppInfo.h"
#include "MachineSensors/Sampling/ProcessCounters.h"
#include "MachineSensors/Sampling/ProcessFilter.h"
#include "MachineSensors/Sampling/ProcessKey.h"

namespace vorbel {

class ProcessListing;

struct ProcessSystem {
  std::function<std::vector<std::int32_t>()> listPIDs;
  std::function<std::optional<ProcessOwner>(std::int32_t)> owners;
  // The effective uid of a listed process, as the listing found it; may be absent. Where no
  // account is excluded it is all a new process's owner is read for.
  std::function<std::optional<std::uint32_t>(std::int32_t)> listedUID;
  // The disk counters are read only when asked for (they stay 0 otherwise).
  std::function<std::optional<ProcessCounters>(std::int32_t, bool withDisk)> counters;
  std::function<std::optional<std::string>(std::int32_t)> path;
  std::function<std::optional<std::string>(std::int32_t)> name;
  // Argument 0 of the command line; may be absent (then never asked).
  std::function<std::optional<std::string>(std::int32_t)> firstArgument;
  std::function<std::optional<AppInfo>(const std::string&)> appInfo;  // by desktop entry id
  std::function<std::uint64_t()> now;  // nanoseconds, not advancing while the machine sleeps
  std::function<std::optional<std::string>(std::int32_t)> unit;  // the cgroup's systemd unit
  // The footprint with the pages a process shares counted in proportion to the processes that
  // map them; dear to read. May be absent (then the footprints stay as the counters give them).
  std::function<std::optional<std::uint64_t>(ProcessKey)> proportionalFootprint;
  // The machine's memory in use, as its memory part counts it. May be absent.
  std::function<std::optional<std::uint64_t>()> memoryInUse;

  // The processes under `root`/proc; desktop entries from the usual folders under `root`.
  // With `processes`, its files and its listing, which other readers of a tick share.
  static ProcessSystem live(const std::filesystem::path& root = "/",
                            std::shared_ptr<ProcessListing> processes = nullptr);
};

// The name of the process `pid` under `root`/proc, by the app's one naming rule
// (`programName`); none when it ended or nothing names it.
std::optional<std::string> liveProcessName(std::int32_t pid, const std::filesystem::path& root = "/");

// What the statm text of a process follows, from its stat text: its CPU ticks and resident
// pages. A process's resident memory changes by its own faults and unmaps, which take it CPU
// time, or by reclaim, which moves the resident count: while both stay, so does its statm
// (all but pages a process turns from file to anonymous within one tick).
struct ResidentMarks {
  std::uint64_t cpuTicks = 0, residentPages = 0;
  bool operator==(const ResidentMarks&) const = default;
};

// The fields of a /proc/PID/stat text that a process read uses, parsed once per read.
struct ProcessStat {
  std::int32_t parent = 0;
  std::uint64_t cpuTicks = 0, startTime = 0, flags = 0;
  std::optional<std::uint64_t> residentPages;

  // Whether it is a kernel thread's (the kernel's own work, no program).
  bool kernelThread() const;
  // None when the text had no resident count.
  std::optional<ResidentMarks> residentMarks() const;
};
// None when the text is malformed.
std::optional<ProcessStat> parseProcessStat(std::string_view stat);
// The short name in a stat text, between the first parenthesis and the last: the comm file's
// text without its newline. Empty when the text has none.
std::string_view processStatName(std::string_view stat);

// The counters from a parsed stat and the texts of /proc/PID/statm and io; none when statm is
// malformed. The footprint is the resident anonymous memory: neither files nor shared memory
// (it still counts in full the pages a forked process shares with its parent).
std::optional<ProcessCounters> processCounters(const ProcessStat& stat, std::string_view statm,
                                               std::string_view io);
// The same from the stat text; none when stat or statm is malformed.
std::optional<ProcessCounters> parseProcessCounters(std::string_view stat, std::string_view statm,
                                                    std::string_view io);
// The start time (clock ticks after boot) from the text of /proc/PID/stat; none when malformed.
std::optional<std::uint64_t> parseStartTime(std::string_view stat);
// The footprint from the text of /proc/PID/smaps_rollup: the resident anonymous memory with
// each page counted in proportion to the processes that map it (Pss_Anon); none when the
// kernel does not give it.
std::optional<std::uint64_t> parseProportionalFootprint(std::string_view smapsRollup);

}  // namespace vorbel
