/*
 * Describes one made-up machine and starts a sample loop for each stream requested. Every stream
 * gets its own generator, so streams share no random state, and each tick becomes one live update.
 */
#include "MockSource/MockMachineSource.h"

#include <random>
#include <utility>

#include "MockSource/MockGenerator.h"
#include "ZidedezUzar/Board/SampleLoop.h"

namespace vorbel {

namespace {

std::uint64_t systemRandomSeed() {
  std::random_device device;  // the kernel's random source on Linux
  // Each call yields 32 bits, so two are joined to fill the 64-bit seed.
  return (static_cast<std::uint64_t>(device()) << 32) | static_cast<std::uint64_t>(device());
}

}  // namespace

// Keeps only the addresses of the clocks, not copies.
MockMachineSource::MockMachineSource(MachineInfo machine, std::optional<std::uint64_t> seed,
                                     Duration interval, bool forceHot, const Clock& clock,
                                     const WallClock& wallClock)
    : machine_(std::move(machine)),
      seed_(seed),
      interval_(interval),
      forceHot_(forceHot),
      clock_(&clock),
      wallClock_(&wallClock) {}

MockMachineSource MockMachineSource::forApp() {
  MachineInfo machine = MachineInfo::demo();
  machine.name = "Demo";
  return MockMachineSource(std::move(machine), std::nullopt, std::chrono::seconds(1), false);
}

std::string MockMachineSource::historyName() const {
  return machine_.id.rawValue + (forceHot_ ? "-mock-hot" : "-mock");
}

MachineUpdateStream MockMachineSource::updates() {
  // Chosen once per call: a fixed seed makes every stream replay the same random sequence, while
  // none gives each stream its own.
  const std::uint64_t seed = seed_ ? *seed_ : systemRandomSeed();
  // The lambdas capture copies of the id, flag and seed, so they do not refer back to this source.
  return SampleLoop::stream(
      interval_, *clock_,
      [id = machine_.id, hot = forceHot_, seed] { return MockGenerator(id, hot, seed); },
      [id = machine_.id](MockGenerator& generator, WallTime tick,
                         std::stop_token) -> std::optional<MachineUpdate> {
        return MachineUpdate{id, MachineStatus::live, generator.next(tick)};
      },
      *wallClock_);
}

}  // namespace vorbel
