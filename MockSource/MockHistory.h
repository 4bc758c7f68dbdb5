#pragma once
// A made-up, always identical history of "this-mac": two days of minute samples and the five
// minutes of live samples that end at a fixed reference instant, all from a seeded
// MockGenerator, recorded into a history store without a file. It also fixes the instant,
// time zone and calendar that pictures are drawn at, so charts, clocks and time labels come
// out the same on every run and every machine.
//
// Built on the main thread (the adjustment runs there too). The store's clock never moves,
// so every query of it is relative to the reference instant.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Base/WallTime.h"
#include "ZidedezUzar/History/HistoryStore.h"
#include "ZidedezUzar/Board/MachineEntry.h"
#include "ZidedezUzar/Snapshot/MetricsSnapshot.h"

namespace vorbel {

struct MockHistory {
  // Changes a generated sample before it is recorded, or drops it (none).
  using Adjust = std::function<std::optional<MetricsSnapshot>(MetricsSnapshot)>;

  static constexpr std::uint64_t standardSeed = 7;
  static constexpr int liveSpanSeconds = 300;
  static constexpr int minuteSpan = 2880;  // two days

  // Shared by every copy of the value.
  std::shared_ptr<HistoryStore> store;
  // "this-mac" with the last recorded snapshot: live, or waiting when nothing was recorded.
  MachineEntry entry;

  explicit MockHistory(std::uint64_t seed, const Adjust& adjust = {});

  // The history pictures of tiles use: seed 7 with `tileAdjustment`.
  static MockHistory forTiles();

  // 3 November 2026, 20:20:59 UTC (15:20:59 in New York): the last live sample.
  static WallTime referenceDate();
  // "America/New_York", or "GMT" where the time-zone data lacks it.
  static const std::string& timeZone();
  // The Gregorian calendar in `timeZone()`, as the history store takes it: one day back.
  static HistoryStore::DayBefore calendar();

  // True when the reference instant minus `date` is under `seconds` (so any later date is).
  static bool isWithin(std::int64_t seconds, WallTime date);

  // The instants samples are made at, in order: one at 30 s past each minute of the two days
  // before the live span, then one per second of the live span.
  static std::vector<WallTime> timeline();

  // Shapes the newest five minutes for tile pictures: a CPU heat episode from 235 s to 78 s
  // before the reference instant, a GPU one from 285 s to 175 s, and single hot seconds at 40
  // and 39 s (CPU) and 20 and 19 s (GPU) before it. Older samples pass unchanged.
  static std::optional<MetricsSnapshot> tileAdjustment(MetricsSnapshot snapshot);
};

}  // namespace vorbel
