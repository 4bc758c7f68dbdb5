/*
 * Measures the processes on the machine and turns them into ranked app lists. A read takes each
 * process's identity and running totals, subtracts the totals of the previous read to get rates,
 * groups processes by app through their root processes, corrects memory for shared pages and
 * builds the lists. Identities, app lookups, CPU and disk totals and GPU times are carried from
 * one read to the next, so the first read yields memory figures but no rates. Within a read the
 * order matters: rates need the old totals before they are replaced, and the leftover tracker
 * needs the corrected memory.
 */
#include "MachineSensors/Sampling/ProcessReader.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_set>
#include <utility>

#include "MachineSensors/Sampling/CodingTools.h"
#include "MachineSensors/Sampling/IOReportDemand.h"
#include "MachineSensors/Sampling/NaturalOrder.h"
#include "MachineSensors/Sampling/ProcessName.h"
#include "MachineSensors/Sampling/SleepAssertionReader.h"
#include "MachineSensors/Sampling/TopListDemand.h"
#include "ZidedezUzar/Board/MemoryGrowthTracker.h"

namespace vorbel {
namespace {

// Also bounds the shared-page work: shownRoots and watchedRoots build their trial lists with the
// same limit, so the apps they pick match the rows that read() goes on to show.
constexpr std::size_t topListSize = 5;

std::string fileName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The values are matched to the fields of ProcessUsage by position, so a change in the order of
// those fields must be made here too.
ProcessUsage usage(const ProcessSample& app) {
  return {app.pid, app.name, app.bundleID, app.cpuPercent, app.memoryBytes,
          app.diskReadBytesPerSecond, app.diskWriteBytesPerSecond, app.gpuShare, app.processCount};
}

// Adds the figures alone. Pid, name and the other identity fields of the group stay as they are;
// apps() decides separately which process lends them.
void addUsage(ProcessSample& group, const ProcessSample& sample) {
  group.cpuPercent += sample.cpuPercent;
  group.diskReadBytesPerSecond += sample.diskReadBytesPerSecond;
  group.diskWriteBytesPerSecond += sample.diskWriteBytesPerSecond;
  group.gpuShare += sample.gpuShare;
  group.memoryBytes += sample.memoryBytes;
  group.processCount += sample.processCount;
}

// The first `limit` rows that pass, ordered by `key` descending, ties by the lower pid.
template <class Key, class Pass>
std::vector<ProcessUsage> top(const std::vector<ProcessUsage>& rows, std::size_t limit, Key key,
                              Pass pass) {
  // Rows that fail `pass` are dropped before the cut, so they never take a place in the list. The
  // pid decides ties because std::sort keeps no order among equals, and rows with the same figure
  // could otherwise swap places between reads.
  std::vector<ProcessUsage> list;
  for (const ProcessUsage& row : rows) {
    if (pass(row)) list.push_back(row);
  }
  std::sort(list.begin(), list.end(), [&](const ProcessUsage& a, const ProcessUsage& b) {
    const auto x = key(a), y = key(b);
    return x != y ? x > y : a.pid < b.pid;
  });
  if (list.size() > limit) list.resize(limit);
  return list;
}

}  // namespace

// `proportional_` is built from the member `system_`, not from the moved-from parameter, which
// works because the class declares `system_` ahead of it. The wall clock is kept as a reference
// and must outlive the reader.
ProcessReader::ProcessReader(ProcessFilter filter, ProcessSystem system, GPUTimes gpuTimes,
                             std::function<bool()> readsGPU, std::function<bool()> keepsAllApps,
                             const WallClock& wallClock, std::function<bool()> readsDisk,
                             std::function<bool()> listsShown)
    : filter_(std::move(filter)),
      system_(std::move(system)),
      proportional_(system_.proportionalFootprint),
      gpuTimes_(std::move(gpuTimes)),
      readsGPU_(std::move(readsGPU)),
      keepsAllApps_(std::move(keepsAllApps)),
      readsDisk_(std::move(readsDisk)),
      listsShown_(std::move(listsShown)),
      wallClock_(wallClock) {}

// The GPU reader sits in a shared_ptr so that copies of the callback go on using one reader.
// Without `topLists`, GPU times and disk counters are read and the lists count as shown, but the
// all-apps list is not built.
std::unique_ptr<ProcessReader> ProcessReader::make(std::shared_ptr<TopListDemand> topLists,
                                                   const std::filesystem::path& root,
                                                   std::shared_ptr<IOReportDemand> viewers,
                                                   std::shared_ptr<ProcessListing> processes) {
  auto gpu = std::make_shared<GPUTimeReader>(GPUTimeReader::live(root));
  return std::make_unique<ProcessReader>(
      ProcessFilter::standard(), ProcessSystem::live(root, std::move(processes)),
      [gpu](const std::set<std::int32_t>& pids) { return gpu->read(pids); },
      [topLists] { return !topLists || topLists->shown(); },
      [topLists] { return topLists && topLists->allApps(); }, SystemWallClock::shared(),
      [topLists, viewers] { return readsDiskBytes(topLists.get(), viewers.get()); },
      [topLists] { return showsAppRanks(topLists.get()); });
}

bool ProcessReader::readsDiskBytes(const TopListDemand* topLists, const IOReportDemand* viewers) {
  // The apps' disk rates are shown in the dropdown's top lists and the detail window's disk
  // apps tile; the detail window is on screen exactly while it asks for IOReport parts.
  if (!topLists) return true;
  return topLists->shown() || (viewers && viewers->shows(IOReportDemand::Viewer::detailWindow));
}

bool ProcessReader::showsAppRanks(const TopListDemand* topLists) {
  return !topLists || topLists->shown() || topLists->allApps();
}

bool ProcessReader::isSessionProcess(const std::string& name) {
  // Session managers, the user's service manager and desktop shells; the kernel cuts names to
  // 15 characters.
  static const std::set<std::string, std::less<>> names{
      "systemd", "gnome-session-binary", "gnome-session", "gnome-shell", "ksmserver",
      "plasmashell", "plasma_session", "startplasma-wayland", "startplasma-x11", "kwin_wayland",
      "kwin_x11", "xfce4-session", "cinnamon-session", "cinnamon", "mate-session", "lxsession",
      "lxqt-session", "budgie-wm", "sway", "Hyprland", "labwc", "wayfire"};
  if (names.contains(name)) return true;
  // Only a name of exactly 15 characters may match by its beginning: "gnome-session-b" is taken
  // for "gnome-session-binary", while the shorter "gnome-ses" matches nothing.
  return name.size() == 15 && std::any_of(names.begin(), names.end(), [&](const std::string& full) {
           return full.starts_with(name);
         });
}

// Tries the app ids derived from the process's unit in order, and the first one with app
// information gives the identity. When none has any, the process stands for itself under its own
// name, and without a name there is no identity, which makes known() leave the process out of the
// read.
std::optional<ProcessIdentity> ProcessReader::identity(std::int32_t pid) {
  const std::optional<std::string> path = system_.path(pid);
  const std::optional<std::string> unit = system_.unit ? system_.unit(pid) : std::nullopt;
  for (const std::string& appID : unit ? appIDCandidates(*unit) : std::vector<std::string>()) {
    auto cached = apps_.find(appID);
    // A failed lookup is stored as well, so other new processes of the same read don't repeat it.
    // It lasts no longer than that read: pruneCaches keeps just the ids that an identity carries
    // as its `appPath`, and a failed id never gets there.
    if (cached == apps_.end()) cached = apps_.emplace(appID, system_.appInfo(appID)).first;
    if (!cached->second) continue;
    const AppInfo& info = *cached->second;
    ProcessIdentity identity;
    identity.name = info.name;
    identity.bundleID = info.bundleID;
    // Marks the process whose executable has the file name the app's information gives as its
    // program. apps() prefers such a process when it chooses the pid that an app's row carries.
    identity.isAppMain = path && info.program && fileName(*path) == *info.program;
    identity.appPath = appID;
    identity.executablePath = path;
    identity.isTerminal = terminalBundleIDs().contains(info.bundleID);
    identity.scope = unit;
    return identity;
  }
  ProcessIdentity identity;
  auto name = processName(pid, path);
  if (!name) return std::nullopt;
  identity.name = std::move(*name);
  identity.executablePath = path;
  identity.isToolRoot = codingTool(identity.name, path).has_value();
  identity.scope = unit;
  identity.isSessionRoot = isSessionProcess(identity.name);
  return identity;
}

std::optional<std::string> ProcessReader::processName(std::int32_t pid, const std::optional<std::string>& path) {
  std::function<std::optional<std::string>()> firstArgument;
  // The callback stays empty when the system offers no first argument, which programName checks
  // for. It captures `pid` by reference, so it must not be kept beyond this call.
  if (system_.firstArgument) firstArgument = [&] { return system_.firstArgument(pid); };
  return programName(system_.name(pid), path, firstArgument);
}

const ProcessReader::Known* ProcessReader::known(std::int32_t pid,
                                               std::optional<ProcessCounters>& counters,
                                               bool withDisk) {
  // A process seen before: its counters alone, as long as its start time shows it is the same.
  auto found = known_.find(pid);
  // The cheap path: owner, name and app are not looked up again while the start time matches. If
  // the counters can't be read, the old entry stays for now and pruneCaches drops it at the end of
  // the read, since the process yields no reading.
  if (found != known_.end()) {
    counters = system_.counters(pid, withDisk);
    if (!counters) return nullptr;
    if (counters->startTime == found->second.startTime) return &found->second;
    // Erased before the new owner is checked, so a refused process leaves no entry of its
    // predecessor behind. The counters just read already belong to the new process and are used
    // below without a second read.
    known_.erase(found);  // another process took the pid
  }
  // A new process: its owner first, so that an excluded account's process is read no further.
  const auto uid = allowedUID(pid);
  if (!uid) return nullptr;
  if (!counters) counters = system_.counters(pid, withDisk);
  if (!counters) return nullptr;
  auto resolved = identity(pid);
  if (!resolved) return nullptr;
  // The returned pointer leads into `known_`. Adding further processes does not move the entry,
  // but erasing it or pruning the cache ends the pointer's life, so readings() copies what it
  // needs before going on.
  return &known_.insert_or_assign(pid, Known{counters->startTime, *uid, std::move(*resolved)}).first->second;
}

std::optional<std::uint32_t> ProcessReader::allowedUID(std::int32_t pid) {
  // The real uid, which only the status file tells, matters only when an account is excluded.
  if (system_.listedUID && filter_.excludedUIDs && filter_.excludedUIDs->empty()) return system_.listedUID(pid);
  // Reached when accounts are excluded or the system has no `listedUID`. A process whose owner
  // can't be read is refused just like one the filter turns down.
  const auto owner = system_.owners(pid);
  if (!owner || !filter_.allowsOwner(*owner)) return std::nullopt;
  return owner->uids.front();
}

std::vector<ProcessReader::Reading> ProcessReader::readings(const std::vector<std::int32_t>& pids,
                                                             bool withDisk) {
  std::vector<Reading> result;
  result.reserve(pids.size());
  for (std::int32_t pid : pids) {
    // A process that ends while it is read is simply left out.
    std::optional<ProcessCounters> counters;
    const Known* process = known(pid, counters, withDisk);
    if (!process) continue;
    const ProcessIdentity& id = process->identity;
    ProcessSample sample;
    sample.pid = pid;
    sample.uid = process->uid;
    sample.name = id.name;
    sample.bundleID = id.bundleID;
    sample.memoryBytes = counters->physFootprint;
    sample.isAppMain = id.isAppMain;
    sample.executablePath = id.executablePath;
    sample.isToolRoot = id.isToolRoot;
    sample.isTerminal = id.isTerminal;
    sample.parent = counters->parent;
    sample.startTime = counters->startTime;
    sample.scope = id.scope;
    sample.isSessionRoot = id.isSessionRoot;
    // The start time goes into the key, so totals of a process that has ended are never subtracted
    // from those of a later one with the same pid. `withDisk` is stored with the totals to tell
    // the next read whether the disk counters can be compared.
    result.push_back({{pid, counters->startTime},
                      std::move(sample),
                      {counters->cpuNanoseconds, counters->diskReadBytes, counters->diskWriteBytes,
                       withDisk}});
  }
  return result;
}

// Gives each process's GPU time since the previous read as a fraction of the time passed:
// 500,000,000 ns more over 2 s is 0.25. No map at all means nothing could be compared, as on the
// first reading; an empty map means a comparison was made but no process qualified.
std::optional<std::unordered_map<ProcessKey, double>> ProcessReader::gpuShares(
    const std::vector<Reading>& readings, std::uint64_t now) {
  if (!gpuTimes_ || !readsGPU_()) {
    // Forgetting the old times makes the next reading a fresh start. Otherwise the first share
    // after a pause would be an average over the whole pause.
    gpuPrevious_.reset();
    return std::nullopt;
  }
  std::set<std::int32_t> pids;
  for (const Reading& reading : readings) pids.insert(reading.key.pid);
  const auto times = gpuTimes_(pids);
  if (!times) {
    gpuPrevious_.reset();
    return std::nullopt;
  }
  std::unordered_map<ProcessKey, std::uint64_t> current;
  for (const Reading& reading : readings) {
    if (const auto time = times->find(reading.key.pid); time != times->end()) {
      current[reading.key] = time->second;
    }
  }
  std::optional<std::unordered_map<ProcessKey, double>> shares;
  if (gpuPrevious_ && now > gpuPrevious_->time) {
    shares.emplace();
    const double interval = static_cast<double>(now - gpuPrevious_->time) / 1e9;
    for (const auto& [key, time] : current) {
      const auto before = gpuPrevious_->times.find(key);
      // A process new since the last reading, or one whose time went backwards, gets no entry. The
      // second check also keeps the unsigned subtraction below from wrapping round to a huge
      // value.
      if (before == gpuPrevious_->times.end() || time < before->second) continue;
      (*shares)[key] = (static_cast<double>(time - before->second) / 1e9) / interval;
    }
  }
  gpuPrevious_ = GPUPrevious{now, std::move(current)};
  return shares;
}

// Keeps the identities of the processes just read, then the app lookups those identities use.
// Entries are moved over as map nodes, so their strings are not copied.
void ProcessReader::pruneCaches(const std::vector<Reading>& readings) {
  std::unordered_map<std::int32_t, Known> kept;
  kept.reserve(readings.size());
  for (const Reading& reading : readings) {
    if (auto found = known_.extract(reading.key.pid)) kept.insert(std::move(found));
  }
  known_ = std::move(kept);
  // These views point into the identities held by `known_`, so the set is filled after the map has
  // been replaced, and the map must not change while the set is in use.
  std::unordered_set<std::string_view> appPaths;
  for (const auto& [pid, process] : known_) {
    if (process.identity.appPath) appPaths.insert(*process.identity.appPath);
  }
  std::erase_if(apps_, [&](const auto& entry) { return !appPaths.contains(entry.first); });
}

std::optional<ProcessStats> ProcessReader::read() {
  filter_.resolveExcludedUIDs();
  // Without the excluded accounts resolved, nothing is read, and the previous totals stay in
  // place. The next successful read then computes its rates over the longer span.
  if (!filter_.excludedUIDs) return std::nullopt;
  const std::uint64_t now = system_.now();
  std::vector<Reading> all = readings(system_.listPIDs(), !readsDisk_ || readsDisk_());

  const auto shares = gpuShares(all, now);
  // Zero stands both for no previous read and for a clock that has not advanced. The loop below
  // skips the rates in either case, which also guards its use of `previous_` and its divisions.
  const std::uint64_t elapsed = previous_ && now > previous_->time ? now - previous_->time : 0;
  const double seconds = static_cast<double>(elapsed) / 1e9;
  for (Reading& reading : all) {
    ProcessSample& sample = reading.sample;
    if (shares) {
      if (const auto share = shares->find(reading.key); share != shares->end()) {
        sample.gpuShare = share->second;
      }
    }
    if (elapsed == 0) continue;
    const auto before = previous_->totals.find(reading.key);
    if (before == previous_->totals.end()) continue;
    const Totals& was = before->second;
    const Totals& is = reading.totals;
    // The percentage is of one core: 1,500,000,000 ns of CPU time within 3,000,000,000 ns is 50,
    // and two cores kept busy give 200. A total that has gone down leaves the sample's value alone
    // instead of wrapping the unsigned difference.
    if (is.cpuNanoseconds >= was.cpuNanoseconds) {
      sample.cpuPercent =
          static_cast<double>(is.cpuNanoseconds - was.cpuNanoseconds) * 100 / static_cast<double>(elapsed);
    }
    // Disk rates need the disk counters of both reads.
    if (!is.hasDisk || !was.hasDisk) continue;
    if (is.diskReadBytes >= was.diskReadBytes) {
      sample.diskReadBytesPerSecond = static_cast<double>(is.diskReadBytes - was.diskReadBytes) / seconds;
    }
    if (is.diskWriteBytes >= was.diskWriteBytes) {
      sample.diskWriteBytesPerSecond =
          static_cast<double>(is.diskWriteBytes - was.diskWriteBytes) / seconds;
    }
  }

  // Must be taken before `previous_` is replaced below, or the first read would claim to have
  // rates.
  const bool hasRates = previous_.has_value();
  Previous next{now, {}};
  next.totals.reserve(all.size());
  for (const Reading& reading : all) next.totals[reading.key] = reading.totals;
  // Replaced as a whole, so the totals of ended processes go with it and the map does not grow
  // over time.
  previous_ = std::move(next);

  pruneCaches(all);
  std::vector<ProcessSample> samples;
  samples.reserve(all.size());
  for (Reading& reading : all) samples.push_back(std::move(reading.sample));
  const auto roots = processRoots(samples);
  // Also corrects the memory figures inside `samples`, which is why the leftover tracker is
  // updated after it and sees the corrected ones.
  const std::vector<ProcessSample> grouped = appsSharingPagesOnce(samples, roots, hasRates, shares.has_value(), now);
  std::vector<LeftoverFamily> leftovers = leftoverTracker_.update(samples, roots);
  return makeStats(grouped, topListSize, hasRates, shares.has_value(), std::move(leftovers), wallClock_.now(),
                   keepsAllApps_ && keepsAllApps_());
}

// Works in two rounds. Shared-page figures from earlier reads are applied first, to find the apps
// likely to be shown or watched; then a limited number of processes are read anew. If that changes
// a figure, the apps are grouped again, otherwise the first grouping is returned.
std::vector<ProcessSample> ProcessReader::appsSharingPagesOnce(std::vector<ProcessSample>& samples,
                                                               const ProcessRoots& roots, bool hasRates, bool hasGPU,
                                                               std::uint64_t now) {
  std::vector<std::uint64_t> cheap;
  cheap.reserve(samples.size());
  std::vector<ProportionalFootprints::Process> processes;
  processes.reserve(samples.size());
  for (ProcessSample& sample : samples) {
    cheap.push_back(sample.memoryBytes);
    if (sample.executablePath) {
      // Holds a pointer to the sample's own memory figure, so corrections land directly in
      // `samples`. The vector must not grow or be reordered until this method is done.
      processes.push_back({{sample.pid, sample.startTime}, *sample.executablePath, &sample.memoryBytes, true, sample.parent});
    }
  }
  const auto appsNow = [&] {
    // The cap follows each grouping because it applies to an app's sum; the samples keep their own
    // figures.
    std::vector<ProcessSample> grouped = apps(samples, roots);
    capAtMemoryInUse(grouped);
    return grouped;
  };
  const std::vector<const ProportionalFootprints::Process*> sharing = ProportionalFootprints::sharing(processes);
  // The apps with what is known of their shared pages decide which processes are worth a read.
  proportional_.apply(sharing);
  std::vector<ProcessSample> grouped = appsNow();
  const bool shown = !listsShown_ || listsShown_();
  const Listed listed{samples, roots, grouped, cheap};
  markWhatMayShow(processes, roots,
                  shown ? shownRoots(listed, hasRates, hasGPU) : watchedRoots(listed));
  std::vector<std::uint64_t> known;
  known.reserve(samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // Saves the corrected figure and puts the raw one back, so that the second round does not
    // correct a figure already corrected. A process measured at 300 MB and corrected to 220 MB
    // leaves 220 in `known` and has 300 again in its sample.
    known.push_back(std::exchange(samples[i].memoryBytes, cheap[i]));
  }
  const std::size_t reads = shown ? ProportionalFootprints::readsPerCall : ProportionalFootprints::readsPerCallUnseen;
  if (!proportional_.refresh(sharing, now, reads)) {
    // With no refresh, the corrected figures return to the samples, which again agree with
    // `grouped`, made from those same figures.
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i].memoryBytes = known[i];
    return grouped;
  }
  proportional_.apply(sharing);
  const bool changed = !std::equal(samples.begin(), samples.end(), known.begin(),
                                   [](const ProcessSample& sample, std::uint64_t was) { return sample.memoryBytes == was; });
  return changed ? appsNow() : grouped;
}

