/*
 * Builds the machines and samples that the core tile tests feed to the models. Small builders feed
 * larger ones: a core list becomes a snapshot, and the snapshot plus a chip profile becomes a live
 * entry. The recorded machine goes further, writing a run of samples into a history store and
 * returning that store beside an entry made from the last sample. Loads are computed from core
 * index and time without randomness, so a test sees the same figures on each run.
 */
#pragma once
// Machines for the core tiles' tests: chips of a chosen core layout and live entries whose
// sample carries given cores or apps.
#include "ZidedezUzar/Snapshot/StatText.h"
#include "tests/MonitorUI/MachineFixtures.h"

#include <string>
#include <vector>

namespace vorbel::test_support {

// Starts from the M5 Pro profile, so fields not set here keep that profile's values. An omitted
// count clears the profile's own count instead of keeping it.
inline ChipProfile chipWith(std::optional<std::int64_t> performance, std::optional<std::int64_t> efficiency,
                            std::optional<std::int64_t> total = std::nullopt, std::string name = "M5 Pro") {
  ChipProfile chip = ChipProfile::m5Pro();
  chip.name = std::move(name);
  chip.superCores = std::nullopt;
  chip.performanceCores = performance;
  chip.efficiencyCores = efficiency;
  chip.totalCores = total;
  return chip;
}

inline MetricsSnapshot snapshotWithCores(std::vector<CoreStats> list) {
  MetricsSnapshot s = snapshotAt(0);
  s.cpu = CPUStats{std::move(list), {}};
  return s;
}

inline std::vector<CoreStats> joined(std::vector<CoreStats> a, const std::vector<CoreStats>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// `count` cores of one type with loads spread over 0...1.
inline std::vector<CoreStats> spreadCores(CoreType type, std::int64_t first, int count, double seed = 0.37) {
  std::vector<double> loads;
  // The squared index makes the steps uneven, and fmod wraps them below 1: seed 0.37 gives 0.37,
  // 0.543, then 1.062 wrapped to 0.062.
  for (int i = 0; i < count; ++i) loads.push_back(std::fmod(seed + 0.173 * i * i, 1.0));
  return cores(type, first, loads);
}

inline MachineEntry liveWithCores(std::vector<CoreStats> list, ChipProfile chip = ChipProfile::m5Pro()) {
  return liveEntry(snapshotWithCores(std::move(list)), machineInfo("Studio", std::move(chip)));
}

}  // namespace vorbel::test_support

#include "ZidedezUzar/History/HistoryStore.h"

#include <cmath>
#include <memory>

namespace vorbel::test_support {

// A machine of `performance` and `efficiency` cores (all general when efficiency is 0) with
// five minutes of wavy per-core loads recorded, one sample a second up to sample time 299.
struct CoreMachine {
  MachineEntry entry;
  std::shared_ptr<HistoryStore> history;
};

inline MetricsSnapshot coreSample(double second, int performance, int efficiency) {
  std::vector<CoreStats> list;
  const int count = performance + efficiency;
  for (int i = 0; i < count; ++i) {
    const CoreType type = efficiency == 0 ? CoreType::general : i < performance ? CoreType::performanceCore : CoreType::efficiencyCore;
    // The sine and cosine product stays within -1...1, so the wave stays within 0.05...0.95 and
    // needs no clamp. The index shifts the phase, so cores differ at the same second.
    const double wave = 0.5 + 0.45 * std::sin(second / 23.0 + i * 0.7) * std::cos(second / 61.0 + i * 0.3);
    list.push_back({i, type, type == CoreType::efficiencyCore ? wave * 0.5 : wave, std::nullopt});
  }
  MetricsSnapshot s = snapshotWithCores(std::move(list));
  // Replaces the time set for second 0; without this, all recorded samples would carry the same
  // timestamp.
  s.timestamp = sampleTime(second);
  return s;
}

inline CoreMachine coreMachine(int performance, int efficiency, int seconds = 300) {
  const ChipProfile chip = efficiency == 0 ? chipWith(std::nullopt, std::nullopt, performance, "Threadripper")
                                           : chipWith(performance, efficiency, performance + efficiency);
  auto store = std::make_shared<HistoryStore>(MachineID::thisMac(), std::nullopt,
                                              [seconds] { return sampleTime(seconds - 1); }, HistoryStore::dayBeforeIn(""));
  for (int t = 0; t < seconds; ++t) store->record(coreSample(t, performance, efficiency));
  // The apps below are added to this copy after recording, so the entry has them while the store's
  // samples do not.
  MetricsSnapshot last = coreSample(seconds - 1, performance, efficiency);
  ProcessStats processes;
  const std::vector<std::pair<const char*, double>> apps{{"Compiler", 380}, {"Browser", 143.4}, {"Music", 12}, {"Terminal", 3}};
  for (std::size_t i = 0; i < apps.size(); ++i) {
    ProcessUsage u;
    u.pid = static_cast<std::int32_t>(100 + i);
    u.name = apps[i].first;
    u.cpuPercent = apps[i].second;
    u.processCount = i == 0 ? 4 : 1;
    // Terminal, at index 3, stays without a bundle ID to cover that case.
    if (i != 3) u.bundleID = std::string("com.example.") + apps[i].first;
    processes.topByCPU.push_back(u);
  }
  last.processes = processes;
  return {liveEntry(last, machineInfo("Studio", chip)), store};
}

}  // namespace vorbel::test_support
