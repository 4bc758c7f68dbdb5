/*
 * Keeps the machines' entries in a map, with a separate list for their order. Updates renew an
 * entry's status and snapshot, and markStale turns entries offline once they have been silent too
 * long. staleAt holds the deadline rule that both markStale and nextStaleAt use, so a timer set
 * from one agrees with the other.
 */
#include "ZidedezUzar/Board/MachineBoard.h"

namespace vorbel {

std::optional<WallTime> MachineEntry::lastSeen() const {
  if (!snapshot) return std::nullopt;
  return snapshot->timestamp;
}

SnapshotHandle MachineEntry::liveSnapshot() const {
  if (status != MachineStatus::live) return std::nullopt;
  return snapshot;
}

MachineEntry MachineEntry::checked(Instant now) const {
  MachineEntry copy = *this;
  // Only a live entry that has been heard is changed here; a waiting one is left to markStale,
  // since the entry does not know the board's start time.
  if (status == MachineStatus::live && lastHeardAt && now - *lastHeardAt >= staleAfter) {
    copy.status = MachineStatus::offline;
  }
  return copy;
}

MachineBoard::MachineBoard(const std::vector<MachineInfo>& machines, Instant startedAt)
    : startedAt_(startedAt) {
  for (const MachineInfo& info : machines) {
    order_.push_back(info.id);
    // The identifier is already in the order list, so a repeated machine is listed twice but
    // shares the first one's entry.
    if (entries_.contains(info.id)) continue;
    MachineEntry entry;
    entry.info = info;
    entries_.emplace(info.id, std::move(entry));
  }
}

std::vector<MachineEntry> MachineBoard::machines() const {
  std::vector<MachineEntry> result;
  for (const MachineID& id : order_) {
    if (const MachineEntry* found = entry(id)) result.push_back(*found);
  }
  return result;
}

const MachineEntry* MachineBoard::entry(const MachineID& id) const {
  const auto found = entries_.find(id);
  return found == entries_.end() ? nullptr : &found->second;
}

void MachineBoard::apply(const MachineUpdate& update, Instant now) {
  const auto found = entries_.find(update.machineID);
  if (found == entries_.end()) return;
  // Leaves before anything changes, so such a message neither revives an offline entry nor extends
  // its deadline.
  if (update.status == MachineStatus::live && !update.snapshot) return;
  MachineEntry& entry = found->second;
  entry.status = update.status;
  // Without a new snapshot the old one and its time stay, so lastSeen still answers for an offline
  // machine.
  if (update.snapshot) {
    entry.snapshot = update.snapshot;
    entry.lastHeardAt = now;
  }
}

void MachineBoard::streamEnded(const MachineID& id) {
  const auto found = entries_.find(id);
  if (found == entries_.end() || found->second.status == MachineStatus::notSetUp) return;
  found->second.status = MachineStatus::offline;
}

std::optional<Instant> MachineBoard::staleAt(const MachineEntry& entry) const {
  if (entry.status != MachineStatus::waiting && entry.status != MachineStatus::live) return std::nullopt;
  // A machine never heard on a board started at second 10 is due at second 15; one heard at second
  // 12 is due at 17.
  return entry.lastHeardAt.value_or(startedAt_) + staleAfter;
}

bool MachineBoard::markStale(Instant now) {
  bool changed = false;
  for (const MachineID& id : order_) {
    const auto found = entries_.find(id);
    if (found == entries_.end()) continue;
    MachineEntry& entry = found->second;
    // A repeated identifier does no harm: once offline, the entry has no deadline on the second
    // visit.
    if (const auto due = staleAt(entry); due && now >= *due) {
      entry.status = MachineStatus::offline;
      changed = true;
    }
  }
  return changed;
}

std::optional<Instant> MachineBoard::nextStaleAt() const {
  std::optional<Instant> first;
  for (const auto& [id, entry] : entries_) {
    if (const auto due = staleAt(entry); due && (!first || *due < *first)) first = due;
  }
  return first;
}

void MachineBoard::setGPUWorkingSet(std::optional<std::uint64_t> bytes, const MachineID& id) {
  const auto found = entries_.find(id);
  if (found != entries_.end()) found->second.info.chip.gpuWorkingSetBytes = bytes;
}

}  // namespace vorbel
