/*
 * Checks how kernel counters in text files become rates per second, and how the size of a volume
 * is read. Most tests write small proc and sys files into a temporary tree, point a reader at its
 * root and move a fake clock by hand. A reader remembers the counters and the time of its last
 * read, so the order is always the same: write, read once to store a base, advance the clock,
 * write again, read the rate. Changing that order changes the interval, and with it the expected
 * numbers. The volume test asks the real file system instead.
 */
#include <gtest/gtest.h>

#include "FixtureTree.h"
#include "MachineSensors/Sampling/ActivityReaders.h"
#include "MachineSensors/Sampling/VolumeCapacity.h"
#include "Platform/Base/FakeClock.h"

namespace vorbel {
namespace {

using namespace std::chrono_literals;
using testing::FixtureTree;

// One line in the layout of /proc/diskstats. Sectors read are the sixth field and sectors written
// the tenth; the other numbers are filler.
std::string diskLine(const std::string& name, std::uint64_t sectorsRead, std::uint64_t sectorsWritten) {
  return "   8       0 " + name + " 10 0 " + std::to_string(sectorsRead) + " 5 20 0 " +
         std::to_string(sectorsWritten) + " 7 0 9 12 0 0 0 0 0 0\n";
}

// Only the byte columns count: a line is unreadable when one of them is, whatever the others hold.
TEST(KernelCounterTextTest, TakesTheByteColumnsOfDiskAndInterfaceLines) {
  using Disk = CounterLine<DiskCounters>;
  using Interface = CounterLine<InterfaceCounters>;
  // Counting after the name, the third and seventh columns matter, in sectors of 512 bytes: 3 and
  // 7 become 1536 and 3584 bytes. The line of sda1 may end right after the seventh column, but
  // sda2 stops one short. An unreadable line keeps its name with no counters, so it is not
  // mistaken for a disk that is absent.
  EXPECT_EQ(parseDiskstats(" 8 0 sda 1 2 3 4 5 6 7 8 9 10 11\n"
                           " 8 1 sda1 x x 3 x x x 7\n"
                           " 8 2 sda2 1 2 3 4 5 6\n"
                           " 8 3 sda3 1 2 -3 4 5 6 7\n"),
            (std::vector<Disk>{{"sda", DiskCounters{3 * 512, 7 * 512}},
                               {"sda1", DiskCounters{3 * 512, 7 * 512}},
                               {"sda2", std::nullopt},
                               {"sda3", std::nullopt}}));
  // The first and ninth columns after the colon count. Eight columns are too few, and neither a
  // plus sign nor trailing letters pass as a number. The two heading lines give no entry.
  EXPECT_EQ(parseNetDev("Inter-| Receive | Transmit\n face |bytes packets|bytes packets\n"
                        "  eth0: 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16\n"
                        "  eth1: 1 x x x x x x x 9\n"
                        "  eth2: 1 2 3 4 5 6 7 8\n"
                        "  eth3:+1 2 3 4 5 6 7 8 9a\n"),
            (std::vector<Interface>{{"eth0", InterfaceCounters{1, 9, 0}},
                                    {"eth1", InterfaceCounters{1, 9, 0}},
                                    {"eth2", std::nullopt},
                                    {"eth3", std::nullopt}}));
}

TEST(DiskActivityReaderTest, RatesWholePhysicalDisksOnly) {
  // A disk counts when its folder in sys/block holds a device entry. loop0 has a folder without
  // one, and the partition vda1 has no folder there at all.
  FixtureTree tree;
  tree.folder("sys/block/vda/device").folder("sys/block/nvme0n1/device").folder("sys/block/loop0");
  FakeClock clock;
  DiskActivityReader reader(tree.root(), clock);
  tree.write("proc/diskstats", diskLine("loop0", 0, 0) + diskLine("vda", 100, 200) +
                                   diskLine("vda1", 100, 200) + diskLine("nvme0n1", 1000, 0));
  EXPECT_EQ(reader.read(), std::nullopt);  // the first read only stores counters

  clock.advance(2s);
  tree.write("proc/diskstats", diskLine("loop0", 9000, 9000) + diskLine("vda", 300, 600) +
                                   diskLine("vda1", 300, 600) + diskLine("nvme0n1", 1000, 0));
  // Only vda moved among the disks that count: 200 sectors read in 2 seconds make 51200 bytes per
  // second, and 400 written make 102400. Had the partition vda1 been added, its traffic would
  // count twice.
  EXPECT_EQ(reader.read(), (DiskActivity{200.0 * 512 / 2, 400.0 * 512 / 2}));

  // nvme0n1 restarted its counters: it sits this interval out while vda still counts.
  clock.advance(1s);
  tree.write("proc/diskstats", diskLine("vda", 310, 600) + diskLine("nvme0n1", 10, 10));
  // The reads of nvme0n1 fell from 1000 to 10, so its writes are left out too, although they rose
  // from 0 to 10. What remains is vda with 10 sectors in one second.
  EXPECT_EQ(reader.read(), (DiskActivity{10.0 * 512, 0}));
}

TEST(DiskActivityReaderTest, IntervalsOutsideZeroToFiveSecondsGiveNoRate) {
  FixtureTree tree;
  tree.folder("sys/block/sda/device").write("proc/diskstats", diskLine("sda", 0, 0));
  FakeClock clock;
  DiskActivityReader reader(tree.root(), clock);
  reader.read();
  EXPECT_EQ(reader.read(), std::nullopt);  // no time passed
  clock.advance(6s);
  EXPECT_EQ(reader.read(), std::nullopt);
  clock.advance(1s);
  // The read after 6 seconds gave no rate but still stored its counters and time. Otherwise this
  // interval would be 7 seconds and give nothing. A quiet disk has a rate of zero, which is not
  // the same as having no rate.
  EXPECT_EQ(reader.read(), (DiskActivity{0, 0}));
  std::filesystem::remove(tree.root() / "proc/diskstats");
  EXPECT_EQ(DiskActivityReader(tree.root(), clock).read(), std::nullopt);
}

// Running byte totals for one interface, not rates.
struct Link {
  std::string name;
  std::uint64_t in, out;
};

// Seven filler columns follow the received bytes, so that the sent bytes land in the ninth column,
// where parseNetDev looks for them.
std::string netDev(const std::vector<Link>& links) {
  std::string text =
      "Inter-|   Receive                                                |  Transmit\n"
      " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets errs "
      "drop fifo colls carrier compressed\n";
  for (const Link& link : links) {
    text += "  " + link.name + ": " + std::to_string(link.in) + " 1 0 0 0 0 0 0 " +
            std::to_string(link.out) + " 1 0 0 0 0 0 0\n";
  }
  return text;
}

// Writes what sys/class/net says of one interface. Calling it again overwrites the three files,
// which is how a test changes a link between reads; a device folder, once made, stays.
void writeInterface(FixtureTree& tree, const std::string& name, bool physical,
                    const std::string& flags, const std::string& state, int carrierChanges = 1) {
  const std::string folder = "sys/class/net/" + name + "/";
  if (physical) tree.folder(folder + "device");
  tree.write({{folder + "flags", flags + "\n"},
              {folder + "operstate", state + "\n"},
              {folder + "carrier_changes", std::to_string(carrierChanges) + "\n"}});
}

// Each test gets a new tree with the same five interfaces and its own clock. Of these only eth0
// and wlan0 are both physical and running.
class NetworkReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    writeInterface(tree, "eth0", true, "0x1003", "up");
    writeInterface(tree, "wlan0", true, "0x1003", "up");
    // The same flags as eth0, so only the operstate file tells that it is not running.
    writeInterface(tree, "enp3s0", true, "0x1003", "down");  // up but not running
    writeInterface(tree, "lo", false, "0x9", "unknown");
    writeInterface(tree, "docker0", false, "0x1003", "up");
  }
  FixtureTree tree;
  FakeClock clock;
};

