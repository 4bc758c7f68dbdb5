/*
 * Formats the bytes and parses the number back, which carries over the text's rounding; 0 if it
 * cannot be read.
 */
#include "MonitorModel/Settings/ShownMemoryNumber.h"

#include "ZidedezUzar/Snapshot/StatFormat.h"

namespace vorbel {

double shownMemoryNumber(std::uint64_t bytes) {
  return StatFormat::figure(StatFormat::memoryText(bytes).number).value_or(0);
}

}  // namespace vorbel
