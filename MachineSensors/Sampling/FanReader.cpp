/*
 * Reads the fan count from the controller, then the speed and limits of each fan in turn, and
 * returns either the complete list or none.
 */
#include "MachineSensors/Sampling/FanReader.h"

#include <cmath>
#include <string>

namespace vorbel {
namespace {

std::optional<double> numberOf(const SMCReadResult& result) {
  const auto* value = std::get_if<SMCValue>(&result);
  return value ? value->number() : std::nullopt;
}

}  // namespace

std::optional<std::vector<FanReading>> FanReader::read() {
  return smc_->use(std::optional<std::vector<FanReading>>(),
                   [](SMCKeyTable& keys) { return readFans(keys); });
}

std::optional<std::vector<FanReading>> FanReader::readFans(SMCKeyReader& keys) {
  const SMCReadResult count = keys.read("FNum");
  // A missing count key means no fans; a count that is there but gives no number means a failed
  // read.
  if (std::holds_alternative<SMCNoSuchKey>(count)) return std::vector<FanReading>();
  const auto fans = numberOf(count);
  if (!fans || *fans < 0 || *fans > maxFans) return std::nullopt;
  std::vector<FanReading> readings;
  for (int fan = 0; fan < static_cast<int>(std::floor(*fans)); ++fan) {
    const std::string prefix = "F" + std::to_string(fan);
    const auto rpm = numberOf(keys.read(prefix + "Ac"));
    // One unreadable speed discards the whole list, while a missing limit just stays empty.
    if (!rpm) return std::nullopt;
    const auto min = numberOf(keys.read(prefix + "Mn"));
    const auto max = numberOf(keys.read(prefix + "Mx"));
    readings.push_back({fan, *rpm, min, max});
  }
  return readings;
}

}  // namespace vorbel
