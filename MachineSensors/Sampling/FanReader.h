#pragma once
// The fans part of each snapshot from the controller's fan keys: a list (empty for a machine
// without fans) or none when the fans could not be read.
#include <memory>
#include <optional>
#include <vector>

#include "MachineSensors/Sampling/SMCClient.h"
#include "ZidedezUzar/Snapshot/FanReading.h"

namespace vorbel {

class FanReader {
 public:
  static constexpr double maxFans = 10;

  explicit FanReader(std::shared_ptr<SMCClient> smc) : smc_(std::move(smc)) {}

  std::optional<std::vector<FanReading>> read();
  static std::optional<std::vector<FanReading>> readFans(SMCKeyReader& keys);

 private:
  std::shared_ptr<SMCClient> smc_;
};

}  // namespace vorbel
