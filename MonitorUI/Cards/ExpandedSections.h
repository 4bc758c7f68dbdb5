#pragma once
// The titled groups of detail tiles an expanded machine card shows below its readings: CPU,
// GPU apps, Neural Engine, Memory and Disk. A section decides which tiles it shows, in which
// order, and what each tile is given; the tiles draw themselves.
#include "Platform/ViewKit/View.h"
#include "ZidedezUzar/Board/MachineEntry.h"
#include "ZidedezUzar/Snapshot/LabelMode.h"

#include <memory>
#include <string>
#include <vector>

namespace vorbel {

class AppIconProviding;  // the application's app icons, handed on to the app tiles
class HistoryStore;

// A header (symbol and/or title, by the label mode) above the section's tiles.
struct ExpandedSection {
  std::string title;
  std::string symbolName;
  LabelMode labels = LabelMode::both;
  ViewList content;  // one view per tile
  bool operator==(const ExpandedSection&) const = default;
  View body(BodyContext& cx) const;
};

// The tiles the sections show.
enum class SectionTileKind {
  coreMosaic, coreTypeSplit, perCoreBars, topApps, topGPUApps, neuralEngine, memoryPressureGauge,
  memoryBreakdown, swap, topMemoryApps, loadedModels, topDiskApps
};

// One tile of a section as the section hands it over.
struct SectionTile {
  SectionTileKind kind;
  MachineEntry entry;
  std::shared_ptr<const HistoryStore> history;  // only while charts are live, for the tiles that chart it
  AppIconProviding* icons = nullptr;            // for the app tiles
  LabelMode labels = LabelMode::both;
  bool operator==(const SectionTile&) const = default;
  // The tile's own view, which keeps only what the tile shows; for a kind not yet built, this
  // slot, which shows an empty plate named after it.
  View view() const;
  View body(BodyContext& cx) const;
};

// The fields every section keeps; `history` is handed on only while charts are live, and
// `icons` only to the app tiles. History stores and icon providers compare by identity.
struct SectionInputs {
  MachineEntry entry;
  std::shared_ptr<const HistoryStore> history;
  AppIconProviding* icons = nullptr;
  LabelMode labels = LabelMode::both;
  bool operator==(const SectionInputs&) const = default;
};

struct CPUSection {
  SectionInputs inputs;
  CPUSection(MachineEntry entry, std::shared_ptr<const HistoryStore> history, AppIconProviding* icons, LabelMode labels)
      : inputs{std::move(entry), std::move(history), icons, labels} {}
  std::vector<SectionTile> tiles(bool chartsLive) const;
  bool operator==(const CPUSection&) const = default;
  View body(BodyContext& cx) const;
};

struct GPUAppsSection {
  SectionInputs inputs;
  GPUAppsSection(MachineEntry entry, AppIconProviding* icons, LabelMode labels) : inputs{std::move(entry), nullptr, icons, labels} {}
  std::vector<SectionTile> tiles(bool chartsLive) const;
  bool operator==(const GPUAppsSection&) const = default;
  View body(BodyContext& cx) const;
};

// The neural engine's section.
struct GPUSection {
  SectionInputs inputs;
  GPUSection(MachineEntry entry, std::shared_ptr<const HistoryStore> history, LabelMode labels)
      : inputs{std::move(entry), std::move(history), nullptr, labels} {}
  // Whether the machine has a Neural Engine to show: its last snapshot reads one's power.
  static bool shows(const MachineEntry& entry);
  std::vector<SectionTile> tiles(bool chartsLive) const;
  bool operator==(const GPUSection&) const = default;
  View body(BodyContext& cx) const;
};

struct MemorySection {
  SectionInputs inputs;
  MemorySection(MachineEntry entry, std::shared_ptr<const HistoryStore> history, AppIconProviding* icons, LabelMode labels)
      : inputs{std::move(entry), std::move(history), icons, labels} {}
  std::vector<SectionTile> tiles(bool chartsLive) const;
  bool operator==(const MemorySection&) const = default;
  View body(BodyContext& cx) const;
};

struct DiskSection {
  SectionInputs inputs;
  DiskSection(MachineEntry entry, AppIconProviding* icons, LabelMode labels) : inputs{std::move(entry), nullptr, icons, labels} {}
  std::vector<SectionTile> tiles(bool chartsLive) const;
  bool operator==(const DiskSection&) const = default;
  View body(BodyContext& cx) const;
};

}  // namespace vorbel
