/*
 * Checks how Linux CPU and memory figures are drawn from kernel text: the number, meminfo and stat
 * parsers are tested alone, then CPUMemoryReader runs over a folder of fixture files used as the
 * file system root. A core's load is a difference between two counter samples held by one reader,
 * so the reader tests write proc/stat, read once for a baseline, rewrite the file and read again.
 * The sys files beside it decide whether a core is classed as performance, efficiency or general,
 * and several tests change them between reads to see when the reader looks again.
 */
#include <gtest/gtest.h>

#include <limits>
#include <map>

#include "FixtureTree.h"
#include "MachineSensors/Sampling/CPUMemoryReader.h"
#include "MachineSensors/Sampling/Linux/CPUTopology.h"
#include "MachineSensors/Sampling/Linux/KernelText.h"
#include "MachineSensors/Sampling/Linux/MemInfo.h"
#include "MachineSensors/Sampling/Linux/ProcStat.h"
#include "Platform/Base/Log.h"

namespace vorbel {
namespace {

using testing::FixtureTree;

// user nice system idle iowait irq softirq steal
std::string procStat(const std::vector<std::string>& cpuLines) {
  // The aggregate line carries no CPU number and its figures are unrelated to the lines below it,
  // so a parser that took it for a core would break the size checks.
  std::string text = "cpu  400 0 200 800 0 0 0 0 0 0\n";
  for (std::size_t i = 0; i < cpuLines.size(); ++i) {
    // The CPU number is the position in the list, so the CPUs run from 0 without gaps. A test that
    // needs another order or a missing CPU builds CPUTicks by hand.
    text += "cpu" + std::to_string(i) + " " + cpuLines[i] + "\n";
  }
  return text + "intr 12345 0 0\nctxt 999\n";
}

// Figures are in kB while the parsed values are bytes, so expectations multiply by 1024. There is
// no Zswap line, and SwapFree stands last; the meminfo cases below rely on both.
constexpr const char* meminfo =
    "MemTotal:       16000000 kB\n"
    "MemFree:         4000000 kB\n"
    "MemAvailable:    8000000 kB\n"
    "Buffers:          100000 kB\n"
    "Cached:          3000000 kB\n"
    "SwapCached:            0 kB\n"
    "AnonPages:       5000000 kB\n"
    "Shmem:            200000 kB\n"
    "SReclaimable:     300000 kB\n"
    "SUnreclaim:       150000 kB\n"
    "KernelStack:       20000 kB\n"
    "PageTables:        30000 kB\n"
    "SwapTotal:       2000000 kB\n"
    "SwapFree:        1500000 kB\n";

constexpr const char* calmPressure =
    "some avg10=0.50 avg60=0.10 avg300=0.00 total=1000\n"
    "full avg10=0.00 avg60=0.00 avg300=0.00 total=10\n";

// Writes what a machine needs apart from proc/stat, which a test must add before its first read.
// `present` comes without a newline, as one is appended here.
void writeMachine(FixtureTree& tree, const std::string& present) {
  tree.write({{"proc/meminfo", meminfo},
              {"proc/pressure/memory", calmPressure},
              {"sys/devices/system/cpu/present", present + "\n"}});
}

// The core loads of a reader over the fixture between two /proc/stat texts.
std::vector<CoreStats> loadsBetween(FixtureTree& tree, const std::vector<std::string>& before,
                                    const std::vector<std::string>& after) {
  // The same reader must do both reads, because it holds the first sample to subtract from the
  // second. The result of the first read is dropped: it serves as the baseline.
  tree.write("proc/stat", procStat(before));
  CPUMemoryReader reader(tree.root());
  reader.read();
  tree.write("proc/stat", procStat(after));
  return reader.read().cores;
}

TEST(KernelTextTest, ReadsCPUListsAndKeyedNumbers) {
  // Both ends of a range belong to it, so 0-3 gives four CPUs, and single numbers and ranges may
  // be mixed.
  EXPECT_EQ(KernelText::cpuList("0-3,8,10-11\n"),
            (std::vector<std::int64_t>{0, 1, 2, 3, 8, 10, 11}));
  // An empty text is a valid list of no CPUs, while a reversed range or a letter gives nullopt, so
  // a caller can tell the two apart.
  EXPECT_EQ(KernelText::cpuList(""), std::vector<std::int64_t>{});
  EXPECT_EQ(KernelText::cpuList("3-1"), std::nullopt);
  EXPECT_EQ(KernelText::cpuList("a"), std::nullopt);
  // A range at the very end of the number line ends there (it used to run on past it).
  constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
  EXPECT_EQ(KernelText::cpuList("9223372036854775806-9223372036854775807"),
            (std::vector<std::int64_t>{largest - 1, largest}));
  // Only a whole key at the start of a line counts.
  EXPECT_EQ(KernelText::keyedNumber("nr_pswpout 5\npswpout 7\n", "pswpout "), 7u);
  // A missing key gives nullopt and not 0, which would look like a counter that has not moved.
  EXPECT_EQ(KernelText::keyedNumber("pswpin 5\n", "pswpout "), std::nullopt);
}

// Numbers as the kernel writes them, and everything else refused, the type's range included.
TEST(KernelTextTest, ReadsWholeNumbersOnly) {
  // Both parsers get the same text, and nullopt means refused. 18446744073709551615 is the largest
  // 64-bit unsigned value, so it fits that type alone, and one more is refused by both rather than
  // wrapping to 0. The characters / and : stand right before 0 and right after 9 in ASCII, so they
  // catch a digit test that is off by one.
  struct Case {
    const char* text;
    std::optional<std::uint64_t> unsignedValue;
    std::optional<std::int64_t> signedValue;
  } cases[] = {
      {"0", 0, 0},
      {" 007\n", 7, 7},
      {"+12", 12, 12},
      {"18446744073709551615", std::numeric_limits<std::uint64_t>::max(), std::nullopt},
      {"18446744073709551616", std::nullopt, std::nullopt},
      {"99999999999999999999", std::nullopt, std::nullopt},
      {"9223372036854775807", 9223372036854775807u, std::numeric_limits<std::int64_t>::max()},
      {"-3", std::nullopt, -3},
      {"", std::nullopt, std::nullopt},
      {"+", std::nullopt, std::nullopt},
      {"12a", std::nullopt, std::nullopt},
      {"1 2", std::nullopt, std::nullopt},
      {"/5", std::nullopt, std::nullopt},
      {":5", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KernelText::unsignedNumber(c.text), c.unsignedValue) << '"' << c.text << '"';
    EXPECT_EQ(KernelText::signedNumber(c.text), c.signedValue) << '"' << c.text << '"';
  }
}

// The wanted lines are read wherever they stand; the parse may stop early only once every one
// of them was given, each counted once however often it repeats.
TEST(MemInfoTest, ReadsEveryWantedLineWhereverItStands) {
  const std::string wanted = meminfo;
  // In the repeated-line case MemTotal appears as 5, 16000000 and 7 kB, and the last one wins. A
  // parser that counted lines instead of distinct keys would think it had them all and stop before
  // SwapFree, losing the 9. In the malformed case the bad MemTotal must leave room for the good
  // one later, and Zswap without a unit is taken as 1 byte, not 1024.
  struct Case {
    const char* what;
    std::string text;
    std::optional<std::uint64_t> memTotal, swapFree, zswap;
  } cases[] = {
      {"the kernel's order, zswap last", wanted + "Zswap:   64 kB\nDirectMap4k: 1 kB\n", 16000000ull * 1024,
       1500000ull * 1024, 64 * 1024},
      {"without zswap", wanted + "DirectMap4k: 1 kB\n", 16000000ull * 1024, 1500000ull * 1024, std::nullopt},
      {"a repeated line before the last wanted one",
       "Zswap: 64 kB\nMemTotal: 5 kB\n" + wanted.substr(0, wanted.find("SwapFree")) + "MemTotal: 7 kB\nSwapFree: 9 kB\n",
       7 * 1024, 9 * 1024, 64 * 1024},
      {"a malformed value given again later", "MemTotal: x kB\nZswap: 1\n" + wanted, 16000000ull * 1024,
       1500000ull * 1024, 1},
  };
  for (const Case& c : cases) {
    const MemInfo info = parseMemInfo(c.text);
    EXPECT_EQ(info.memTotal, c.memTotal) << c.what;
    EXPECT_EQ(info.swapFree, c.swapFree) << c.what;
    EXPECT_EQ(info.zswap, c.zswap) << c.what;
    // Holds in all the cases because the one cut is made at SwapFree, after the PageTables line.
    EXPECT_EQ(info.pageTables, 30000u * 1024) << c.what;
  }
}

TEST(ProcStatTest, FoldsKernelStatesIntoUserSystemIdleNice) {
  // For cpu0 the system figure is 20 system + 2 irq + 3 softirq = 25, while I/O wait and steal
  // stay in fields of their own. The cpu1 line stops after four states, and the absent ones count
  // as 0.
  const auto ticks = parseProcStatTicks(procStat({"10 1 20 100 5 2 3 7", "1 2 3 4"}));
  ASSERT_TRUE(ticks);
  ASSERT_EQ(ticks->size(), 2u);
  EXPECT_EQ((*ticks)[0], (CPUTicks{.cpu = 0, .user = 10, .system = 25, .idle = 100, .nice = 1, .ioWait = 5, .steal = 7}));
  EXPECT_EQ((*ticks)[1], (CPUTicks{.cpu = 1, .user = 1, .system = 3, .idle = 4, .nice = 2}));
  // Two states are too few to tell busy from idle, so the parse gives nothing instead of filling
  // the gap with zeros.
  EXPECT_EQ(parseProcStatTicks("cpu0 1 2\n"), std::nullopt);
}

// Each state of the kernel's per-CPU counters is busy or idle as the kernel and other monitors
// count it: time a virtual machine's host took (steal) is time the CPU could not run.
TEST(ProcStatTest, EveryKernelStateCountsAsBusyOrIdle) {
  // The baseline is all zeros, so `after` is also the difference, and load is busy time over total
  // time. Steal counts as busy: (20 + 40) / 100 = 0.6. Guest time is already inside user: 40 / 100
  // = 0.4, where adding it again would give 80 / 140.
  const struct {
    const char* state;
    std::string after;  // user nice system idle iowait irq softirq steal guest guest_nice
    double load;
  } cases[] = {
      {"user and nice", "30 10 0 60 0 0 0 0 0 0", 0.4},
      {"system, irq and softirq", "0 0 10 60 0 20 10 0 0 0", 0.4},
      {"I/O wait", "0 0 0 60 40 0 0 0 0 0", 0.0},
      {"steal", "20 0 0 40 0 0 0 40 0 0", 0.6},
      {"guest, already in user", "40 0 0 60 0 0 0 0 40 0", 0.4},
  };
  for (const auto& c : cases) {
    FixtureTree tree;
    writeMachine(tree, "0");
    const auto cores = loadsBetween(tree, {"0 0 0 0 0 0 0 0 0 0"}, {c.after});
    ASSERT_EQ(cores.size(), 1u) << c.state;
    EXPECT_DOUBLE_EQ(cores[0].load, c.load) << c.state;
  }
}

TEST(CPUMemoryReaderTest, HybridCPUGivesClassedCoreLoadsFromTheSecondRead) {
  FixtureTree tree;
  writeMachine(tree, "0-3");
  // These two lists decide the class of a core: CPUs 0 and 1 become performance cores, 2 and 3
  // efficiency cores.
  tree.write({{"sys/devices/cpu_core/cpus", "0-1\n"}, {"sys/devices/cpu_atom/cpus", "2-3\n"}});
  tree.write("proc/stat", procStat({"0 0 0 0", "0 0 0 0", "0 0 0 0", "0 0 0 0"}));
  CPUMemoryReader reader(tree.root());

  // With no earlier sample there is nothing to subtract, so no cores are given, but memory and
  // swap are plain levels and come with the first read.
  const CPUMemoryReading first = reader.read();
  EXPECT_TRUE(first.cores.empty());
  ASSERT_TRUE(first.memory);
  ASSERT_TRUE(first.swap);

  tree.write("proc/stat", procStat({"30 10 10 50", "0 0 0 100", "100 0 0 0", "0 0 0 0"}));
  const CPUMemoryReading second = reader.read();
  ASSERT_EQ(second.cores.size(), 4u);
  // Busy time is 30 user + 10 nice + 10 system = 50 out of 100 ticks, hence 0.5.
  EXPECT_EQ(second.cores[0], (CoreStats{0, CoreType::performanceCore, 0.5, std::nullopt}));
  EXPECT_EQ(second.cores[1], (CoreStats{1, CoreType::performanceCore, 0.0, std::nullopt}));
  EXPECT_EQ(second.cores[2], (CoreStats{2, CoreType::efficiencyCore, 1.0, std::nullopt}));
  // No time passed at all: load 0.
  EXPECT_EQ(second.cores[3], (CoreStats{3, CoreType::efficiencyCore, 0.0, std::nullopt}));
}

TEST(CPUMemoryReaderTest, AlikeCoresAreEveryOneReadAsGeneral) {
  FixtureTree tree;
  writeMachine(tree, "0-1");
  // Equal capacities give no ground for a split, so both cores stay general instead of all
  // becoming performance cores.
  tree.write({{"sys/devices/system/cpu/cpu0/cpu_capacity", "1024\n"},
              {"sys/devices/system/cpu/cpu1/cpu_capacity", "1024\n"}});
  const auto cores = loadsBetween(tree, {"0 0 0 0", "0 0 0 0"}, {"25 0 0 75", "0 0 0 10"});
  ASSERT_EQ(cores.size(), 2u);
  EXPECT_EQ(cores[0].type, CoreType::general);
  EXPECT_DOUBLE_EQ(cores[0].load, 0.25);
  EXPECT_EQ(cores[1].type, CoreType::general);
}

TEST(CPUMemoryReaderTest, CapacitiesSplitBigAndLittleCores) {
  FixtureTree tree;
  // Three different capacities fall into two classes: 871 joins 1024 as a performance core, so
  // being below the largest does not by itself make a core an efficiency core.
  tree.write({{"sys/devices/system/cpu/present", "0-2\n"},
              {"sys/devices/system/cpu/cpu0/cpu_capacity", "446\n"},
              {"sys/devices/system/cpu/cpu1/cpu_capacity", "871\n"},
              {"sys/devices/system/cpu/cpu2/cpu_capacity", "1024\n"}});
  const auto classes = readCoreClasses(tree.root());
  ASSERT_TRUE(classes);
  EXPECT_EQ(classes->types, (std::map<std::int64_t, CoreType>{{0, CoreType::efficiencyCore},
                                                              {1, CoreType::performanceCore},
                                                              {2, CoreType::performanceCore}}));
  // Levels follow the classes and not the distinct capacities, so there are two, with the
  // performance level first and CPUs 1 and 2 in it.
  EXPECT_EQ(perfLevels(*classes).size(), 2u);
  EXPECT_EQ(perfLevels(*classes)[0].name, "Performance");
  EXPECT_EQ(perfLevels(*classes)[0].cores, 2);
}

// Keeps the order of the cores, so one comparison checks their number and which CPU has which
// class.
std::vector<CoreType> typesOf(const std::vector<CoreStats>& cores) {
  std::vector<CoreType> types;
  for (const CoreStats& core : cores) types.push_back(core.type);
  return types;
}

// Counts by category, so lines logged by other code during the capture do not disturb the result.
// The comparison adds 1 or 0.
int readerMessages(const LogCapture& capture) {
  int messages = 0;
  for (const auto& line : capture.lines()) messages += line.category == "CPUMemoryReader";
  return messages;
}

// The whole CPU's load is the mean over the cores, so every CPU the counters list needs a load
// even when the topology cannot class it.
TEST(CPUMemoryReaderTest, EveryCPUGetsALoadWhateverTheTopologySays) {
  using enum CoreType;
  // In the second case CPU 2 is present but in no class list: it falls back to general while CPUs
  // 0 and 1 keep their class.
  const struct {
    const char* name;
    std::map<std::string, std::string> topology;
    std::vector<CoreType> types;
  } cases[] = {
      {"no topology at all", {}, {general, general, general}},
      {"a topology that misses a CPU",
       {{"sys/devices/system/cpu/present", "0-2\n"}, {"sys/devices/cpu_core/cpus", "0-1\n"}},
       {performanceCore, performanceCore, general}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // No meminfo is written for this tree, so the loads must come even where memory cannot be
    // read.
    FixtureTree tree;
    for (const auto& [path, text] : c.topology) tree.write(path, text);
    const auto cores = loadsBetween(tree, {"0 0 0 0", "0 0 0 0", "0 0 0 0"},
                                    {"50 0 0 50", "0 0 0 10", "10 0 0 0"});
    EXPECT_EQ(typesOf(cores), c.types);
    ASSERT_EQ(cores.size(), 3u);
    EXPECT_DOUBLE_EQ(cores[0].load, 0.5);
    EXPECT_DOUBLE_EQ(cores[2].load, 1.0);
  }
}

TEST(CPUMemoryReaderTest, DisagreeingTopologyIsLoggedOnceAndLookedAtAgainLater) {
  using enum CoreType;
  FixtureTree tree;
  writeMachine(tree, "0-3");
  // cpu3 came online after the topology was written.
  tree.write({{"sys/devices/cpu_core/cpus", "0-1\n"}, {"sys/devices/cpu_atom/cpus", "2\n"}});
  // The counters stay the same through the whole test, so the loads say nothing here and the
  // checks look at the classes.
  tree.write("proc/stat", procStat({"0 0 0 0", "0 0 0 0", "0 0 0 0", "0 0 0 0"}));
  // Must exist before the reader, so that a message from its first reads is captured too.
  LogCapture capture;
  CPUMemoryReader reader(tree.root());
  CPUMemoryReading reading;
  // The disagreement lasts through all 200 reads, yet a single message may come of it.
  for (int i = 0; i < 200; ++i) reading = reader.read();
  EXPECT_EQ(typesOf(reading.cores),
            (std::vector<CoreType>{performanceCore, performanceCore, efficiencyCore, general}));
  EXPECT_TRUE(reading.memory);
  EXPECT_EQ(readerMessages(capture), 1);

  tree.write("sys/devices/cpu_atom/cpus", "2-3\n");
  // The reads run back to back, so a new look at the topology must come within 60 reads and cannot
  // wait for a minute of real time.
  for (int i = 0; i < 60; ++i) reading = reader.read();  // a minute of once-a-second reads
  EXPECT_EQ(typesOf(reading.cores),
            (std::vector<CoreType>{performanceCore, performanceCore, efficiencyCore, efficiencyCore}));
  // Still the one message from before: the corrected topology adds none.
  EXPECT_EQ(readerMessages(capture), 1);
}

TEST(CPUMemoryReaderTest, ACPUThatComesOnlineLaterGetsItsClass) {
  using enum CoreType;
  FixtureTree tree;
  writeMachine(tree, "0-3");
  tree.write({{"sys/devices/cpu_core/cpus", "0-1\n"}, {"sys/devices/cpu_atom/cpus", "2\n"}});
  // Three CPUs in the counters match the three that the class lists name, so at first the topology
  // and the counters agree.
  tree.write("proc/stat", procStat({"0 0 0 0", "0 0 0 0", "0 0 0 0"}));
  CPUMemoryReader reader(tree.root());
  reader.read();
  EXPECT_EQ(typesOf(reader.read().cores),
            (std::vector<CoreType>{performanceCore, performanceCore, efficiencyCore}));

  tree.write("sys/devices/cpu_atom/cpus", "2-3\n");
  tree.write("proc/stat", procStat({"0 0 0 0", "0 0 0 0", "0 0 0 0", "0 0 0 0"}));
  // The cores that stayed online keep their loads while the new one waits for its second read.
  EXPECT_EQ(typesOf(reader.read().cores), (std::vector<CoreType>{performanceCore, performanceCore, efficiencyCore}));
  // CPU 3 now has two samples and so a load. Its class must be there as well: a new CPU in the
  // counters has the topology read again within these two reads.
  EXPECT_EQ(typesOf(reader.read().cores),
            (std::vector<CoreType>{performanceCore, performanceCore, efficiencyCore, efficiencyCore}));
}

TEST(CPUMemoryReaderTest, CoreLoadsCountBackwardCountersAsUnchangedAndKeepCPUsThatStayed) {
  // Holds no classes, which leaves the cores general; the checks below are about loads and
  // matching.
  const CoreClasses alike;
  // User time goes from UINT64_MAX - 9 back to 10. Plain unsigned subtraction would wrap to 20 and
  // give a load of 20 / 30; taken as unchanged it gives 0 / 10 = 0.
  const std::vector<CPUTicks> before{{.cpu = 0, .user = UINT64_MAX - 9, .system = 0, .idle = 50, .nice = 0}};
  const std::vector<CPUTicks> after{{.cpu = 0, .user = 10, .system = 0, .idle = 60, .nice = 0}};
  const auto cores = CPUMemoryReader::coreLoads(before, after, alike);
  ASSERT_EQ(cores.size(), 1u);
  EXPECT_DOUBLE_EQ(cores[0].load, 0);
  EXPECT_TRUE(CPUMemoryReader::coreLoads(std::nullopt, after, alike).empty());
  const std::vector<CPUTicks> otherCPU{{.cpu = 1, .user = 10, .system = 0, .idle = 10, .nice = 0}};
  // The two samples share no CPU, so there is no pair to subtract and no load.
  EXPECT_TRUE(CPUMemoryReader::coreLoads(before, otherCPU, alike).empty());
  // A CPU coming online or going offline leaves the others' loads alone.
  const std::vector<CPUTicks> busier{{.cpu = 0, .user = 30, .system = 0, .idle = 70, .nice = 0}};
  // CPU 1 is put first in the newer sample, so samples must be matched by CPU number and not by
  // position. CPU 0 gains 20 user and 10 idle ticks: 20 / 30.
  const auto joined = CPUMemoryReader::coreLoads(after, {otherCPU[0], busier[0]}, alike);
  ASSERT_EQ(joined.size(), 1u);
  EXPECT_EQ(joined[0].index, 0);
  EXPECT_DOUBLE_EQ(joined[0].load, 20.0 / 30.0);
  // The reverse case: CPU 1 is in the older sample alone and again stands first, and it must
  // neither give a load nor shift CPU 0.
  const auto left = CPUMemoryReader::coreLoads(std::vector<CPUTicks>{otherCPU[0], after[0]}, busier, alike);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_DOUBLE_EQ(left[0].load, 20.0 / 30.0);
}

// The kernel's per-CPU I/O wait may go backwards; a fully busy core must still read as busy.
TEST(CPUMemoryReaderTest, IOWaitGoingBackwardsLeavesABusyCoreBusy) {
  FixtureTree tree;
  writeMachine(tree, "0-1");
  // user nice system idle iowait irq softirq steal
  const auto cores = loadsBetween(tree, {"1000 0 0 500 40 0 0 0", "1000 0 0 500 40 0 0 0"},
                                  {"1100 0 0 500 35 0 0 0", "1050 0 0 540 30 0 0 0"});
  ASSERT_EQ(cores.size(), 2u);
  // User gains 100, idle nothing, and I/O wait falls from 40 to 35, which counts as 0: 100 / 100.
  EXPECT_DOUBLE_EQ(cores[0].load, 1.0);
  // User gains 50 and idle 40, while I/O wait falls by 10 and counts as 0, so the total is 90.
  // Subtracting the fall would make it 50 / 80.
  EXPECT_DOUBLE_EQ(cores[1].load, 50.0 / 90.0);
}

}  // namespace
}  // namespace vorbel
