/*
 * Turns logind's inhibitor locks into one row per app of the current user, with the kinds of hold
 * each app has. The live system lists the blocking locks and groups their operations by pid; the
 * reader then drops other users' processes, maps operations to kinds and merges processes of the
 * same app. It gives none when the excluded accounts or the lock list cannot be had, and a result
 * without rows when nothing is held.
 */
#include "MachineSensors/Sampling/SleepAssertionReader.h"

#include <unistd.h>

#include <algorithm>
#include <map>
#include <memory>

#include "MachineSensors/Sampling/Linux/SystemBus.h"
#include "MachineSensors/Sampling/ProcessSystem.h"
#include "Platform/Base/TextTransform.h"

namespace vorbel {
namespace {

namespace fs = std::filesystem;

std::optional<ProcessIdentity> liveIdentity(std::int32_t pid, const fs::path& root) {
  auto name = liveProcessName(pid, root);
  if (!name) return std::nullopt;
  return ProcessIdentity{std::move(*name), std::nullopt};
}

}  // namespace

std::optional<SleepHolds::Kind> sleepHoldKind(std::string_view type) {
  if (type == "sleep") return SleepHolds::Kind::macAwake;
  if (type == "idle") return SleepHolds::Kind::displayOn;
  return std::nullopt;
}

SleepAssertionSystem SleepAssertionSystem::live(const fs::path& root) {
  auto logind = std::make_shared<LogindClient>();
  // Copies of the `list` function share this mutex and the client, so their calls to logind take
  // turns.
  auto mutex = std::make_shared<std::mutex>();
  SleepAssertionSystem system;
  system.list = [logind, mutex]() -> std::optional<List> {
    std::lock_guard lock(*mutex);
    const auto inhibitors = logind->listInhibitors();
    if (!inhibitors) return std::nullopt;
    // Only blocking locks hold the machine; delay locks merely postpone sleep a moment.
    auto types = std::make_shared<std::map<std::int32_t, std::vector<std::string>>>();
    List list;
    for (const Inhibitor& inhibitor : *inhibitors) {
      // The pid is checked against INT32_MAX before the cast below narrows it.
      if (inhibitor.mode != "block" || inhibitor.pid == 0 || inhibitor.pid > INT32_MAX) continue;
      const auto pid = static_cast<std::int32_t>(inhibitor.pid);
      // This test has to come before the map's `[]`, which inserts the pid. A process with several
      // locks is thus listed once while its operations add up.
      if (!types->contains(pid)) list.pids.push_back(pid);
      std::string_view what = inhibitor.what;
      auto& held = (*types)[pid];
      // Splits at the colons: "sleep:idle" gives "sleep", then "idle", and the last piece empties
      // the view.
      while (!what.empty()) {
        const std::size_t colon = what.find(':');
        held.emplace_back(what.substr(0, colon));
        what.remove_prefix(colon == std::string_view::npos ? what.size() : colon + 1);
      }
    }
    // The lambda shares ownership of the map, so `types` still works after this call has returned.
    list.types = [types](std::int32_t pid) {
      const auto found = types->find(pid);
      return found == types->end() ? std::vector<std::string>() : found->second;
    };
    return list;
  };
  system.owners = [root](std::int32_t pid) -> std::optional<std::vector<std::uint32_t>> {
    const auto owner = processOwner(pid, root);
    if (!owner) return std::nullopt;
    return owner->uids;
  };
  system.identity = [root](std::int32_t pid) { return liveIdentity(pid, root); };
  system.uid = [] { return static_cast<std::uint32_t>(::getuid()); };
  return system;
}

std::optional<SleepHolds> SleepAssertionReader::read() {
  std::lock_guard lock(mutex_);
  filter_.resolveExcludedUIDs();
  if (!filter_.excludedUIDs) return std::nullopt;
  const auto list = system_.list();
  if (!list) return std::nullopt;
  const std::uint32_t me = system_.uid();

  std::size_t kept = 0;
  std::map<std::string, SleepHolds::Row> rows;
  for (std::int32_t pid : list->pids) {
    const auto owners = system_.owners(pid);
    if (!owners || owners->empty()) continue;
    // Each uid has to match, so a process running with effective uid 0 and real uid 1000 does not
    // count as user 1000's own.
    const bool mine = std::all_of(owners->begin(), owners->end(), [&](std::uint32_t uid) {
      return uid == me && filter_.allows(uid);
    });
    if (!mine) continue;
    // Counted before the kinds are looked at: the user's own process that only blocks shutdown
    // gets no row, yet does not count as hidden.
    ++kept;
    std::vector<SleepHolds::Kind> kinds;
    for (const std::string& type : list->types(pid)) {
      if (const auto kind = sleepHoldKind(type)) kinds.push_back(*kind);
    }
    if (kinds.empty()) continue;
    const auto identity = system_.identity(pid);
    if (!identity) continue;
    // Processes with the same bundle id, or the same name where there is none, share one row. The
    // row keeps the lowest pid, so 900 and 412 give 412 whatever the listing order.
    const std::string key = identity->bundleID.value_or(identity->name);
    auto [row, added] = rows.try_emplace(key, SleepHolds::Row{pid, identity->name,
                                                                identity->bundleID, {}});
    if (!added) row->second.pid = std::min(row->second.pid, pid);
    auto& held = row->second.kinds;
    held.insert(held.end(), kinds.begin(), kinds.end());
    // Sorting comes first because `std::unique` removes only neighbouring duplicates.
    std::sort(held.begin(), held.end());
    held.erase(std::unique(held.begin(), held.end()), held.end());
  }

  SleepHolds holds;
  for (auto& [key, row] : rows) holds.rows.push_back(std::move(row));
  // The map ordered the rows by exact key, capitals before small letters; this orders them by name
  // with case aside, then by pid.
  std::stable_sort(holds.rows.begin(), holds.rows.end(), [](const auto& a, const auto& b) {
    const std::string left = asciiLowercased(a.name), right = asciiLowercased(b.name);
    return left != right ? left < right : a.pid < b.pid;
  });
  // True when at least one listed process was skipped as not the user's or for want of an owner:
  // three pids with two kept give true.
  holds.othersHidden = kept < list->pids.size();
  return holds;
}

}  // namespace vorbel
