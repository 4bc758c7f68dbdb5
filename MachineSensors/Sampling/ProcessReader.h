#pragma once
// The per-app part of a snapshot: the current user's processes measured, turned into rates
// against the previous read, grouped into apps, and listed by CPU, memory, disk and GPU, with
// the AI-tool processes left behind and, on request, every app.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include "MachineSensors/Sampling/AppInfo.h"
#include "MachineSensors/Sampling/CodingTools.h"
#include "MachineSensors/Sampling/GPUTimeReader.h"
#include "MachineSensors/Sampling/LeftoverTracker.h"
#include "MachineSensors/Sampling/ProcessFilter.h"
#include "MachineSensors/Sampling/ProcessIdentity.h"
#include "MachineSensors/Sampling/ProcessKey.h"
#include "MachineSensors/Sampling/ProcessSample.h"
#include "MachineSensors/Sampling/ProcessSystem.h"
#include "MachineSensors/Sampling/ProportionalFootprints.h"
#include "Platform/Base/WallClock.h"
#include "ZidedezUzar/Snapshot/AlertApp.h"
#include "ZidedezUzar/Snapshot/ProcessStats.h"

namespace vorbel {

class IOReportDemand;
class ProcessListing;
class TopListDemand;

class ProcessReader {
 public:
  struct Totals {
    std::uint64_t cpuNanoseconds = 0, diskReadBytes = 0, diskWriteBytes = 0;
    bool hasDisk = true;  // the disk counters were read
    bool operator==(const Totals&) const = default;
  };
  struct Reading {
    ProcessKey key;
    ProcessSample sample;
    Totals totals;
  };
  // The key of an app group: a desktop entry id, an executable path, or a lone pid.
  struct GroupKey {
    std::variant<std::string, std::string, std::int32_t> value;  // app, executable, process
    bool operator==(const GroupKey&) const = default;
  };

  using GPUTimes =
      std::function<std::optional<std::map<std::int32_t, std::uint64_t>>(const std::set<std::int32_t>&)>;

  // `readsDisk` (always when empty) says whether the disk counters are read now, `listsShown`
  // (always when empty) whether a top list or the app picker is on screen.
  ProcessReader(ProcessFilter filter, ProcessSystem system, GPUTimes gpuTimes,
                std::function<bool()> readsGPU, std::function<bool()> keepsAllApps,
                const WallClock& wallClock = SystemWallClock::shared(),
                std::function<bool()> readsDisk = {}, std::function<bool()> listsShown = {});
  // The machine's reader; `topLists` (may be null) decides whether GPU times are read and the
  // all-apps list is built, and with `viewers` whether disk counters are read. `processes`
  // (may be null) is the listing the reader shares with the tick's other readers.
  static std::unique_ptr<ProcessReader> make(std::shared_ptr<TopListDemand> topLists,
                                             const std::filesystem::path& root = "/",
                                             std::shared_ptr<IOReportDemand> viewers = nullptr,
                                             std::shared_ptr<ProcessListing> processes = nullptr);
  // Whether a view that shows the apps' disk rates is on screen; true without a demand box.
  static bool readsDiskBytes(const TopListDemand* topLists, const IOReportDemand* viewers);
  // Whether a view that ranks apps by their figures is on screen: the top lists, or the app
  // picker, whose first choices are the busiest apps. True without a demand box.
  static bool showsAppRanks(const TopListDemand* topLists);

  std::optional<ProcessStats> read();

  // Grouping and lists, without state.
  static std::vector<ProcessSample> apps(const std::vector<ProcessSample>& samples);
  static std::vector<ProcessSample> apps(const std::vector<ProcessSample>& samples,
                                         const ProcessRoots& roots);
  static std::optional<ProcessStats> makeStats(const std::vector<ProcessSample>& apps,
                                               std::size_t limit, bool hasRates, bool hasGPU,
                                               std::vector<LeftoverFamily> leftovers,
                                               std::optional<WallTime> readAt, bool keepsAllApps);
  static std::vector<AlertApp> alertApps(const std::vector<ProcessUsage>& rows);
  static GroupKey groupKey(const ProcessSample& sample);
  // Whether a process name belongs to the desktop session itself.
  static bool isSessionProcess(const std::string& name);

