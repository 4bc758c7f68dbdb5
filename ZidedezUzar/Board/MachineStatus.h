#pragma once
// Where a machine stands on the board.
#include "Platform/Base/RawValueEnum.h"

namespace vorbel {

enum class MachineStatus {
  waiting,   // known, no sample heard yet
  live,      // samples are arriving
  offline,   // its stream ended, or it was silent too long
  notSetUp,  // listed but not set up to report; the board never changes this on its own
};

template <>
struct RawValues<MachineStatus> {
  static constexpr std::array<std::string_view, 4> values{"waiting", "live", "offline",
                                                          "notSetUp"};
};

}  // namespace vorbel
