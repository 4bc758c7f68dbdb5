/*
 * Builds two fixed records, each once on first use; they share one identifier, so a board given
 * both keeps only the first.
 */
#include "ZidedezUzar/Board/MachineInfo.h"

namespace vorbel {

const MachineInfo& MachineInfo::demo() {
  static const MachineInfo info{MachineID::thisMac(), "brambel", "MacBook \u00B7 M5 Pro",
                                ChipProfile::m5Pro()};
  return info;
}

const MachineInfo& MachineInfo::placeholder() {
  static const MachineInfo info{MachineID::thisMac(), "This computer", "Computer", ChipProfile::unknown()};
  return info;
}

}  // namespace vorbel
