/*
 * Covers which processes are shown as keeping the machine awake, which accounts are left out, and
 * how the machine is named. SleepAssertionReader takes its process list, owners and identities
 * from callbacks, which fakeSystem fills from a table. It hides what the ProcessFilter or the
 * current uid rules out, and merges the rest into rows. The filter has to resolve its account
 * names to uids before it can allow anyone. The naming tests and the owner lookup read files under
 * a FixtureTree root in place of the real /proc, /sys and /etc.
 */
#include <gtest/gtest.h>

#include <map>

#include "FixtureTree.h"
#include "MachineSensors/Sampling/SleepAssertionReader.h"
#include "MachineSensors/Sampling/ThisMac.h"

namespace vorbel {
namespace {

using testing::FixtureTree;
using Kind = SleepHolds::Kind;

// The uid the fake system reports as the current user; a process counts as the user's own only if
// all its owners match it.
constexpr std::uint32_t me = 1000;

struct FakeProcess {
  std::vector<std::uint32_t> owners;
  std::vector<std::string> types;
  std::optional<ProcessIdentity> identity;
};

SleepAssertionSystem fakeSystem(std::vector<std::pair<std::int32_t, FakeProcess>> processes) {
  // The callbacks share one table, which lives as long as any copy of the system. The pids are
  // kept apart because the map would sort them and lose the order given. Asking about a pid that
  // is not in the table throws from at().
  auto table = std::make_shared<std::map<std::int32_t, FakeProcess>>(processes.begin(), processes.end());
  std::vector<std::int32_t> pids;
  for (const auto& [pid, process] : processes) pids.push_back(pid);
  SleepAssertionSystem system;
  system.list = [table, pids]() -> std::optional<SleepAssertionSystem::List> {
    return SleepAssertionSystem::List{pids, [table](std::int32_t pid) { return table->at(pid).types; }};
  };
  system.owners = [table](std::int32_t pid) -> std::optional<std::vector<std::uint32_t>> {
    return table->at(pid).owners;
  };
  system.identity = [table](std::int32_t pid) { return table->at(pid).identity; };
  system.uid = [] { return me; };
  return system;
}

// The uids are already resolved, so the account name is never looked up and the lookup can be
// null.
ProcessFilter filterExcluding(std::set<std::uint32_t> uids) {
  return ProcessFilter{{"studio"}, nullptr, std::move(uids)};
}

TEST(SleepAssertionReaderTest, MergesTheUsersAppsAndHidesOthers) {
  SleepAssertionReader reader(
      fakeSystem({
          {812, {{me, me}, {"idle"}, ProcessIdentity{"Player", "org.example.Player"}}},
          {455, {{me, me}, {"sleep"}, ProcessIdentity{"Player helper", "org.example.Player"}}},
          {30, {{me, me}, {"sleep", "idle", "shutdown"}, ProcessIdentity{"beta", std::nullopt}}},
          {20, {{me, me}, {"sleep"}, ProcessIdentity{"Alpha", std::nullopt}}},
          {10, {{me, me}, {"idle"}, ProcessIdentity{"alpha", std::nullopt}}},
          {77, {{me, me}, {"handle-lid-switch"}, ProcessIdentity{"lid", std::nullopt}}},
          {1, {{0, 0}, {"sleep"}, ProcessIdentity{"systemd", std::nullopt}}},
          {88, {{me, 0}, {"sleep"}, ProcessIdentity{"setuid", std::nullopt}}},
      }),
      filterExcluding({}));
  // "sleep" gives macAwake and "idle" gives displayOn. Other types give nothing, so pid 77 has no
  // row and 30's "shutdown" leaves no trace. Pids 812 and 455 share a bundle identifier and become
  // one row under the lower pid, with both kinds.
  const auto holds = reader.read();
  ASSERT_TRUE(holds);
  // Rows are sorted by name without regard to case, then by pid: alpha (10), Alpha (20), beta,
  // Player. The kinds within a row have a fixed order too, macAwake first.
  const std::vector<SleepHolds::Row> expected{
      {10, "alpha", std::nullopt, {Kind::displayOn}},
      {20, "Alpha", std::nullopt, {Kind::macAwake}},
      {30, "beta", std::nullopt, {Kind::macAwake, Kind::displayOn}},
      {455, "Player", "org.example.Player", {Kind::macAwake, Kind::displayOn}},
  };
  EXPECT_EQ(holds->rows, expected);
  // Pids 1 and 88 belong wholly or partly to uid 0. They get no row, but the result still says
  // that something was left out.
  EXPECT_TRUE(holds->othersHidden);
}

TEST(SleepAssertionReaderTest, ExcludedUserAndFailures) {
  const auto system = fakeSystem({{5, {{me, me}, {"sleep"}, ProcessIdentity{"x", std::nullopt}}}});
  // An excluded account is hidden even when it is the current user, and that counts as hiding. An
  // empty process list hides nothing, and is still an answer rather than nullopt.
  EXPECT_EQ(SleepAssertionReader(system, filterExcluding({me})).read(), (SleepHolds{{}, true}));
  EXPECT_EQ(SleepAssertionReader(fakeSystem({}), filterExcluding({})).read(), (SleepHolds{{}, false}));

  // A lookup that fails leaves it unknown whom to exclude, so the reader gives nothing at all
  // instead of rows that might belong to an excluded account.
  ProcessFilter unresolved{{"studio"}, [](const std::string&) -> ProcessFilter::LookupResult {
                             return ProcessFilter::Failed{EIO};
                           }, std::nullopt};
  EXPECT_EQ(SleepAssertionReader(system, unresolved).read(), std::nullopt);

  SleepAssertionSystem failing = system;
  failing.list = [] { return std::nullopt; };
  EXPECT_EQ(SleepAssertionReader(failing, filterExcluding({})).read(), std::nullopt);
}

TEST(SleepAssertionReaderTest, KernelCutNamesTakeTheExecutableName) {
  // Linux cuts a process name to 15 characters, and "gnome-software-" is exactly that long. The
  // executable's file name is used only if the name has this length and the file name begins with
  // it. "short" also begins "shortcut", but with 5 characters it was not cut.
  EXPECT_EQ(fullProcessName("gnome-software-", "/usr/bin/gnome-software-service"),
            "gnome-software-service");
  EXPECT_EQ(fullProcessName("gnome-software-", "/usr/bin/other"), "gnome-software-");
  EXPECT_EQ(fullProcessName("short", "/usr/bin/shortcut"), "short");
  EXPECT_EQ(fullProcessName("gnome-software-", std::nullopt), "gnome-software-");
}

TEST(ProcessFilterTest, ResolvesExcludedAccountsAndReadsOwners) {
  std::vector<std::string> asked;
  ProcessFilter filter{{"ghost", "studio"}, [&](const std::string& name) -> ProcessFilter::LookupResult {
                         asked.push_back(name);
                         if (name == "studio") return ProcessFilter::Found{501};
                         // An account that does not exist has no processes to exclude, so it adds
                         // no uid and does not block the others, unlike a failed lookup.
                         return ProcessFilter::NotFound{};
                       }, std::nullopt};
  // Until the names are resolved the filter allows nobody, not even a uid that turns out to be
  // fine.
  EXPECT_FALSE(filter.allows(1000));
  filter.resolveExcludedUIDs();
  EXPECT_EQ(filter.excludedUIDs, (std::set<std::uint32_t>{501}));
  EXPECT_TRUE(filter.allows(1000));
  EXPECT_FALSE(filter.allows(501));

  FixtureTree tree;
  // The Uid line holds the real, effective, saved and file system uid. Real 1000 and effective 0
  // both count as owners, so a setuid process is not taken for the user's own.
  tree.write("proc/42/status", "Name:\tx\nPPid:\t7\nUid:\t1000\t0\t0\t0\n");
  EXPECT_EQ(processOwner(42, tree.root()), (ProcessOwner{{0, 1000}, 7}));
  EXPECT_EQ(processOwner(43, tree.root()), std::nullopt);
}

// The sampler's readers are built at start, on the main thread, and read later on their own.
TEST(ProcessFilterTest, TheStandardFilterLooksItsAccountsUpAtItsFirstUseNotWhenMade) {
  ProcessFilter filter = ProcessFilter::standard();
  EXPECT_EQ(filter.excludedUIDs, std::nullopt);
  filter.resolveExcludedUIDs();
  EXPECT_TRUE(filter.excludedUIDs.has_value());
}

TEST(ThisMacTest, NamesTheMachineFromItsFiles) {
  // Surrounding white space and the leading "Apple" are removed; other makers' names stay whole.
  EXPECT_EQ(ThisMac::chipName("  Apple M5 Pro \n"), "M5 Pro");
  EXPECT_EQ(ThisMac::chipName("Intel(R) Core(TM) i7-1365U"), "Intel(R) Core(TM) i7-1365U");
  EXPECT_EQ(ThisMac::chipName("   "), "");
  // The parenthesis at the end of a model name is dropped, and a missing or emptied model becomes
  // "Computer".
  EXPECT_EQ(ThisMac::detail("ThinkPad X1 Carbon (Gen 11)", "i7"), "ThinkPad X1 Carbon \u00B7 i7");
  EXPECT_EQ(ThisMac::detail(std::nullopt, "AMD EPYC"), "Computer \u00B7 AMD EPYC");
  EXPECT_EQ(ThisMac::detail(" (Gen 11)", "i7"), "Computer \u00B7 i7") << "a model that is all parenthesis";

  FixtureTree tree;
  // Processors 0 and 1 are two threads of one core, having the same physical and core id, and
  // processor 2 is core 8, which makes 2 cores in total. The performance and efficiency figures
  // count the CPUs in the cpu_core and cpu_atom lists, 0-1 and 2, hence 2 and 1.
  tree.write({{"proc/cpuinfo",
               "processor\t: 0\nmodel name\t: 13th Gen Intel(R) Core(TM) i7-1365U\nphysical id\t: 0\n"
               "core id\t\t: 0\n\nprocessor\t: 1\nmodel name\t: 13th Gen Intel(R) Core(TM) i7-1365U\n"
               "physical id\t: 0\ncore id\t\t: 0\n\nprocessor\t: 2\nphysical id\t: 0\ncore id\t\t: 8\n"},
              {"sys/devices/system/cpu/present", "0-2\n"},
              {"sys/devices/cpu_core/cpus", "0-1\n"},
              {"sys/devices/cpu_atom/cpus", "2\n"},
              {"sys/class/dmi/id/product_name", "21HM0000US\n"},
              {"etc/hostname", "lab-box\n"},
              {"etc/machine-info", "CHASSIS=laptop\nPRETTY_HOSTNAME=\"Ada's \\\"Laptop\\\"\"\n"}});
  const MachineInfo info = ThisMac::machineInfo(tree.root());
  EXPECT_EQ(info.id, MachineID::thisMac());
  // The pretty name is preferred to etc/hostname, and its outer quotes and backslashes are
  // removed.
  EXPECT_EQ(info.name, "Ada's \"Laptop\"");
  EXPECT_EQ(info.detail, "21HM0000US \u00B7 13th Gen Intel(R) Core(TM) i7-1365U");
  EXPECT_EQ(info.chip.name, "13th Gen Intel(R) Core(TM) i7-1365U");
  EXPECT_EQ(info.chip.performanceCores, 2);
  EXPECT_EQ(info.chip.efficiencyCores, 1);
  EXPECT_EQ(info.chip.totalCores, 2);

  // An empty pretty name falls back to the host name, and a blank host name to a fixed text, so
  // the machine is never nameless.
  tree.write("etc/machine-info", "PRETTY_HOSTNAME=\n");
  EXPECT_EQ(ThisMac::computerName(tree.root()), "lab-box");
  tree.write("etc/hostname", "  \n");
  EXPECT_EQ(ThisMac::computerName(tree.root()), "This computer");
}

// An arm64 /proc/cpuinfo: one block per part number, with no "model name" line.
std::string armCPUInfo(const std::vector<std::string>& parts, const std::string& implementer = "0x41") {
  std::string text;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    text += "processor\t: " + std::to_string(i) + "\nBogoMIPS\t: 48.00\nCPU implementer\t: " +
            implementer + "\nCPU architecture: 8\nCPU part\t: " + parts[i] + "\n\n";
  }
  return text;
}

TEST(ThisMacTest, NamesTheProcessorOfMachinesWhoseCPUInfoHasNoModelName) {
  const std::string pi4 = armCPUInfo({"0xd08", "0xd08", "0xd08", "0xd08"});
  // Repeated part numbers count once, and different ones are joined in the order they appear. One
  // part without a known name makes the whole answer "Processor", because naming only the other
  // would describe half the chip. A Hardware line comes before the part numbers.
  const struct {
    const char* name;
    std::optional<std::string> cpuinfo;
    std::string chip;
  } cases[] = {
      {"one kind of Arm core", pi4, "Cortex-A72"},
      {"little and big Arm cores", armCPUInfo({"0xd05", "0xd05", "0xd0b", "0xd0b"}),
       "Cortex-A55 + Cortex-A76"},
      {"a 32-bit kernel naming the system on chip", pi4 + "Hardware\t: BCM2835\nModel\t: Pi\n", "BCM2835"},
      {"a core of another maker", armCPUInfo({"0x022", "0x023"}, "0x61"), "Processor"},
      {"an Arm core not known by name", armCPUInfo({"0xd05", "0xfff"}), "Processor"},
      {"no processor file", std::nullopt, "Processor"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FixtureTree tree;
    // The length of 31 keeps the NUL that ends a device tree string: the text has 30 characters,
    // and the detail must come out without it.
    tree.write("sys/firmware/devicetree/base/model", std::string("Raspberry Pi 4 Model B Rev 1.4\0", 31));
    if (c.cpuinfo) tree.write("proc/cpuinfo", *c.cpuinfo);
    const MachineInfo info = ThisMac::machineInfo(tree.root());
    EXPECT_EQ(info.chip.name, c.chip);
    EXPECT_EQ(info.detail, "Raspberry Pi 4 Model B Rev 1.4 \u00B7 " + c.chip);
  }
}

}  // namespace
}  // namespace vorbel
