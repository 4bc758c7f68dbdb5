/*
 * Tests how machine readings enter a speed test. A collector stamps each reading with the time
 * since its clock started and hands out a sorted trace, a sampler passes a source's snapshots to a
 * callback until it is stopped, and the machine's facts are read from system files. The clock and
 * the file tree are replaced by ones the test controls, and the sampler gets a source filled
 * beforehand, so no real sensor is needed.
 */
#include "SpeedTestEngine/TraceCollector.h"

#include <gtest/gtest.h>

#include "SpeedTestEngine/MachineSampler.h"
#include "SpeedTestEngine/SpeedTestMachine.h"
#include "Support/FixtureTree.h"
#include "ZidedezUzar/Snapshot/MetricsSnapshot.h"

namespace vorbel {
namespace {

TEST(TraceCollectorTests, StampsSamplesOnTheTestClockAndSortsThem) {
  // Shared with the clock's closure, so the test moves time by writing through the pointer. The
  // clock counts from this value.
  auto now = std::make_shared<std::uint64_t>(1'000'000'000);
  TraceCollector trace(SpeedTestClock{[now] { return *now; }});
  const auto at = [&](std::uint64_t ns, double load) {
    *now = ns;
    MachineReadings readings;
    readings.gpuLoad = load;
    trace.record(readings);
  };
  // Times are cut to whole milliseconds: 999,999 ns after the start is still 0.
  at(1'000'999'999, 0.1);
  at(1'003'000'000, 0.2);
  at(1'001'000'000, 0.3);
  // Lies 1 ms before the start; the stamp becomes 0, where a plain unsigned subtraction would wrap
  // to a huge number.
  at(999'000'000, 0.4);
  at(1'003'500'000, 0.5);
  const std::vector<TraceSample> samples = trace.finish();
  std::vector<std::pair<std::uint64_t, double>> seen;
  for (const TraceSample& s : samples) seen.emplace_back(s.elapsedMs, *s.readings.gpuLoad);
  // Samples with equal stamps keep the order they were recorded in: 0.1 before 0.4, and 0.2 before
  // 0.5.
  EXPECT_EQ(seen, (std::vector<std::pair<std::uint64_t, double>>{{0, 0.1}, {0, 0.4}, {1, 0.3}, {3, 0.2}, {3, 0.5}}));

  at(1'010'000'000, 0.9);
  EXPECT_EQ(trace.finish(), samples) << "nothing is recorded after finishing";
  EXPECT_TRUE(TraceCollector(SpeedTestClock{[] { return 7u; }}).finish().empty());
}

// A source whose updates the test hands in one by one.
class HandFedSource final : public MachineSource {
 public:
  const MachineInfo& machine() const override { return info_; }
  // Sends everything before anyone reads, which works because the channel has no size limit. The
  // queued updates are moved out, so fill the queue before each start.
  MachineUpdateStream updates() override {
    auto channel = UnboundedChannel<MachineUpdate>::make();
    for (MachineUpdate& update : queued) channel.sender.send(std::move(update));
    // The sender stays open: the stream only ends when the sampler is stopped.
    sender_ = std::make_unique<ChannelSender<MachineUpdate>>(std::move(channel.sender));
    return MachineUpdateStream(std::move(channel.receiver), Task());
  }
  std::vector<MachineUpdate> queued;

 private:
  MachineInfo info_;
  std::unique_ptr<ChannelSender<MachineUpdate>> sender_;
};

TEST(SourceSamplerTests, HandsOnSnapshotsOnlyAndStopsAtOnce) {
  auto source = std::make_shared<HandFedSource>();
  MetricsSnapshot snapshot;
  snapshot.lowPowerMode = true;
  // The offline update carries no snapshot, so three updates lead to two calls.
  source->queued = {{MachineID{"this-mac"}, MachineStatus::live, snapshot},
                    {MachineID{"this-mac"}, MachineStatus::offline, std::nullopt},
                    {MachineID{"this-mac"}, MachineStatus::live, snapshot}};
  SourceSampler sampler(source);
  sampler.stop();  // before start: nothing to do

  std::mutex mutex;
  std::condition_variable arrived;
  int delivered = 0;
  sampler.start([&](const MetricsSnapshot& s) {
    EXPECT_EQ(s.lowPowerMode, true);
    // Guards the counter, as the callback may run on another thread than the test.
    std::lock_guard lock(mutex);
    ++delivered;
    arrived.notify_all();
  });
  {
    // The lock ends with this block, before stop(), so a callback still waiting for it cannot hold
    // up the stop. The predicate also covers snapshots that arrived before the wait began.
    std::unique_lock lock(mutex);
    ASSERT_TRUE(arrived.wait_for(lock, std::chrono::seconds(10), [&] { return delivered == 2; }));
  }
  sampler.stop();  // returns although the source would wait for more
  sampler.stop();
  // Read without the lock, which relies on no callback running once stop() has returned.
  EXPECT_EQ(delivered, 2);
}

TEST(SpeedTestMachineTests, FactsOfThisMachine) {
  // 17,179,869,184 is 16 times 2^30. A size of 0 means unknown and gives no value.
  EXPECT_EQ(SpeedTestMachine::gibibytes(17'179'869'184u), 16.0);
  EXPECT_EQ(SpeedTestMachine::gibibytes(0), std::nullopt);

  testing::FixtureTree root;
  root.write("proc/cpuinfo", "processor\t: 0\nmodel name\t: AMD Ryzen 7 7840U w/ Radeon 780M Graphics\n");
  root.write("etc/os-release", "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
  const SpeedTestMachine machine = SpeedTestMachine::current([] { return true; }, root.root());
  EXPECT_EQ(machine.chip, "AMD Ryzen 7 7840U w/ Radeon 780M Graphics");
  EXPECT_EQ(machine.gpuCores, std::nullopt);
  // The name comes from PRETTY_NAME and not NAME. What follows "Linux " is left open because it
  // depends on the machine running the test.
  EXPECT_TRUE(machine.osVersion.starts_with("Debian GNU/Linux 12 (bookworm), Linux ")) << machine.osVersion;
  EXPECT_EQ(machine.lowPowerMode, true);
  // The test writes no memory size to the tree, so only the presence of a positive figure is
  // checked.
  EXPECT_TRUE(machine.ramGiB && *machine.ramGiB > 0);
}

}  // namespace
}  // namespace vorbel
