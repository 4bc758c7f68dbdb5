/*
 * Turns the process table into one RunnerScan. A scan lists the pids, reads their names, and ends
 * early when no name is a runner's and no extra port is set. Otherwise it builds a table of
 * process information, marks Ollama's tree, gathers the candidates, and then sorts the
 * llama-servers under LM Studio, Ollama or neither. The order matters: building the table resolves
 * the excluded accounts that the port lookups pass on, and Ollama's tree must be known before
 * candidates and servers are judged. Findings kept between scans are tied to a pid together with a
 * start time or a name mark, so that a reused pid is not taken for the old process.
 */
#include "MachineSensors/Runners/RunnerScanner.h"

#include <algorithm>

#include "MachineSensors/LocalServers/LoopbackFetch.h"
#include "MachineSensors/Ollama/Linux/OllamaProcesses.h"
#include "MachineSensors/Ollama/OllamaEndpoint.h"
#include "MachineSensors/Runners/LlamaServerSleepRule.h"

namespace vorbel {

namespace {

// Bounds the climb towards LM Studio, so that a loop of parent links, possible in a table read
// while processes come and go, still ends.
constexpr int kAncestorsOfEngine = 8;

// An empty kind equals none of the three and gives false. Ollama and llama-server are left out
// because scan() sorts them itself.
bool isCandidateKind(std::optional<RunnerKind> kind) {
  return kind == RunnerKind::lmStudio || kind == RunnerKind::omlx || kind == RunnerKind::mlxVlm;
}

std::optional<RunnerKind> kindOf(const RunnerProcessInfo& process) { return runnerKindForExecutable(process.name); }

// Keeps the owners' order within a pid, which candidates() relies on when two listeners share a
// port.
std::map<std::int32_t, std::vector<ListeningPort>> byPID(const std::vector<PortOwner>& owners) {
  std::map<std::int32_t, std::vector<ListeningPort>> grouped;
  for (const PortOwner& owner : owners) grouped[owner.pid].push_back(owner.listener);
  return grouped;
}

// The LM Studio processes above a process, nearest first, within a few generations.
std::vector<std::int32_t> lmStudioAncestors(std::int32_t pid, const std::map<std::int32_t, RunnerProcessInfo>& table) {
  std::vector<std::int32_t> found;
  std::int32_t current = pid;
  for (int step = 0; step < kAncestorsOfEngine; ++step) {
    const auto process = table.find(current);
    // A process that is its own parent would be visited over and over. A pid missing from the
    // table, such as one of an excluded account, ends the climb too.
    if (process == table.end() || process->second.parent == current) break;
    const auto parent = table.find(process->second.parent);
    if (parent == table.end()) break;
    // The climb goes on after a hit, so an engine with two LM Studio processes above it is listed
    // under both.
    if (kindOf(parent->second) == RunnerKind::lmStudio) found.push_back(parent->first);
    current = parent->first;
  }
  return found;
}

void removeRefusedPort(std::vector<int>& ports) {
  std::erase(ports, static_cast<int>(ExtraRunnerPorts::refusedPort));
}

}  // namespace

// Replaces known_ just as scan() does, so a call here also renews what the next scan may reuse.
std::map<std::int32_t, RunnerProcessInfo> RunnerScanner::userProcesses() {
  const std::vector<std::int32_t> pids = system_.listPIDs();
  return userProcesses(pids, readNames(pids));
}

RunnerScanner::Names RunnerScanner::readNames(const std::vector<std::int32_t>& pids) const {
  Names names;
  // Without name reads the map stays empty, stillKnown() then finds nothing, and the processes are
  // read in full.
  if (!system_.name) return names;
  names.reserve(pids.size());
  for (const std::int32_t pid : pids) {
    // A process whose name cannot be read has ended (its information could not be read either).
    if (auto name = system_.name(pid)) names.emplace(pid, std::move(*name));
  }
  return names;
}

// The returned pointer leads into known_, so the caller must be done with it before known_ is
// replaced.
const RunnerScanner::Known* RunnerScanner::stillKnown(std::int32_t pid, const Names& names) const {
  const auto name = names.find(pid);
  const auto known = known_.find(pid);
  if (name == names.end() || known == known_.end() || runnerKindForExecutable(name->second)) return nullptr;
  // A process that ended lets go of its kept name file, so the same mark is the same process;
  // a new name means it started another program.
  const auto mark = system_.nameMark ? system_.nameMark(pid) : std::nullopt;
  // A mark that cannot be read differs from any kept one, so the process is read again. An entry
  // of an excluded account holds no name to compare, and its mark alone decides.
  if (mark != known->second.mark || (known->second.info && known->second.info->name != name->second)) return nullptr;
  return &known->second;
}

std::map<std::int32_t, RunnerProcessInfo> RunnerScanner::userProcesses(const std::vector<std::int32_t>& pids,
                                                                      const Names& names) {
  // Comes first because the reads below need the set. While it cannot be resolved, the table stays
  // empty rather than showing processes of accounts that may be excluded.
  filter_.resolveExcludedUIDs();
  std::map<std::int32_t, RunnerProcessInfo> table;
  if (!filter_.excludedUIDs) return table;
  // Built apart and moved in at the end: stillKnown() reads the old map throughout the loop, and
  // pids that are gone simply do not carry over.
  std::unordered_map<std::int32_t, Known> known;
  known.reserve(pids.size());
  for (const std::int32_t pid : pids) {
    if (const Known* kept = stillKnown(pid, names)) {
      if (kept->info) table.emplace(pid, *kept->info);
      known.emplace(pid, *kept);
      continue;
    }
    bool excluded = false;
    auto info = system_.process(pid, *filter_.excludedUIDs, excluded);
    if (info) table.emplace(pid, *info);
    const auto mark = system_.nameMark && names.contains(pid) ? system_.nameMark(pid) : std::nullopt;
    // Remembered only with a mark, and only if the read gave information or found an excluded
    // account. A read that failed for another reason is tried again next scan.
    if (mark && (info || excluded)) known.emplace(pid, Known{*mark, std::move(info)});
  }
  known_ = std::move(known);
  return table;
}

// Most scans find no runner at all: when no process even bears a runner's name and no extra
// port is set, nothing else needs reading.
bool RunnerScanner::nothingToFind(const Names& names) const {
  // Without name reads an empty map proves nothing, so the full scan has to run.
  if (!system_.name) return false;
  std::vector<std::int64_t> ports = extraPorts_ ? extraPorts_() : std::vector<std::int64_t>{};
  // A list that holds just the refused port counts as empty and does not force full scans.
  std::erase(ports, ExtraRunnerPorts::refusedPort);
  if (!ports.empty()) return false;
  return std::none_of(names.begin(), names.end(),
                      [](const auto& entry) { return runnerKindForExecutable(entry.second).has_value(); });
}

std::vector<PortOwner> RunnerScanner::listenersOf(const std::vector<std::int32_t>& pids) const {
  return PortOwner::listeners(pids, filter_.excludedUIDs, system_.owners, system_.listeners);
}

// Serves for an engine's own port and for its parent's, where scan() looks for the supervising
// port. IPv6 listeners and those on other addresses do not count.
std::vector<int> RunnerScanner::enginePorts(std::int32_t pid) const {
  std::vector<int> ports;
  for (const ListeningPort& listener : system_.listeners(pid)) {
    if (listener.isIPv4 && listener.reach != ListeningPort::Reach::otherAddress) ports.push_back(listener.port);
  }
  return ports;
}

RunnerScan RunnerScanner::scan(bool includingOllama) {
  const std::vector<std::int32_t> pids = system_.listPIDs();
  const Names names = readNames(pids);
  if (nothingToFind(names)) {
    // What a full scan of such a table leaves behind.
    sleepFlags_.clear();
    hosts_.clear();
    extraOwners_.clear();
    // A full count, so that an extra port set later is searched for on the first scan that sees
    // it.
    scansSinceOwnerSearch_ = ownerSearchInterval;
    // A pid reused under a readable name may stay here; stillKnown() compares its mark before the
    // entry is used.
    std::erase_if(known_, [&](const auto& entry) { return !names.contains(entry.first); });
    return {};
  }
  const Table table = userProcesses(pids, names);
  // Returns before the caches are pruned, so sleep flags and hosts outlive a scan whose table came
  // out empty.
  if (table.empty()) return {};
  RunnerScan scan;
  const std::vector<std::pair<std::int32_t, RunnerProcessInfo>> listed(table.begin(), table.end());
  for (const std::int32_t pid : ollamaProcessTree(listed)) scan.ollamaPIDs.insert(pid);
  scan.candidates = candidates(table, scan.ollamaPIDs);

  std::vector<std::int32_t> servers;  // ascending, as the table is
  for (const auto& [pid, info] : table) {
    if (info.name == "llama-server") servers.push_back(pid);
  }
  const bool underOllama = std::any_of(servers.begin(), servers.end(), [&](auto pid) { return scan.ollamaPIDs.contains(pid); });
  // The port is asked for only when a llama-server runs inside Ollama's tree. Otherwise the
  // default is a mere filler, as only engines use it below.
  const int ollamaPort = underOllama ? ollamaPort_() : OllamaEndpoint::defaultPort;
  // The binary search needs `servers` in ascending order. Dropping pids that are no longer
  // llama-servers keeps both caches from growing.
  std::erase_if(sleepFlags_, [&](const auto& entry) { return !std::binary_search(servers.begin(), servers.end(), entry.first); });
  std::erase_if(hosts_, [&](const auto& entry) { return !std::binary_search(servers.begin(), servers.end(), entry.first); });

  for (const std::int32_t pid : servers) {
    const RunnerProcessInfo& process = table.at(pid);
    // LM Studio is tested first, so a llama-server below it is recorded as its engine and not
    // listed as stand-alone.
    const std::vector<std::int32_t> studios = lmStudioAncestors(pid, table);
    if (!studios.empty()) {
      for (const std::int32_t studio : studios) scan.lmStudioEngines[studio].push_back(pid);
      continue;
    }
    const bool engine = scan.ollamaPIDs.contains(pid);
    if (engine) {
      const auto parent = table.find(process.parent);
      // An engine counts only while Ollama is watched, its direct parent is named "ollama", and
      // that parent listens on `ollamaPort`. One that fails this is dropped, not listed as a
      // stand-alone server.
      const bool supervised = includingOllama && parent != table.end() && parent->second.name == "ollama" &&
                              std::ranges::count(enginePorts(process.parent), ollamaPort) > 0;
      if (!supervised) continue;
    }
    std::vector<int> ports = engine ? enginePorts(pid) : std::vector<int>{};
    if (!engine) {
      for (const ListeningPort& listener : system_.listeners(pid)) ports.push_back(listener.port);
    }
    // Must run before a port is chosen: it lets a server whose lowest port is the refused one get
    // its next port instead.
    removeRefusedPort(ports);

    LlamaServerProcess server;
    server.pid = pid;
    // An engine with several ports gets none, since nothing here tells which one is meant. A
    // stand-alone server takes its lowest, so 8081 and 8080 give 8080.
    if (engine && ports.size() == 1) server.port = ports.front();
    if (!engine && !ports.empty()) server.port = *std::min_element(ports.begin(), ports.end());
    server.sleepsWhenIdle = sleepsWhenIdle(pid, process.startedAt, engine);
    server.startedAt = process.startedAt;
    if (engine) {
      server.supervisor = process.parent;
      server.supervisorPort = ollamaPort;
    } else if (server.port) {
      // Only stand-alone servers need this step, since enginePorts() gives an engine IPv4 ports
      // alone.
      server.host = hostOf(pid, process.startedAt, *server.port);
    }
    (engine ? scan.ollamaEngines : scan.llamaServers).push_back(std::move(server));
  }
  return scan;
}

// The answer is kept per pid, start time and role. The role belongs to the key because the rule is
// given it along with the arguments.
bool RunnerScanner::sleepsWhenIdle(std::int32_t pid, std::uint64_t startedAt, bool engine) {
  if (const auto known = sleepFlags_.find(pid);
      known != sleepFlags_.end() && known->second.startedAt == startedAt && known->second.engine == engine) {
    return known->second.sleepsWhenIdle;
  }
  const auto arguments = system_.arguments ? system_.arguments(pid) : std::nullopt;
  if (!arguments) return true;  // the cautious answer, asked again next scan
  // The bundled default is passed as a function, so it is looked up only if the rule calls for it.
  const bool sleeps = llamaServerSleepsWhenIdle(*arguments, engine, [&] {
    return system_.bundledDefault && system_.bundledDefault(pid, startedAt);
  });
  sleepFlags_[pid] = {startedAt, engine, sleeps};
  return sleeps;
}

// Kept per start time and port, so a server that moves from 8080 to 8081 is looked at again.
OllamaHost RunnerScanner::hostOf(std::int32_t pid, std::uint64_t startedAt, int port) {
  if (const auto known = hosts_.find(pid);
      known != hosts_.end() && known->second.startedAt == startedAt && known->second.port == port) {
    return known->second.host;
  }
  // IPv6 only when every usable listener on the port is IPv6-only; also IPv4 when none is usable.
  bool anyIPv4 = false, anyIPv6 = false;
  for (const ListeningPort& listener : system_.listeners(pid)) {
    if (listener.port != port || listener.reach == ListeningPort::Reach::otherAddress) continue;
    (listener.isIPv4 ? anyIPv4 : anyIPv6) = true;
  }
  const OllamaHost host = !anyIPv4 && anyIPv6 ? OllamaHost::ipv6 : OllamaHost::ipv4;
  hosts_[pid] = {startedAt, port, host};
  return host;
}

// Joins two sources: processes whose name gives a candidate kind, and owners of extra ports
// whatever their name. The result has one entry per pid and port.
std::vector<RunnerCandidate> RunnerScanner::candidates(const Table& table, const std::set<std::int32_t>& ollamaPIDs) {
  std::map<std::int32_t, RunnerKind> known;
  for (const auto& [pid, info] : table) {
    const auto kind = kindOf(info);
    if (!ollamaPIDs.contains(pid) && isCandidateKind(kind)) known.emplace(pid, *kind);
  }
  std::vector<std::int32_t> knownPIDs;
  for (const auto& entry : known) knownPIDs.push_back(entry.first);
  const auto knownListeners = byPID(listenersOf(knownPIDs));

  std::vector<PortOwner> extra;
  for (const auto& [port, owner] : extraPortOwners(table, ollamaPIDs)) {
    const auto process = table.find(owner.pid);
    const auto kind = process == table.end() ? std::nullopt : kindOf(process->second);
    // Ollama and llama-servers are handled by scan() itself, so their extra ports are dropped
    // here. An owner of unknown kind stays, as an empty kind differs from both.
    if (kind != RunnerKind::ollama && kind != RunnerKind::llamaServer) extra.push_back(owner);
  }
  const auto extraListeners = byPID(extra);

  std::set<std::int32_t> pids(knownPIDs.begin(), knownPIDs.end());
  for (const auto& entry : extraListeners) pids.insert(entry.first);
  std::vector<RunnerCandidate> found;
  for (const std::int32_t pid : pids) {
    const auto process = table.find(pid);
    if (process == table.end()) continue;
    const auto fromKnown = knownListeners.find(pid);
    const auto fromExtra = extraListeners.find(pid);
    // A process found by name brings its own listeners, so the extra-port list serves only pids
    // without one. The last branch makes the whole expression a temporary, which the reference
    // keeps alive.
    const auto& listeners = fromKnown != knownListeners.end() ? fromKnown->second
                            : fromExtra != extraListeners.end() ? fromExtra->second
                                                                : std::vector<ListeningPort>{};
    // One listener per port: the first, or a later one that IPv4 clients reach.
    std::map<int, ListeningPort> byPort;
    for (const ListeningPort& listener : listeners) {
      if (listener.reach == ListeningPort::Reach::otherAddress || listener.port == ExtraRunnerPorts::refusedPort) continue;
      const auto [slot, added] = byPort.emplace(listener.port, listener);
      // A port open first on IPv6 and then on IPv4 ends up with the IPv4 listener; a later IPv6
      // listener changes nothing.
      if (!added && listener.isIPv4) slot->second = listener;
    }
    const auto hint = known.contains(pid) ? std::optional(known.at(pid)) : std::nullopt;
    int taken = 0;
    for (const auto& [port, listener] : byPort) {
      // The map ascends by port, so a process with more than four ports gives its four lowest.
      if (taken++ == 4) break;
      found.push_back({pid, port, process->second.startedAt, hint, listener.isIPv4 ? OllamaHost::ipv4 : OllamaHost::ipv6});
    }
  }
  return found;
}

// Works in two steps: owners kept from earlier scans are checked against the table and their
// present listeners, then ports still without an owner may set off a search of the whole table.
// scansSinceOwnerSearch_ holds back that costly second step.
std::map<std::int64_t, PortOwner> RunnerScanner::extraPortOwners(const Table& table,
                                                                  const std::set<std::int32_t>& ollamaPIDs) {
  std::vector<std::int64_t> ports = extraPorts_ ? extraPorts_() : std::vector<std::int64_t>{};
  std::erase(ports, ExtraRunnerPorts::refusedPort);
  std::map<std::int64_t, PortOwner> owners;
  if (ports.empty()) {
    extraOwners_.clear();
    scansSinceOwnerSearch_ = ownerSearchInterval;
    return owners;
  }
  // Ports no longer asked for go first, so the loop below cannot return them.
  std::erase_if(extraOwners_, [&](const auto& entry) { return std::ranges::count(ports, entry.first) == 0; });

  // Owners still believed: the same process instance, still listening on the port.
  std::set<std::int32_t> believable;
  for (const auto& [port, owner] : extraOwners_) {
    const auto process = table.find(owner.pid);
    if (process != table.end() && process->second.startedAt == owner.startedAt) believable.insert(owner.pid);
  }
  const auto listening = byPID(listenersOf({believable.begin(), believable.end()}));
  for (auto entry = extraOwners_.begin(); entry != extraOwners_.end();) {
    const auto held = listening.find(entry->second.pid);
    const ListeningPort* listener = nullptr;
    if (believable.contains(entry->second.pid) && held != listening.end()) {
      const auto found = std::ranges::find_if(held->second, [&](const auto& l) { return l.port == entry->first; });
      if (found != held->second.end()) listener = &*found;
    }
    if (!listener) {
      entry = extraOwners_.erase(entry);
      // A lost owner lifts the wait, so a runner that restarted under a new pid can be found in
      // this same scan.
      scansSinceOwnerSearch_ = ownerSearchInterval;
      continue;
    }
    entry->second.listener = *listener;
    owners.emplace(entry->first, PortOwner{entry->second.pid, *listener});
    ++entry;
  }

  std::vector<std::int64_t> missing;
  for (const std::int64_t port : ports) {
    if (!owners.contains(port)) missing.push_back(port);
  }
  if (missing.empty()) {
    // With no port missing the count is left full, so a port that loses its owner later is
    // searched for without delay.
    scansSinceOwnerSearch_ = ownerSearchInterval;
    return owners;
  }
  // After a search sets the count to 0, six scans with a missing port pass through here, raising
  // it to 6, and the seventh searches again.
  if (scansSinceOwnerSearch_ < ownerSearchInterval) {
    ++scansSinceOwnerSearch_;
    return owners;
  }
  scansSinceOwnerSearch_ = 0;
  std::vector<std::int32_t> everyone;
  for (const auto& entry : table) {
    // Ollama's tree is not searched, so an extra port that it holds gets no owner here.
    if (!ollamaPIDs.contains(entry.first)) everyone.push_back(entry.first);
  }
  for (const PortOwner& owner : listenersOf(everyone)) {
    const std::int64_t port = owner.listener.port;
    // The first usable listener settles a port; later ones on the same port are passed over.
    if (owner.listener.reach == ListeningPort::Reach::otherAddress || std::ranges::count(missing, port) == 0 ||
        owners.contains(port)) {
      continue;
    }
    owners.emplace(port, owner);
    extraOwners_[port] = {owner.pid, table.at(owner.pid).startedAt, owner.listener};
  }
  return owners;
}

}  // namespace vorbel
