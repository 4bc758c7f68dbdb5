#pragma once
// The top-apps tiles of an expanded card: the apps holding the most memory, the busiest on
// disk, and those using the GPU. Each keeps the sampler's order, shows at most five rows
// identified by position, and says why when it has none. The lists hold the user's own apps
// only, and say so when empty or short.
#include "MonitorUI/Charts/LiveLevelMotion.h"
#include "Platform/ViewKit/View.h"
#include "ZidedezUzar/Board/MachineEntry.h"
#include "ZidedezUzar/Snapshot/LabelMode.h"
#include "ZidedezUzar/Snapshot/StatText.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vorbel {

class AppIconProviding;

// The states every list shows in place of rows.
struct TileOffline { bool operator==(const TileOffline&) const = default; };
struct TileNoReading { bool operator==(const TileNoReading&) const = default; };
struct TileQuiet { bool operator==(const TileQuiet&) const = default; };  // a reading with nothing to list

struct Tile24TopMemoryAppsModel {
  struct Row {
    int slot = 0;
    std::int32_t pid = 0;
    std::string name;
    std::optional<std::string> bundleID;
    std::optional<std::string> detail;  // "3 processes"
    StatText value;
    double barShare = 0;
    std::string spokenLabel() const;  // "Mail, 3 processes, 1.2 GB"
    bool operator==(const Row&) const = default;
  };
  using Content = std::variant<std::vector<Row>, TileOffline, TileNoReading, TileQuiet>;  // quiet: "No memory use from your apps"
  Content content;
  std::optional<std::string> leftoverLine;

  Tile24TopMemoryAppsModel(const std::optional<ProcessStats>& processes, bool offline);
  explicit Tile24TopMemoryAppsModel(const MachineEntry& entry);
  bool operator==(const Tile24TopMemoryAppsModel&) const = default;
};

struct Tile26TopDiskAppsModel {
  struct Row {
    int slot = 0;
    std::int32_t pid = 0;
    std::string name;
    std::optional<std::string> bundleID;
    std::optional<std::string> detail;
    StatText total;  // reads plus writes per second
    double barShare = 0;
    std::string spokenLabel;  // "Photos, 3 processes, reads 2.4 MB/s, writes 120 KB/s"
    // `scale` in bytes per second.
    Row(int slot, const ProcessUsage& usage, double scale);
    bool operator==(const Row&) const = default;
  };
  using Content = std::variant<std::vector<Row>, TileOffline, TileNoReading, TileQuiet>;  // quiet: "No disk activity from your apps"
  Content content;

  Tile26TopDiskAppsModel(const std::optional<ProcessStats>& processes, bool offline);
  explicit Tile26TopDiskAppsModel(const MachineEntry& entry);
  bool operator==(const Tile26TopDiskAppsModel&) const = default;
};

struct Tile27TopGPUAppsModel {
  enum class Use { using_, aLot };
  struct Row {
    int slot = 0;
    std::int32_t pid = 0;
    std::string name;
    std::optional<std::string> bundleID;
    Use use = Use::using_;
    bool operator==(const Row&) const = default;
  };
  struct Measuring { bool operator==(const Measuring&) const = default; };
  struct NotReported { bool operator==(const NotReported&) const = default; };  // the machine gives no GPU use
  using Content = std::variant<std::vector<Row>, TileOffline, TileNoReading, Measuring, NotReported, TileQuiet>;
  Content content;

  static std::string word(Use use);  // "Using the GPU", "Using the GPU a lot"
  // `gpuUseUnreported`: the machine is known not to report its GPU use, so a reading without a
  // GPU list will never get one.
  Tile27TopGPUAppsModel(const std::optional<ProcessStats>& processes, bool offline, bool gpuUseUnreported = false);
  explicit Tile27TopGPUAppsModel(const MachineEntry& entry);
  bool operator==(const Tile27TopGPUAppsModel&) const = default;
};

struct Tile24TopMemoryApps {
  Tile24TopMemoryAppsModel model;
  LiveChartMachine machine;  // without the sample's time: the rows move only when they change
  AppIconProviding* icons = nullptr;
  LabelMode labels = LabelMode::both;
  Tile24TopMemoryApps(const MachineEntry& entry, AppIconProviding* icons, LabelMode labels)
      : model(entry), machine(LiveChartMachine::still(entry)), icons(icons), labels(labels) {}
  View body(BodyContext& cx) const;
  bool operator==(const Tile24TopMemoryApps&) const = default;
};

struct Tile26TopDiskApps {
  Tile26TopDiskAppsModel model;
  LiveChartMachine machine;  // without the sample's time: the rows move only when they change
  AppIconProviding* icons = nullptr;
  LabelMode labels = LabelMode::both;
  Tile26TopDiskApps(const MachineEntry& entry, AppIconProviding* icons, LabelMode labels)
      : model(entry), machine(LiveChartMachine::still(entry)), icons(icons), labels(labels) {}
  View body(BodyContext& cx) const;
  bool operator==(const Tile26TopDiskApps&) const = default;
};

struct Tile27TopGPUApps {
  Tile27TopGPUAppsModel model;
  LiveChartMachine machine;  // without the sample's time: the rows move only when they change
  AppIconProviding* icons = nullptr;
  LabelMode labels = LabelMode::both;
  Tile27TopGPUApps(const MachineEntry& entry, AppIconProviding* icons, LabelMode labels)
      : model(entry), machine(LiveChartMachine::still(entry)), icons(icons), labels(labels) {}
  View body(BodyContext& cx) const;
  bool operator==(const Tile27TopGPUApps&) const = default;
};

}  // namespace vorbel
