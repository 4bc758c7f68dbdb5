#pragma once
// What every form of machine card draws: one machine's name and second line, whether it is
// live, waiting, offline or not set up, its status look, its headline readings already
// formatted, and its CPU and GPU load of the last five minutes. Built from the machine's board
// entry (and its history) at an instant; rebuilt on every board change and compared with the
// previous model so views redraw only when something they show changed.
#include "MonitorUI/CardModel/CardReading.h"
#include "MonitorUI/CardModel/LastSeenFormat.h"
#include "MonitorUI/CardModel/StateLook.h"
#include "MonitorUI/Theme/ColorToken.h"
#include "Platform/Base/Clock.h"
#include "ZidedezUzar/Board/MachineEntry.h"
#include "ZidedezUzar/Snapshot/StatText.h"

#include <optional>
#include <string>
#include <vector>

namespace vorbel {

class HistoryStore;

struct MachineCardModel {
  enum class Presence { live, waiting, offline, notSetUp };

  // The length of the load histories, in seconds.
  static constexpr int sparklineSeconds = 300;

  MachineID id;
  std::string name;
  std::string subline;
  Presence presence = Presence::waiting;
  StateLook status;
  std::optional<StateLook> pill;  // none: no pill
  bool isOldReading = false;      // set by the desktop widgets on cards they mark as old
  std::optional<std::string> asOfText;
  CardReading cpuTemp;
  CardReading gpuTemp;
  StatText fans;
  CardReading cpuLoad;
  CardReading gpuLoad;
  CardReading memoryPressure;
  std::optional<std::string> memoryUsed;        // "12.3 GB used"
  std::optional<std::string> memoryUsedAmount;  // "12.3 GB"
  double memoryBar = 0;                         // 0...1
  StatText networkDown;
  StatText networkUp;
  StatText diskFree;
  std::vector<std::optional<double>> cpuLoadHistory;  // oldest first, one value a second
  std::vector<std::optional<double>> gpuLoadHistory;
  MachineEntry entry;  // as checked at `now`

  // Reads the last five minutes of CPU and GPU load from the store (none: empty histories).
  static MachineCardModel make(const MachineEntry& entry, const HistoryStore* history, Instant now,
                               const LastSeenFormat& lastSeenFormat);
  static MachineCardModel build(const MachineEntry& entry, std::vector<std::optional<double>> cpuLoadHistory,
                                std::vector<std::optional<double>> gpuLoadHistory, Instant now,
                                const LastSeenFormat& lastSeenFormat);

  bool canExpand() const { return presence != Presence::notSetUp; }
  bool sparklinesAreFlat() const { return presence != Presence::live; }
  // For icons without a heat level (fans, network, disk).
  ColorToken neutralIconColor() const { return presence == Presence::live ? ColorToken::iconNeutral : ColorToken::off; }
  // The name, with the pill's word, the as-of caption or "Not set up" after a comma.
  std::string spokenTitle() const;
  // Whether the live machine has a battery; none unless live with a snapshot.
  std::optional<bool> hasBattery() const;

  bool operator==(const MachineCardModel&) const = default;
};

}  // namespace vorbel