void ProcessReader::markWhatMayShow(std::vector<ProportionalFootprints::Process>& processes, const ProcessRoots& roots,
                                    const RootSet& worthReading) const {
  for (ProportionalFootprints::Process& process : processes) {
    const auto root = roots.find(process.key.pid);
    // A process counts through its root, so the children of a listed app are marked along with it.
    // One without a known root is not marked here.
    process.mayShow = root != roots.end() && worthReading.roots.contains(root->second);
    // The tracker is updated at the end of read(), so these are the tool processes as of the
    // previous read. The flag is only ever added, never taken from a process its root has marked.
    process.mayShow |= worthReading.withTools && leftoverTracker_.toolByProcess().contains(process.key);
  }
}

// Builds the lists from the provisional figures to learn which apps would have a row, then turns
// the pids of those rows into root processes. An app in several lists is counted once.
ProcessReader::RootSet ProcessReader::shownRoots(const Listed& listed, bool hasRates, bool hasGPU) {
  const auto stats = makeStats(listed.apps, topListSize, hasRates, hasGPU, {}, std::nullopt, false);
  if (!stats) return {{}, true};
  std::unordered_set<std::int32_t> shownApps;
  for (const auto* list : {&stats->topByCPU, &stats->topByMemory, &stats->topByDisk}) {
    for (const ProcessUsage& row : *list) shownApps.insert(row.pid);
  }
  for (const ProcessUsage& row : stats->topByGPU.value_or(std::vector<ProcessUsage>{})) shownApps.insert(row.pid);
  // The AI tools' processes too: their leftovers' memory is shown.
  return {rootsOf(listed, shownApps), true};
}

