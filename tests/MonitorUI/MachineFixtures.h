#pragma once
// Small machines for the view library's tests: snapshots at whole seconds of sample time,
// entries and boards of this Mac in any status.
#include "Platform/Base/Clock.h"
#include "Platform/Base/WallTime.h"
#include "ZidedezUzar/Board/ChipProfile.h"
#include "ZidedezUzar/Board/MachineBoard.h"
#include "ZidedezUzar/Board/MachineEntry.h"
#include "ZidedezUzar/Board/MachineInfo.h"
#include "ZidedezUzar/Snapshot/MetricsSnapshot.h"
#include "ZidedezUzar/Snapshot/StatText.h"

#include <chrono>
#include <ostream>
#include <vector>

namespace vorbel {
// Figures read in test failures.
inline void PrintTo(const StatText& text, std::ostream* os) { *os << '"' << text.number << "\" \"" << text.unit << '"'; }
}  // namespace vorbel

namespace vorbel::test_support {

// Sample time: seconds after a fixed date (3 November 2026, 20:00 UTC).
inline WallTime sampleTime(double seconds) {
  using namespace std::chrono;
  return WallTime(milliseconds(1793736000000)) + duration_cast<milliseconds>(duration<double>(seconds));
}

inline Instant heardAt(double seconds) { return Instant(std::chrono::seconds(1000)) + fromSeconds(seconds); }

inline MetricsSnapshot snapshotAt(double seconds, MachineID id = MachineID::thisMac()) {
  MetricsSnapshot s;
  s.timestamp = sampleTime(seconds);
  s.machineID = std::move(id);
  return s;
}

// Cores of one type, indices from `firstIndex`, one load each.
inline std::vector<CoreStats> cores(CoreType type, std::int64_t firstIndex, std::vector<double> loads) {
  std::vector<CoreStats> out;
  for (double load : loads) out.push_back({firstIndex++, type, load, std::nullopt});
  return out;
}

inline MachineInfo machineInfo(std::string name = "Studio", ChipProfile chip = ChipProfile::m5Pro(),
                               MachineID id = MachineID::thisMac()) {
  return {std::move(id), std::move(name), "MacBook \u00B7 M5 Pro", std::move(chip)};
}

inline MachineEntry entryOf(MachineStatus status, std::optional<MetricsSnapshot> snapshot,
                            MachineInfo info = machineInfo(), std::optional<Instant> heard = heardAt(0)) {
  return {std::move(info), status, std::move(snapshot), heard};
}

inline MachineEntry liveEntry(MetricsSnapshot snapshot, MachineInfo info = machineInfo()) {
  return entryOf(MachineStatus::live, std::move(snapshot), std::move(info));
}

// A board of the given machines, each brought to its entry's status and snapshot.
inline MachineBoard boardOf(const std::vector<MachineEntry>& entries) {
  std::vector<MachineInfo> infos;
  for (const auto& e : entries) infos.push_back(e.info);
  MachineBoard board(infos, heardAt(0));
  for (const auto& e : entries) {
    if (e.snapshot) board.apply({e.info.id, MachineStatus::live, e.snapshot.copied()}, e.lastHeardAt.value_or(heardAt(0)));
    if (e.status == MachineStatus::offline) board.streamEnded(e.info.id);
    if (e.status != MachineStatus::live && e.status != MachineStatus::offline) board.apply({e.info.id, e.status, std::nullopt}, heardAt(0));
  }
  return board;
}

}  // namespace vorbel::test_support