TEST_F(NetworkReaderTest, RatesPhysicalInterfacesThatAreUpAndRunning) {
  NetworkReader reader(tree.root(), clock);
  tree.write("proc/net/dev", netDev({{"lo", 0, 0}, {"eth0", 1000, 500}, {"wlan0", 0, 0},
                                     {"enp3s0", 0, 0}, {"docker0", 0, 0}}));
  EXPECT_EQ(reader.read(), std::nullopt);
  clock.advance(2s);
  tree.write("proc/net/dev", netDev({{"lo", 9999, 9999}, {"eth0", 251000, 50500}, {"wlan0", 0, 0},
                                     {"enp3s0", 9999, 9999}, {"docker0", 9999, 9999}}));
  // eth0 received 250000 more bytes and sent 50000 more, over 2 seconds. wlan0 adds zero, and the
  // 9999 bytes of the other three must not show.
  EXPECT_EQ(reader.read(), (NetworkStats{125000, 25000}));
}

TEST_F(NetworkReaderTest, ALinkThatBouncedSitsOutAndFallingCountersGiveNothing) {
  NetworkReader reader(tree.root(), clock);
  tree.write("proc/net/dev", netDev({{"eth0", 1000, 1000}, {"wlan0", 1000, 1000}}));
  reader.read();
  clock.advance(1s);
  // The change count goes from 1 to 3, which marks the break in the link. wlan0 is left out of
  // this interval and eth0 alone gives the 1000 and 500.
  writeInterface(tree, "wlan0", true, "0x1003", "up", 3);  // went down and up again
  tree.write("proc/net/dev", netDev({{"eth0", 2000, 1500}, {"wlan0", 10, 10}}));
  EXPECT_EQ(reader.read(), (NetworkStats{1000, 500}));

  clock.advance(1s);
  tree.write("proc/net/dev", netDev({{"eth0", 1500, 1500}, {"wlan0", 20, 20}}));
  // Here a falling counter on a link that did not bounce voids the whole read, even though wlan0
  // rose by 10. The disk reader instead drops only the disk concerned.
  EXPECT_EQ(reader.read(), std::nullopt);
  clock.advance(1s);
  tree.write("proc/net/dev", netDev({{"eth0", 1600, 1600}, {"wlan0", 30, 30}}));
  // The voided read still became the new base: eth0 adds 100 from 1500 and wlan0 adds 10 from 20.
  EXPECT_EQ(reader.read(), (NetworkStats{110, 110}));
}