ProcessReader::RootSet ProcessReader::watchedRoots(const Listed& listed) {
  // The memory watch follows the apps the memory list would show, and forecasts only from a
  // growth of at least its least one within a minute: an app whose processes' own figures add
  // up to less cannot have grown by that much, whatever their shared pages.
  const auto stats = makeStats(listed.apps, topListSize, false, false, {}, std::nullopt, false);
  if (!stats) return {};
  std::unordered_set<std::int32_t> watchedApps;
  for (const ProcessUsage& row : stats->topByMemory) watchedApps.insert(row.pid);
  RootSet watched;
  for (const auto& [root, cheap] : cheapAppOfRoots(listed, rootsOf(listed, watchedApps))) {
    if (cheap >= MemoryGrowthTracker::leastGrowthBytes) watched.roots.insert(root);
  }
  return watched;
}

// Sums the raw figures per root, then per app, and writes the app's sum back to each of its roots.
// Roots with 30 MB and 40 MB in one app both end up with 70 MB, so watchedRoots keeps or drops
// them together.
std::unordered_map<std::int32_t, std::uint64_t> ProcessReader::cheapAppOfRoots(
    const Listed& listed, const std::unordered_set<std::int32_t>& roots) {
  std::unordered_map<std::int32_t, std::uint64_t> ofRoot;
  for (std::size_t i = 0; i < listed.samples.size(); ++i) {
    const auto root = listed.roots.find(listed.samples[i].pid);
    if (root != listed.roots.end() && roots.contains(root->second)) ofRoot[root->second] += listed.cheap[i];
  }
  // An app may have several roots.
  std::map<decltype(GroupKey::value), std::uint64_t> ofApp;
  std::unordered_map<std::int32_t, decltype(GroupKey::value)> appOfRoot;
  for (const ProcessSample& sample : listed.samples) {
    if (!roots.contains(sample.pid)) continue;
    auto key = groupKey(sample).value;
    ofApp[key] += ofRoot[sample.pid];
    appOfRoot.emplace(sample.pid, std::move(key));
  }
  // Both lookups throw on a missing key. They rely on the requested roots being samples
  // themselves, which holds for the sets that rootsOf returns.
  for (auto& [root, bytes] : ofRoot) bytes = ofApp.at(appOfRoot.at(root));
  return ofRoot;
}

