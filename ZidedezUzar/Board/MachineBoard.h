#pragma once
// Every known machine in order, with its status, last snapshot and when it was last heard.
// A plain value kept by its owner on the main thread. Silence is measured on the monotonic
// clock, never on wall time. Machines are fixed at creation; news of others is ignored.
#include <optional>
#include <unordered_map>
#include <vector>

#include "ZidedezUzar/Board/MachineEntry.h"
#include "ZidedezUzar/Board/MachineUpdate.h"

namespace vorbel {

class MachineBoard {
 public:
  static constexpr Duration staleAfter = MachineEntry::staleAfter;

  // Each machine starts waiting. Of two machines with one identifier the first stays, and
  // `order` lists the identifier at both places.
  MachineBoard(const std::vector<MachineInfo>& machines, Instant startedAt);

  const std::vector<MachineID>& order() const { return order_; }
  const std::unordered_map<MachineID, MachineEntry>& entries() const { return entries_; }
  Instant startedAt() const { return startedAt_; }

  // The entries in order.
  std::vector<MachineEntry> machines() const;
  const MachineEntry* entry(const MachineID& id) const;

  // Applies a source's message heard at `now`. A live message without a snapshot is ignored.
  void apply(const MachineUpdate& update, Instant now);
  // The machine's stream ended: offline, unless it is not set up.
  void streamEnded(const MachineID& id);
  // Turns waiting and live machines silent for `staleAfter` or more offline (a machine never
  // heard counts from `startedAt`). True when any entry changed.
  bool markStale(Instant now);
  // When the first waiting or live machine turns stale unless it is heard from again; none
  // when no machine can.
  std::optional<Instant> nextStaleAt() const;
  void setGPUWorkingSet(std::optional<std::uint64_t> bytes, const MachineID& id);

  bool operator==(const MachineBoard&) const = default;

 private:
  // The instant a waiting or live machine turns stale if nothing more is heard; none otherwise.
  std::optional<Instant> staleAt(const MachineEntry& entry) const;

  std::vector<MachineID> order_;
  std::unordered_map<MachineID, MachineEntry> entries_;
  Instant startedAt_;
};

}  // namespace vorbel