// A read of several pages can meet an interface twice while interfaces come and go; the first
// line stands, on the first read and on those after it.
TEST_F(NetworkReaderTest, AnInterfaceListedTwiceCountsOnce) {
  NetworkReader reader(tree.root(), clock);
  tree.write("proc/net/dev", netDev({{"eth0", 1000, 1000}, {"docker0", 0, 0}, {"eth0", 1000, 1000}, {"docker0", 0, 0}}));
  EXPECT_EQ(reader.read(), std::nullopt);
  clock.advance(1s);
  tree.write("proc/net/dev", netDev({{"eth0", 3000, 2000}, {"docker0", 5, 5}, {"eth0", 3100, 2100}, {"docker0", 9, 9}}));
  // The first line of eth0 gives 3000 - 1000 and 2000 - 1000. Taking the last line would give 2100
  // and 1100, and adding both would give more still.
  EXPECT_EQ(reader.read(), (NetworkStats{2000, 1000}));
}

TEST(SwapActivityReaderTest, PagesSwappedOutPerSecond) {
  FixtureTree tree;
  FakeClock clock;
  // The last argument is the page size in bytes, by which the counted pages are multiplied.
  SwapActivityReader reader(tree.root(), clock, 16384);
  tree.write("proc/vmstat", "pswpin 5\npswpout 1000\n");
  EXPECT_EQ(reader.read(), std::nullopt);
  clock.advance(1s);
  tree.write("proc/vmstat", "pswpin 5\npswpout 1010\n");
  // Ten pages of 16384 bytes in one second. Pages swapped in play no part.
  EXPECT_EQ(reader.read(), (SwapActivity{163840}));
  clock.advance(1s);
  tree.write("proc/vmstat", "pswpin 5\npswpout 900\n");
  EXPECT_EQ(reader.read(), std::nullopt);
  clock.advance(1s);
  tree.write("proc/vmstat", "pswpin 5\n");  // no counter: the next read starts afresh
  EXPECT_EQ(reader.read(), std::nullopt);
  clock.advance(1s);
  tree.write("proc/vmstat", "pswpout 900\n");
  // Had the 900 from two reads ago been kept as the base, this would be a rate of zero. The read
  // without a counter dropped it, so this one only stores a new base.
  EXPECT_EQ(reader.read(), std::nullopt);
}

// The sizes are those of whatever volume holds the temporary tree, so only their relations can be
// checked. The wall clock stands still, which lets the read time be compared exactly.
TEST(VolumeCapacityTest, ReadsTheVolumeWithTheReadTime) {
  FixtureTree tree;
  FakeWallClock wall(WallTime(std::chrono::milliseconds(1'700'000'000'000)));
  const auto disk = readRootVolumeCapacity(tree.root(), wall);
  ASSERT_TRUE(disk);
  EXPECT_GT(disk->totalBytes, 0u);
  EXPECT_LE(disk->freeBytes, disk->totalBytes);
  EXPECT_EQ(disk->rawFreeBytes, disk->freeBytes);
  EXPECT_EQ(disk->readAt, wall.now());
  EXPECT_TRUE(readRawFreeBytes(tree.root()));
  // A path that does not exist gives no value, instead of a volume of zero bytes.
  EXPECT_EQ(readRootVolumeCapacity(tree.root() / "missing", wall), std::nullopt);
  EXPECT_EQ(readRawFreeBytes(tree.root() / "missing"), std::nullopt);
}

}  // namespace
}  // namespace vorbel