// A row carries the pid of just one of its app's processes, so the way to the other roots leads
// through the group key. The key of a grouped app equals that of its roots: merging keeps the
// bundle id and path of the first root, and a group keyed by pid has nothing else to take a pid
// from.
std::unordered_set<std::int32_t> ProcessReader::rootsOf(const Listed& listed,
                                                        const std::unordered_set<std::int32_t>& appPIDs) {
  std::set<decltype(GroupKey::value)> groups;
  for (const ProcessSample& app : listed.apps) {
    if (appPIDs.contains(app.pid)) groups.insert(groupKey(app).value);
  }
  // An app is made of root processes and their children: the roots of the apps asked for.
  std::unordered_set<std::int32_t> found;
  for (const ProcessSample& sample : listed.samples) {
    const auto root = listed.roots.find(sample.pid);
    if (root != listed.roots.end() && root->second == sample.pid && groups.contains(groupKey(sample).value)) {
      found.insert(sample.pid);
    }
  }
  return found;
}

void ProcessReader::capAtMemoryInUse(std::vector<ProcessSample>& apps) const {
  // When the memory in use is unknown, the sums are left as they are.
  const auto inUse = system_.memoryInUse ? system_.memoryInUse() : std::nullopt;
  if (!inUse) return;
  for (ProcessSample& app : apps) app.memoryBytes = std::min(app.memoryBytes, *inUse);
}