  std::size_t cachedIdentities() const { return known_.size(); }
  std::size_t cachedApps() const { return apps_.size(); }
  std::size_t cachedSharedPages() const { return proportional_.known(); }

 private:
  // A process as first seen: its owner and name do not change while its pid and start time stay.
  struct Known {
    std::uint64_t startTime = 0;
    std::uint32_t uid = 0;  // the effective uid
    ProcessIdentity identity;
  };

  std::optional<ProcessIdentity> identity(std::int32_t pid);
  // The effective uid of a new process when its owner may be read; none otherwise.
  std::optional<std::uint32_t> allowedUID(std::int32_t pid);
  // The name of a process that belongs to no app; none when nothing names it.
  std::optional<std::string> processName(std::int32_t pid, const std::optional<std::string>& path);
  // The known process of `pid`, learnt now when new; its counters land in `counters`.
  const Known* known(std::int32_t pid, std::optional<ProcessCounters>& counters, bool withDisk);
  std::vector<Reading> readings(const std::vector<std::int32_t>& pids, bool withDisk);
  std::optional<std::unordered_map<ProcessKey, double>> gpuShares(const std::vector<Reading>& readings,
                                                                  std::uint64_t now);
  void pruneCaches(const std::vector<Reading>& readings);
  // The apps, with what forked processes count again of the pages they share taken off their
  // footprints (the samples' too). Only the processes whose figure can change what is shown
  // are read for it.
  std::vector<ProcessSample> appsSharingPagesOnce(std::vector<ProcessSample>& samples, const ProcessRoots& roots,
                                                  bool hasRates, bool hasGPU, std::uint64_t now);
  // One read's processes and apps, with each process's figure before any shared pages are
  // taken off (`cheap`, in the order of `samples`).
  struct Listed {
    const std::vector<ProcessSample>& samples;
    const ProcessRoots& roots;
    const std::vector<ProcessSample>& apps;
    const std::vector<std::uint64_t>& cheap;
  };
  // Root processes whose apps' figures are worth a read; with the AI tools' processes or not.
  struct RootSet {
    std::unordered_set<std::int32_t> roots;
    bool withTools = false;
  };
  // Marks the processes whose figure can change what is shown or watched.
  void markWhatMayShow(std::vector<ProportionalFootprints::Process>& processes, const ProcessRoots& roots,
                       const RootSet& worthReading) const;
  // While lists are on screen: the roots of the apps the top lists show, and the AI tools'
  // processes (their leftovers' memory is shown).
  static RootSet shownRoots(const Listed& listed, bool hasRates, bool hasGPU);
  // While none is: the roots of the apps whose figure the memory watch can act on.
  static RootSet watchedRoots(const Listed& listed);
  // Each of the root processes `roots` with the figure of its whole app before any shared pages
  // are taken off.
  static std::unordered_map<std::int32_t, std::uint64_t> cheapAppOfRoots(const Listed& listed,
                                                                         const std::unordered_set<std::int32_t>& roots);
  // The root processes of the apps whose rows have the pids `appPIDs`.
  static std::unordered_set<std::int32_t> rootsOf(const Listed& listed, const std::unordered_set<std::int32_t>& appPIDs);
  // However its processes' figures add up, an app never holds more than the memory in use.
  void capAtMemoryInUse(std::vector<ProcessSample>& apps) const;

  ProcessFilter filter_;
  ProcessSystem system_;
  std::unordered_map<std::int32_t, Known> known_;
  std::unordered_map<std::string, std::optional<AppInfo>> apps_;
  struct Previous {
    std::uint64_t time = 0;
    std::unordered_map<ProcessKey, Totals> totals;
  };
  std::optional<Previous> previous_;
  ProportionalFootprints proportional_;
  LeftoverTracker leftoverTracker_;
  struct GPUPrevious {
    std::uint64_t time = 0;
    std::unordered_map<ProcessKey, std::uint64_t> times;
  };
  std::optional<GPUPrevious> gpuPrevious_;
  GPUTimes gpuTimes_;
  std::function<bool()> readsGPU_;
  std::function<bool()> keepsAllApps_;
  std::function<bool()> readsDisk_;
  std::function<bool()> listsShown_;
  const WallClock& wallClock_;
};

}  // namespace vorbel
