#pragma once
// Which of the user's apps keep the machine awake or its display on right now, from the
// inhibitor locks that processes hold through logind. Called by a poller (every 30 seconds
// while the detail window lives), not by the sampling tick; reads never overlap.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "MachineSensors/Sampling/ProcessFilter.h"
#include "MachineSensors/Sampling/ProcessIdentity.h"
#include "MachineSensors/Sampling/ProcessName.h"
#include "ZidedezUzar/Snapshot/SleepHolds.h"

namespace vorbel {

// The platform queries, replaceable in tests.
struct SleepAssertionSystem {
  struct List {
    std::vector<std::int32_t> pids;  // processes holding inhibitors, in the order listed
    std::function<std::vector<std::string>(std::int32_t)> types;  // what each pid inhibits
  };
  std::function<std::optional<List>()> list;
  std::function<std::optional<std::vector<std::uint32_t>>(std::int32_t)> owners;  // effective, real
  std::function<std::optional<ProcessIdentity>(std::int32_t)> identity;
  std::function<std::uint32_t()> uid;

  // logind's blocking inhibitors and the processes under `root`/proc.
  static SleepAssertionSystem live(const std::filesystem::path& root = "/");
};

// The kind an inhibited operation counts as: "sleep" keeps the machine awake, "idle" keeps the
// display on; other operations (shutdown, lid and key handling) are not counted.
std::optional<SleepHolds::Kind> sleepHoldKind(std::string_view type);

class SleepAssertionReader {
 public:
  explicit SleepAssertionReader(SleepAssertionSystem system = SleepAssertionSystem::live(),
                                ProcessFilter filter = ProcessFilter::standard())
      : filter_(std::move(filter)), system_(std::move(system)) {}

  std::optional<SleepHolds> read();

 private:
  std::mutex mutex_;
  ProcessFilter filter_;
  SleepAssertionSystem system_;
};

}  // namespace vorbel