// Prefers the bundle id, then the executable path, then the pid, so a process with neither of the
// first two stays a group of its own. Two alternatives are strings, so the index is what tells
// them apart: an id and a path with the same text remain different keys.
ProcessReader::GroupKey ProcessReader::groupKey(const ProcessSample& sample) {
  if (sample.bundleID) return {decltype(GroupKey::value)(std::in_place_index<0>, *sample.bundleID)};
  if (sample.executablePath) {
    return {decltype(GroupKey::value)(std::in_place_index<1>, *sample.executablePath)};
  }
  return {decltype(GroupKey::value)(std::in_place_index<2>, sample.pid)};
}

std::vector<ProcessSample> ProcessReader::apps(const std::vector<ProcessSample>& samples) {
  return apps(samples, processRoots(samples));
}

// Root processes are taken first and create the groups, children add their figures in a second
// pass. That way a child may come before its root in `samples`. The result is in the order of the
// group keys, not of the samples.
std::vector<ProcessSample> ProcessReader::apps(const std::vector<ProcessSample>& samples,
                                               const ProcessRoots& roots) {
  std::unordered_map<std::int32_t, const ProcessSample*> byPID;
  for (const ProcessSample& sample : samples) byPID.try_emplace(sample.pid, &sample);

  // Each app is copied from its first root process only: a read groups every process, and
  // copies of samples (names, paths) were most of the grouping's cost.
  std::map<decltype(GroupKey::value), ProcessSample> groups;
  std::set<decltype(GroupKey::value)> mixedNames;  // groups whose processes go by different names
  std::unordered_map<std::int32_t, ProcessSample*> groupOfRoot;
  for (const ProcessSample& sample : samples) {
    const auto root = roots.find(sample.pid);
    if (root == roots.end() || root->second != sample.pid) continue;
    std::optional<std::string> inTerminal;
    // A process outside any app whose direct parent is a terminal is named after both, as in "top
    // in Terminal". The parent must not have started later than the process: a younger one has
    // merely taken over the pid of the real parent.
    if (!sample.bundleID && !sample.isToolRoot && sample.parent > 1 && sample.parent != sample.pid) {
      const auto parent = byPID.find(sample.parent);
      if (parent != byPID.end() && sample.startTime >= parent->second->startTime &&
          parent->second->isTerminal) {
        inTerminal = sample.name + " in " + parent->second->name;
      }
    }
    auto [group, added] = groups.try_emplace(groupKey(sample).value, sample);
    ProcessSample& kept = group->second;
    // The pointer stays good while further groups are added, because std::map does not move its
    // elements.
    groupOfRoot.try_emplace(sample.pid, &kept);
    if (added) {
      if (inTerminal) kept.name = std::move(*inTerminal);
      continue;
    }
    const std::string& name = inTerminal ? *inTerminal : sample.name;
    if (name != kept.name) mixedNames.insert(group->first);
    addUsage(kept, sample);
    // The app's main process wins over any other, and between equals the lower pid wins. A main
    // process with pid 900 replaces a helper with pid 300, and a helper with pid 200 replaces one
    // with 300, so the row's pid does not depend on the order of the samples.
    const bool takes = (sample.isAppMain && !kept.isAppMain) ||
                       (sample.isAppMain == kept.isAppMain && sample.pid < kept.pid);
    if (takes) {
      kept.pid = sample.pid;
      kept.uid = sample.uid;
      kept.name = name;
      kept.isAppMain = sample.isAppMain;
    }
  }
  for (const ProcessSample& sample : samples) {
    const auto root = roots.find(sample.pid);
    if (root == roots.end() || root->second == sample.pid) continue;
    if (const auto group = groupOfRoot.find(root->second); group != groupOfRoot.end()) addUsage(*group->second, sample);
  }
  // Processes of one program that go by different names (one renamed itself, say) show as the
  // program, not as whichever of them has the lowest pid.
  for (const auto& key : mixedNames) {
    ProcessSample& app = groups.at(key);
    // Without a path, or with one that names no program file, the name chosen above stays.
    if (const auto program = app.executablePath ? programFileName(*app.executablePath) : std::nullopt) {
      app.name = *program;
    }
  }
  std::vector<ProcessSample> result;
  result.reserve(groups.size());
  for (auto& [key, app] : groups) result.push_back(std::move(app));
  return result;
}

