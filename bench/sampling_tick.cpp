// links: machine_sensors
// One sampling tick of the live source's readers: on a small fixture tree of a hybrid laptop,
// and on this machine, reading everything as the speed test's source does, or as the app does
// while only the tray is on screen (no top list shown).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "MachineSensors/Sampling/MacReaders.h"
#include "MachineSensors/Sampling/TopListDemand.h"

namespace {

namespace fs = std::filesystem;
using namespace vorbel;

// Parent directories are made on demand, so the files of a fixture can be written in any order.
// `path` must stay relative: joining an absolute one would drop `root` and write to the real
// system path.
void write(const fs::path& root, const std::string& path, const std::string& text) {
  fs::create_directories((root / path).parent_path());
  // The stream is a temporary, closed at the end of this statement, so the text is on disk before
  // the next step. An existing file is replaced.
  std::ofstream(root / path) << text;
}

// Builds a fresh tree under the temporary directory on each call and hands it to the caller, who
// has to remove it.
fs::path makeLaptopTree() {
  std::string pattern = (fs::temp_directory_path() / "vorbel-bench-XXXXXX").string();
  // mkdtemp writes the final name over the X's in place, which is why `pattern` is a mutable
  // string.
  const fs::path root = ::mkdtemp(pattern.data());
  std::string stat = "cpu  1 2 3 4 5 6 7 0 0 0\n";
  // Twelve CPU lines, to agree with the sysfs lists below: present 0-11, split into 0-3 (4 CPUs)
  // and 4-11 (8 CPUs). Change them together.
  for (int cpu = 0; cpu < 12; ++cpu) {
    stat += "cpu" + std::to_string(cpu) + " 123456 789 45678 9876543 1234 0 567 0 0 0\n";
  }
  write(root, "proc/stat", stat + "intr 1 2 3\nctxt 4\nbtime 5\nprocesses 6\n");
  write(root, "proc/meminfo",
        "MemTotal: 32000000 kB\nMemFree: 8000000 kB\nMemAvailable: 20000000 kB\nBuffers: 1000 kB\n"
        "Cached: 9000000 kB\nSwapCached: 0 kB\nActive: 1 kB\nInactive: 1 kB\nShmem: 500000 kB\n"
        "AnonPages: 7000000 kB\nSReclaimable: 400000 kB\nSUnreclaim: 200000 kB\n"
        "KernelStack: 30000 kB\nPageTables: 60000 kB\nSwapTotal: 8000000 kB\nSwapFree: 7000000 kB\n");
  write(root, "proc/pressure/memory",
        "some avg10=0.00 avg60=0.00 avg300=0.00 total=0\nfull avg10=0.00 avg60=0.00 avg300=0.00 total=0\n");
  std::string vmstat;
  // The 150 filler lines come before the two swap counters, so a reader going from the top passes
  // them first.
  for (int i = 0; i < 150; ++i) vmstat += "nr_counter_" + std::to_string(i) + " " + std::to_string(i) + "\n";
  write(root, "proc/vmstat", vmstat + "pswpin 100\npswpout 200\n");
  write(root, "proc/diskstats",
        " 259 0 nvme0n1 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17\n"
        " 259 1 nvme0n1p1 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17\n"
        "   7 0 loop0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17\n");
  // Of the three diskstats rows, only the whole disk gets a device directory, not its partition or
  // the loop device.
  fs::create_directories(root / "sys/block/nvme0n1/device");
  write(root, "proc/net/dev",
        "Inter-| Receive | Transmit\n face |bytes packets|bytes packets\n"
        "  lo: 1 1 0 0 0 0 0 0 1 1 0 0 0 0 0 0\n"
        "  wlan0: 123456789 1 0 0 0 0 0 0 98765 1 0 0 0 0 0 0\n");
  // Likewise wlan0 has a device directory and lo has none.
  fs::create_directories(root / "sys/class/net/wlan0/device");
  write(root, "sys/class/net/wlan0/flags", "0x1003\n");
  write(root, "sys/class/net/wlan0/operstate", "up\n");
  write(root, "sys/class/net/wlan0/carrier_changes", "2\n");
  write(root, "sys/devices/system/cpu/present", "0-11\n");
  write(root, "sys/devices/cpu_core/cpus", "0-3\n");
  write(root, "sys/devices/cpu_atom/cpus", "4-11\n");
  // The battery values agree with each other. Sysfs counts in millionths: 12 V times 1.5 A is the
  // 18 W in power_now, and 36 Wh at that rate lasts 2 hours. The mains supply is offline to match
  // "Discharging".
  for (const auto& [file, text] : std::initializer_list<std::pair<std::string, std::string>>{
           {"AC/type", "Mains"}, {"AC/online", "0"}, {"BAT0/type", "Battery"},
           {"BAT0/present", "1"}, {"BAT0/status", "Discharging"}, {"BAT0/voltage_now", "12000000"},
           {"BAT0/current_now", "1500000"}, {"BAT0/energy_now", "36000000"},
           {"BAT0/power_now", "18000000"}}) {
    write(root, "sys/class/power_supply/" + file, text + "\n");
  }
  // Thermal files hold thousandths of a degree: 45 °C now, with the passive trip point at 95 °C.
  write(root, "sys/class/thermal/thermal_zone0/temp", "45000\n");
  write(root, "sys/class/thermal/thermal_zone0/trip_point_0_type", "passive\n");
  write(root, "sys/class/thermal/thermal_zone0/trip_point_0_temp", "95000\n");
  return root;
}

// `topLists` null: no demand box, everything is read.
void runTicks(benchmark::State& state, const SystemAccess& system,
              const std::shared_ptr<TopListDemand>& topLists = nullptr) {
  // The same demand box goes to the reader set and to the readers around it, so both see the same
  // lists as shown or hidden.
  MacReaders readers(ReaderSet::make(false, "", topLists, system), LocalAIReaders{}, topLists, nullptr);
  readers.tick();  // the first tick also reads the volume and the topology
  std::int64_t parts = 0;
  for (auto _ : state) {
    const MacReadings readings = readers.tick();
    parts += readings.cpuMemory.has_value();
    benchmark::DoNotOptimize(readings);
  }
  benchmark::DoNotOptimize(parts);
}

void BM_TickOnFixtureTree(benchmark::State& state) {
  const fs::path root = makeLaptopTree();
  // The power profile is a fixed answer, so this part of the reading doesn't depend on the machine
  // running the benchmark.
  runTicks(state, {.root = root, .powerProfile = [] { return std::optional<std::string>("balanced"); }});
  // The readers are local to runTicks and gone by now, so nothing of theirs still uses the tree.
  fs::remove_all(root);
}
BENCHMARK(BM_TickOnFixtureTree)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_TickOnThisMachine(benchmark::State& state) { runTicks(state, {}); }
BENCHMARK(BM_TickOnThisMachine)->Repetitions(5)->ReportAggregatesOnly(true);

// Differs from BM_TickOnThisMachine only in the demand box, so the gap between the two is what
// hiding the lists saves.
void BM_TrayTickOnThisMachine(benchmark::State& state) {
  runTicks(state, {}, std::make_shared<TopListDemand>(false));
}
BENCHMARK(BM_TrayTickOnThisMachine)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
