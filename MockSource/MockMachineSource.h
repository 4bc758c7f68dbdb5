#pragma once
// The data source the application runs on with made-up data: one machine whose stream yields a
// fresh MockGenerator snapshot every interval. Its history name ends in "-mock" (and "-hot"
// for a hot source), which keeps the made-up samples out of the machine's real history and
// tells the application the machine is made up.
#include <cstdint>
#include <optional>
#include <string>

#include "Platform/Base/Clock.h"
#include "Platform/Base/WallClock.h"
#include "ZidedezUzar/Board/MachineSource.h"

namespace vorbel {

class MockMachineSource final : public MachineSource {
 public:
  // `seed` none: each stream starts from 8 bytes of the system's random source. The clocks
  // must outlive every stream.
  MockMachineSource(MachineInfo machine, std::optional<std::uint64_t> seed, Duration interval,
                    bool forceHot, const Clock& clock = ContinuousClock::shared(),
                    const WallClock& wallClock = SystemWallClock::shared());

  // The source the application builds for "-mock": the demo machine named "Demo", a new
  // seed for each stream, one sample a second, not hot.
  static MockMachineSource forApp();

  const MachineInfo& machine() const override { return machine_; }
  std::string historyName() const override;
  MachineUpdateStream updates() override;

  const std::optional<std::uint64_t>& seed() const { return seed_; }
  Duration interval() const { return interval_; }
  bool forceHot() const { return forceHot_; }

 private:
  MachineInfo machine_;
  std::optional<std::uint64_t> seed_;
  Duration interval_;
  bool forceHot_;
  const Clock* clock_;
  const WallClock* wallClock_;
};

}  // namespace vorbel