// No apps means no stats at all. Without rates the CPU and disk lists stay empty, and without GPU
// shares `topByGPU` stays unset, which tells "not measured" from "nothing used the GPU". Idle apps
// can appear by CPU and memory, but the disk and GPU lists take rows above zero only.
std::optional<ProcessStats> ProcessReader::makeStats(const std::vector<ProcessSample>& apps,
                                                     std::size_t limit, bool hasRates, bool hasGPU,
                                                     std::vector<LeftoverFamily> leftovers,
                                                     std::optional<WallTime> readAt,
                                                     bool keepsAllApps) {
  if (apps.empty()) return std::nullopt;
  std::vector<ProcessUsage> rows;
  rows.reserve(apps.size());
  for (const ProcessSample& app : apps) rows.push_back(usage(app));
  const auto every = [](const ProcessUsage&) { return true; };
  ProcessStats stats;
  if (hasRates) stats.topByCPU = top(rows, limit, [](const auto& r) { return r.cpuPercent; }, every);
  stats.topByMemory = top(rows, limit, [](const auto& r) { return r.memoryBytes; }, every);
  if (hasRates) {
    stats.topByDisk = top(rows, limit, [](const auto& r) { return r.diskBytesPerSecond(); },
                          [](const auto& r) { return r.diskBytesPerSecond() > 0; });
  }
  if (hasGPU) {
    stats.topByGPU = top(rows, limit, [](const auto& r) { return r.gpuShare; },
                         [](const auto& r) { return r.gpuShare > 0; });
  }
  if (keepsAllApps) stats.allApps = alertApps(rows);
  stats.leftovers = std::move(leftovers);
  stats.readAt = readAt;
  return stats;
}

std::vector<AlertApp> ProcessReader::alertApps(const std::vector<ProcessUsage>& rows) {
  std::vector<AlertApp> apps;
  for (const ProcessUsage& row : rows) {
    AlertApp app{row.name, row.bundleID};
    // Rows equal in both name and bundle id become one entry; apps that share a name but differ in
    // bundle id stay apart.
    const bool seen = std::any_of(apps.begin(), apps.end(), [&](const AlertApp& a) { return a == app; });
    if (!seen) apps.push_back(std::move(app));
  }
  std::stable_sort(apps.begin(), apps.end(), [](const AlertApp& a, const AlertApp& b) {
    const int order = naturalCompare(a.name, b.name, true);
    if (order != 0) return order < 0;
    // Puts apps of the same name in order of their bundle ids, so their places don't follow the
    // order of the rows.
    return a.bundleID.value_or("") < b.bundleID.value_or("");
  });
  return apps;
}

}  // namespace vorbel
