/*
 * Pins down the made-up machine data that MockGenerator produces, both as exact recorded numbers
 * and as rules that hold over long runs. A generator carries state from one call of next() to the
 * next, so a snapshot depends on the seed, the hot setting and the calls made before it. The
 * golden test therefore plays through the ticks between its records and lets expectGolden compare
 * the recorded ones field by field. The other tests mostly collect one snapshot a second with
 * run(), which works on its own copy of the generator, and check relations such as sorted app
 * lists, swap growing under pressure and a model that expires.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "MockSource/MockGenerator.h"

namespace vorbel {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

const WallTime start{std::chrono::seconds(1'793'736'960)};
// 2^30 as a double, for comparing byte counts with fractions of a GiB.
constexpr double gib = 1073741824.0;

// Snapshots of seed 7 asked once a second from `start`, field by field. Pictures and checks
// built on made-up data rely on these exact numbers: a change here changes every one of them.
struct GoldenApp {
  // The pid ties a record to its app without a name: 733 is the one whose CPU use jumps in the
  // tick-80 record.
  std::int32_t pid;
  double cpuPercent;
  std::uint64_t memoryBytes;
  double readBytesPerSecond;
  double writeBytesPerSecond;
  double gpuShare;
};

struct Golden {
  // Seconds after `start`, and also the number of next() calls that must come before this one on
  // the same generator.
  int tick;
  // Chooses the generator this record belongs to; plain and hot ticks are counted separately.
  bool forceHot;
  // Six cores for each of the three clusters, in the order of the snapshot's core list.
  std::array<double, 18> coreLoads;
  std::array<double, 3> clusterClocks;  // S0, P0, P1
  double cpuDieF, gpuDieF, fan0, fan1;
  // In each record the package value is the sum of the four before it: at tick 0, 7.119 + 1.002 +
  // 0.020 + 0.880 gives 9.022 W.
  std::array<double, 5> power;  // CPU, GPU, neural engine, DRAM, package
  double pressure;
  // The five amounts of a record add up to the machine's 48 GiB, 51539607552 bytes. A new record
  // that misses this total has a wrong number in it.
  std::uint64_t appBytes, wiredBytes, compressedBytes, cachedBytes, freeBytes;
  // Both are zero without swap. At tick 100 about 112 MB are in use and the total is one whole
  // GiB.
  std::uint64_t swapUsed, swapTotal;
  double bytesIn, bytesOut;
  double gpuLoad, gpuClock;
  ThermalState thermalState;
  ThermalPressure thermalPressure;
  // The battery drain is negative and 6 W beyond the package power in each record: 9.022 W at tick
  // 0 goes with -15.022 W. The time left is in whole minutes, 17280 s being 288 of them.
  double swapWrite, diskRead, diskWrite, batteryWatts, secondsToEmpty;
  // In the order the snapshot lists them, highest CPU use first, because entries are compared
  // position by position.
  std::vector<GoldenApp> topByCPU;
};

// Ticks 0 (start), 20 (neural-engine and network bursts), 80 (CPU spike), 100 (memory pressure
// with swap) of the plain generator, and tick 30 of a hot one.
const std::vector<Golden> goldens{
    {0, false,
     {0.071678829452815604, 0.20007606806068834, 0.088293029302807802, 0.21524418950114682, 0.11494315222827435, 0.086795300422287336, 0.13280767391525028, 0.03342582988084488, 0.18131413974177793, 0.070355994734501187, 0.17598740765730919, 0.20180195851461324, 0.41713317598767441, 0.17640076622935991, 0.46482874165999605, 0.13796136976278173, 0.2426361301553743, 0.19191206011686623},
     {3368.4631721697419, 1762.5291057432223, 1713.0348112508059},
     123.71818951603477, 115.36529399035689, 2103.6480897269043, 2166.7575324187114,
     {7.1194288202706826, 1.0019031072112756, 0.02, 0.88047400630183414, 9.0218059337837921},
     0.22306725026286778, 23719713239u, 6897836350u, 2684354560u, 14181376933u, 4056326470u,
     0u, 0u, 4953817.2522738287, 228678.44266519224,
     0.30274529951774132, 414.1265627964558, ThermalState::nominal, ThermalPressure::nominal,
     0, 1060224.1600576439, 1701797.9086621846, -15.021805933783792, 17280,
     {{412, 30.130885021857541, 4490106449u, 3013088.502185754, 5248605.7780009909, 0.077757122637051715},
      {733, 14.193105827931108, 3228104128u, 1216551.9281083806, 22303452.015320312, 0.030413798202709515},
      {1021, 6.2872496109145199, 9856094804u, 161672132.85208765, 89817.851584493139, 0.40418033213021914},
      {388, 2.7915399270428392, 426713474u, 186102.66180285596, 46525.66545071399, 0.0093051330901427979},
      {1204, 2.224077887282641, 1069866745u, 88963.115491305638, 88963.115491305638, 0},
      {902, 2.0690596089368718, 866206097u, 620717.88268106151, 0, 0.0041381192178737434}}},
    {20, false,
     {0.013165836110715258, 0.16574486188188176, 0.11777906474372007, 0.28134090266558093, 0.097714414089714458, 0.023052411225105641, 0.13700418328046776, 0.14434398894397937, 0.18412992924948557, 0.019823367574894901, 0.029193833900801953, 0.10851303501229992, 0.33538052197396984, 0.063059403284801793, 0.48692048417123301, 0.064047001107467305, 0.2539933343794416, 0.17401976081140663},
     {3468.6713162007127, 2005.8972036146688, 1647.9663994966058},
     124.69344531800131, 112.36479004600886, 2178.7398829363915, 2244.1020794244832,
     {5.9894298851009404, 1.542354962246842, 1.630005864100371, 0.87743509244316431, 10.039225803891318},
     0.21684467371858054, 23795925009u, 6883597760u, 2684354560u, 14120407517u, 4055322706u,
     0u, 0u, 6740941.3058539741, 682387.20649450016,
     0.3214558254364831, 456.10852545046703, ThermalState::nominal, ThermalPressure::nominal,
     0, 839690.57810044999, 1449613.1672034841, -16.03922580389132, 16140,
     {{412, 30.200137880544897, 4525680083u, 3020013.78805449, 5260669.1791916918, 0.077935839691728778},
      {733, 15.109548059301584, 3247637311u, 1295104.1193687073, 23743575.521759633, 0.032377602984217678},
      {1021, 7.101593248043347, 9811595213u, 182612397.80682892, 101451.33211490496, 0.4565309945170723},
      {388, 3.3272411373174271, 430086843u, 221816.07582116179, 55454.018955290449, 0.01109080379105809},
      {1204, 2.6720191712281096, 1071480012u, 106880.76684912438, 106880.76684912438, 0},
      {902, 1.8218226946811411, 864231690u, 546546.80840434239, 0, 0.0036436453893622825}}},
    {80, false,
     {0.71840213563593169, 0.86223525379908805, 0.83640515284287376, 0.70837952222004719, 0.73656222483071676, 0.73894236338192654, 0.74637158890803357, 0.79618375712732581, 0.72747611602736173, 0.72129958781879977, 0.70373346344491339, 0.67249418212056578, 0.92912283802082385, 0.84241094585071286, 0.792840601758665, 0.84834137026606604, 0.84839067178446015, 0.79410388204161741},
     {4500, 3600, 3600},
     194.03892630361048, 119.53538123609188, 4599.7979886399207, 4737.7919282991188,
     {35.321233125993501, 1.815639446821312, 0.02, 1.678728220356513, 38.835600793171331},
     0.3868334958688403, 24636512018u, 6889854141u, 3523485366u, 12944459426u, 3545296601u,
     0u, 0u, 4155315.1330389087, 271507.7671833043,
     0.33015493944878271, 475.62726485808213, ThermalState::nominal, ThermalPressure::nominal,
     0, 14867706.659617804, 7111847.8289399641, -44.835600793171331, 5760,
     {{733, 633.28215363394429, 3225417370u, 1061509.7158772235, 19461011.457749099, 0.026537742896930585},
      {412, 28.923294296853488, 4485821643u, 2892329.4296853486, 5038251.2646131879, 0.07464075947575094},
      {1021, 7.1599332286544, 9795787828u, 184112568.73682743, 102284.76040934857, 0.46028142184206861},
      {388, 2.6498287389263289, 426538884u, 176655.24926175526, 44163.812315438816, 0.0088327624630877635},
      {1204, 2.5846530617862449, 1071344684u, 103386.12247144981, 103386.12247144981, 0},
      {902, 1.91433013479578, 856067231u, 574299.04043873399, 0, 0.0038286602695915598}}},
    {100, false,
     {0.36535585077727506, 0.38860389375250254, 0.22343941841465031, 0.35632937710102458, 0.35177708264015567, 0.31406447798639897, 0.37853130798095219, 0.24952165722434233, 0.33820962101589863, 0.20188557554736833, 0.42034936216331853, 0.42285569240237075, 0.65948343298416634, 0.38164507412530763, 0.65546283945786399, 0.41570841583118567, 0.51678275404646512, 0.42671142789962169},
     {4251.4168520161784, 2400.8395367967141, 2526.9546594255289},
     187.87323233447319, 123.60381094772654, 5551.0131868427015, 5717.5435824479828,
     {16.496210839289851, 2.1798613165036165, 0.02, 1.2144978624898377, 19.910570018283305},
     0.6526691577207453, 29262882308u, 6891617325u, 6092435182u, 7701993305u, 1590679432u,
     111663071u, 1073741824u, 2683902.5447966699, 350361.69658730552,
     0.34120641169545407, 500.42413572887142, ThermalState::nominal, ThermalPressure::nominal,
     17934818.346467927, 3999147.6186573575, 3633358.6306754346, -25.910570018283305, 10020,
     {{412, 29.092809568886842, 4520234314u, 2909280.9568886845, 5067779.7313544825, 0.075078218242288636},
      {733, 15.60980943457081, 3200183685u, 1337983.6658203551, 24529700.540039845, 0.033449591645508876},
      {1021, 7.8277122283907588, 9730022225u, 201284028.73004809, 111824.46040558227, 0.50321007182512023},
      {388, 2.8511234931352432, 428135063u, 190074.89954234954, 47518.724885587384, 0.0095037449771174769},
      {1204, 2.6288124379732221, 1069881125u, 105152.49751892888, 105152.49751892888, 0},
      {902, 2.0122471987696793, 859580424u, 603674.15963090374, 0, 0.0040244943975393591}}},
    {30, true,
     {0.79557690017993421, 0.81507745051240965, 0.89225193994929819, 0.70393133862929158, 0.85871761296643701, 0.78796833194296978, 0.83138920007656392, 0.76024208842224406, 0.68627065899823791, 0.84287561237398756, 0.82712134094821432, 0.82934400423114318, 0.83883684285940174, 0.96759366702645344, 0.90778119587571227, 0.91169015245355678, 0.90247997786418854, 0.88309638646501343},
     {4500, 3600, 3600},
     206.73476320431288, 204.18465549520724, 5213.0932190402946, 5369.4860156115037,
     {38.220018472837126, 35.483630784101337, 0.02, 2.8227071542834876, 76.54635641122195},
     0.27151310366037856, 24539350739u, 6819531517u, 2684354560u, 13525666933u, 3970703803u,
     0u, 0u, 2814542.1346277883, 391598.85538022534,
     0.95794635947054174, 1600, ThermalState::fair, ThermalPressure::moderate,
     0, 17060675.975413319, 7621122.3508875286, -82.54635641122195, 3120,
     {{412, 27.440260591439298, 4540900980u, 2744026.0591439297, 4779916.3610894261, 0.070813575719843355},
      {733, 12.860594381994263, 3190195809u, 1102336.6613137939, 20209505.457419556, 0.027558416532844847},
      {1021, 6.8248331316242732, 9820354795u, 175495709.09890988, 97497.616166061038, 0.4387392727472747},
      {388, 2.9655664078393182, 428835539u, 197704.4271892879, 49426.106797321976, 0.0098852213594643953},
      {1204, 2.2501794806399547, 1083514289u, 90007.179225598185, 90007.179225598185, 0},
      {902, 1.8149686206412641, 855217255u, 544490.58619237924, 0, 0.0036299372412825284}}},
};

// Compares with EXPECT_EQ throughout, doubles included, so a difference in the last bit is a
// failure. That is why the records carry up to 17 significant digits, enough to bring back the
// same double.
void expectGolden(const Golden& golden, const MetricsSnapshot& s) {
  SCOPED_TRACE("tick " + std::to_string(golden.tick) + (golden.forceHot ? " hot" : ""));
  EXPECT_EQ(s.timestamp, start + std::chrono::seconds(golden.tick));
  // The fields below are reached through these optionals, so a missing one has to end the check
  // here. ASSERT leaves this function alone; the calling test goes on with its next record.
  ASSERT_TRUE(s.cpu && s.temperatures && s.fans && s.power && s.gpu && s.memory && s.swap &&
              s.network && s.processes && s.thermalState && s.thermalPressure && s.swapActivity &&
              s.diskActivity && s.battery);
  // The size is asserted before indexing, since the loop reads 18 entries whatever the snapshot
  // holds.
  ASSERT_EQ(s.cpu->cores.size(), 18u);
  for (std::size_t i = 0; i < 18; ++i) EXPECT_EQ(s.cpu->cores[i].load, golden.coreLoads[i]) << i;
  ASSERT_EQ(s.cpu->clusters.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(s.cpu->clusters[i].clockMHz, golden.clusterClocks[i]);
  EXPECT_EQ(s.temperatures->cpuDieF, golden.cpuDieF);
  EXPECT_EQ(s.temperatures->gpuDieF, golden.gpuDieF);
  EXPECT_EQ(s.fans->at(0).rpm, golden.fan0);
  EXPECT_EQ(s.fans->at(1).rpm, golden.fan1);
  EXPECT_EQ(s.power->cpuWatts, golden.power[0]);
  EXPECT_EQ(s.power->gpuWatts, golden.power[1]);
  EXPECT_EQ(s.power->aneWatts, golden.power[2]);
  EXPECT_EQ(s.power->dramWatts, golden.power[3]);
  EXPECT_EQ(s.power->packageWatts, golden.power[4]);
  EXPECT_EQ(s.memory->pressure, golden.pressure);
  EXPECT_EQ(s.memory->appBytes, golden.appBytes);
  EXPECT_EQ(s.memory->wiredBytes, golden.wiredBytes);
  EXPECT_EQ(s.memory->compressedBytes, golden.compressedBytes);
  EXPECT_EQ(s.memory->cachedBytes, golden.cachedBytes);
  EXPECT_EQ(s.memory->freeBytes, golden.freeBytes);
  EXPECT_EQ(s.swap->usedBytes, golden.swapUsed);
  EXPECT_EQ(s.swap->totalBytes, golden.swapTotal);
  EXPECT_EQ(s.network->bytesInPerSecond, golden.bytesIn);
  EXPECT_EQ(s.network->bytesOutPerSecond, golden.bytesOut);
  EXPECT_EQ(s.gpu->load, golden.gpuLoad);
  EXPECT_EQ(s.gpu->clockMHz, golden.gpuClock);
  EXPECT_EQ(s.thermalState, golden.thermalState);
  EXPECT_EQ(s.thermalPressure, golden.thermalPressure);
  EXPECT_EQ(s.swapActivity->writeBytesPerSecond, golden.swapWrite);
  EXPECT_EQ(s.diskActivity->readBytesPerSecond, golden.diskRead);
  EXPECT_EQ(s.diskActivity->writeBytesPerSecond, golden.diskWrite);
  EXPECT_EQ(s.battery->watts, golden.batteryWatts);
  EXPECT_EQ(s.battery->secondsToEmpty, golden.secondsToEmpty);
  // Equal lengths let one index serve both lists below.
  ASSERT_EQ(s.processes->topByCPU.size(), golden.topByCPU.size());
  for (std::size_t i = 0; i < golden.topByCPU.size(); ++i) {
    const ProcessUsage& app = s.processes->topByCPU[i];
    const GoldenApp& expected = golden.topByCPU[i];
    EXPECT_EQ(app.pid, expected.pid) << i;
    EXPECT_EQ(app.cpuPercent, expected.cpuPercent) << i;
    EXPECT_EQ(app.memoryBytes, expected.memoryBytes) << i;
    EXPECT_EQ(app.diskReadBytesPerSecond, expected.readBytesPerSecond) << i;
    EXPECT_EQ(app.diskWriteBytesPerSecond, expected.writeBytesPerSecond) << i;
    EXPECT_EQ(app.gpuShare, expected.gpuShare) << i;
  }
}

// The generator is taken by value, so the caller's own one does not advance: after run(generator,
// 300) its next call still gives its first snapshot. Snapshot i is taken at `from` plus i seconds,
// and a count of 0 gives an empty list.
std::vector<MetricsSnapshot> run(MockGenerator generator, int count, WallTime from = start) {
  std::vector<MetricsSnapshot> snapshots;
  for (int i = 0; i < count; ++i) snapshots.push_back(generator.next(from + std::chrono::seconds(i)));
  return snapshots;
}

TEST(MockGeneratorGolden, SeedSevenGivesTheRecordedSnapshots) {
  for (const bool hot : {false, true}) {
    // A new generator for each setting, since the hot one must start from its own tick 0.
    MockGenerator generator(MachineID::thisMac(), hot, 7);
    int tick = 0;
    for (const Golden& golden : goldens) {
      // Records of one setting must stand in rising tick order, because the generator cannot go
      // back.
      if (golden.forceHot != hot) continue;
      // Ticks without a record are still played, as each call moves the state on. After the record
      // at tick 0, ticks 1 to 19 are thrown away and 20 is compared.
      for (; tick < golden.tick; ++tick) generator.next(start + std::chrono::seconds(tick));
      // The increment counts the compared tick as played; without it the next round would ask for
      // the same second twice and be one call ahead.
      expectGolden(golden, generator.next(start + std::chrono::seconds(tick++)));
    }
  }
}

TEST(MockGenerator, SameSeedGivesTheSameSnapshotsWhateverTheMachine) {
  const auto a = run(MockGenerator(MachineID::thisMac(), false, 42), 120);
  auto b = run(MockGenerator(MachineID{"elsewhere"}, false, 42), 120);
  for (auto& snapshot : b) {
    EXPECT_EQ(snapshot.machineID, MachineID{"elsewhere"});
    // The machine is the one intended difference, so once checked it is evened out and whole
    // snapshots can be compared.
    snapshot.machineID = MachineID::thisMac();
  }
  EXPECT_EQ(a, b);
  // Another seed must show somewhere in the 120 snapshots; otherwise the equality above would
  // prove little.
  EXPECT_NE(a, run(MockGenerator(MachineID::thisMac(), false, 43), 120));

  // A copy carries on the same sequence.
  MockGenerator original(MachineID::thisMac(), false, 42);
  original.next(start);
  MockGenerator copy = original;
  // Each has its own state: had the copy shared it, one of these two calls would be a step further
  // on than the other.
  EXPECT_EQ(original.next(start + 1s), copy.next(start + 1s));
}

TEST(MockGenerator, HotGeneratorPullsCoresAndGPUTowardFullLoad) {
  const auto plain = run(MockGenerator(MachineID::thisMac(), false, 7), 1);
  const auto hot = run(MockGenerator(MachineID::thisMac(), true, 7), 200);
  // The hot setting already tells at the first tick, before any walk has had time to settle.
  EXPECT_NE(plain.front().cpu->cores.front().load, hot.front().cpu->cores.front().load);
  // Averaged over the second hundred ticks, when the walks have settled around their targets.
  double superSum = 0;
  double otherSum = 0;
  double gpuSum = 0;
  // Ticks 100 to 199 are exactly one hundred, hence the division by 100 below.
  for (std::size_t tick = 100; tick < hot.size(); ++tick) {
    superSum += *hot[tick].cpu->averageLoad(CoreType::superCore);
    otherSum += *hot[tick].cpu->averageLoad(CoreType::performanceCore);
    gpuSum += *hot[tick].gpu->load;
  }
  EXPECT_NEAR(superSum / 100, 0.97, 0.04);  // held below 1, so a little under its target
  // The other cores aim at 85 % of the super cores' target, 0.97 * 0.85 = 0.8245.
  EXPECT_NEAR(otherSum / 100, 0.97 * 0.85, 0.02);
  // The expected mean works out as 0.90 * 0.68 / 0.93 + 0.32, about 0.978.
  EXPECT_NEAR(gpuSum / 100, (0.97 - 0.07) * 0.68 / 0.93 + 0.32, 0.02);
  const MetricsSnapshot& last = hot.back();
  // 212 °F is 100 °C. The pressure needs time to build up too: the hot record at tick 30 is still
  // moderate.
  EXPECT_GE(*last.temperatures->cpuDieF, 212.0);
  EXPECT_EQ(last.thermalPressure, ThermalPressure::heavy);
  for (const auto& snapshot : hot) {
    // The list is sorted by CPU use, so checking its first app covers the rest. The limit is 34.72
    // %, far below what a spike gives.
    EXPECT_LE(snapshot.processes->topByCPU.front().cpuPercent, 31 * 1.12);  // no CPU-spike boost
  }
}

TEST(MockGenerator, BuildsTheMadeUpChip) {
  MockGenerator generator(MachineID::thisMac(), false, 7);
  // A time of zero is an instant like any other here, not a sign of a missing one.
  const MetricsSnapshot s = generator.next(WallTime{});  // 1970-01-01 00:00:00 UTC
  EXPECT_EQ(s.timestamp, WallTime{});
  EXPECT_EQ(s.machineID, MachineID::thisMac());

  std::vector<std::string> ids;
  for (const ClusterStats& cluster : s.cpu->clusters) {
    ids.push_back(cluster.id);
    // Recomputes the cluster's mean from the cores its indices point at, which also shows that
    // indices and core list belong together.
    double sum = 0;
    for (std::int64_t index : cluster.coreIndices) {
      const CoreStats& core = s.cpu->cores[static_cast<std::size_t>(index)];
      EXPECT_EQ(core.type, cluster.type);
      EXPECT_EQ(core.clockMHz, cluster.clockMHz);
      sum += core.load;
    }
    // Each cluster has six cores. The comparison allows for rounding, as adding the loads in
    // another order can change the last digits.
    EXPECT_DOUBLE_EQ(cluster.averageLoad, sum / 6);
    EXPECT_EQ(cluster.maxClockMHz, cluster.type == CoreType::superCore ? 4500 : 3600);
    // Clocks have a floor above zero for each core type, so even an idle cluster shows a plausible
    // speed.
    EXPECT_GE(*cluster.clockMHz, cluster.type == CoreType::superCore ? 1260 : 970);
  }
  EXPECT_THAT(ids, ElementsAre("S0", "P0", "P1"));

  // Four of the five sensors follow from the CPU die temperature and the GPU one is passed
  // through. With the CPU at 120 °F the SSD shows 96 and the battery 88.5.
  const double c = *s.temperatures->cpuDieF;
  const double gd = *s.temperatures->gpuDieF;
  ASSERT_EQ(s.temperatures->sensors.size(), 5u);
  EXPECT_EQ(s.temperatures->sensors[0], (TemperatureSensor{"Super cores", c + 2}));
  EXPECT_EQ(s.temperatures->sensors[1], (TemperatureSensor{"Performance cores", c - 6}));
  EXPECT_EQ(s.temperatures->sensors[2], (TemperatureSensor{"GPU", gd}));
  EXPECT_EQ(s.temperatures->sensors[3], (TemperatureSensor{"SSD", (c - 110) * 0.1 + 95}));
  EXPECT_EQ(s.temperatures->sensors[4], (TemperatureSensor{"Battery", (c - 110) * 0.05 + 88}));

  ASSERT_EQ(s.fans->size(), 2u);
  // The second fan runs 3 % faster than the first, 2103.6 giving 2166.8, until the shared maximum
  // holds it; that happens once the first passes about 5631.
  EXPECT_EQ(s.fans->at(1).rpm, std::min(s.fans->at(0).rpm * 1.03, 5800.0));
  for (const FanReading& fan : *s.fans) {
    EXPECT_EQ(fan.minRPM, 1200);
    EXPECT_EQ(fan.maxRPM, 5800);
  }
  EXPECT_EQ(s.gpu->maxClockMHz, 1600);
  // Stays unset rather than zero, as do the last two disk fields below.
  EXPECT_EQ(s.gpu->memoryUsedBytes, std::nullopt);
  EXPECT_EQ(s.disk, (DiskStats{612'000'000'000u, 994'662'584'320u, std::nullopt, std::nullopt}));
  EXPECT_EQ(s.memory->totalBytes, 51'539'607'552u);
  // Cached and free memory do not count as used; together with these three they fill the 48 GiB
  // total.
  EXPECT_EQ(s.memory->usedBytes,
            s.memory->appBytes + s.memory->wiredBytes + s.memory->compressedBytes);
  EXPECT_EQ(s.memory->pressureLevel, MemoryPressureLevel::normal);
  EXPECT_EQ(s.ollamaAbsence, std::nullopt);
  EXPECT_EQ(s.runners, (std::vector<RunnerState>{{RunnerKind::ollama, RunnerStatus::idle}}));
  EXPECT_EQ(s.battery->isOnBattery, true);
  // Running on battery goes with a negative wattage: the sign gives the direction of the flow.
  EXPECT_LT(*s.battery->watts, 0);
  // The time left is given in whole minutes, so dividing by 60 leaves nothing over.
  EXPECT_EQ(std::fmod(*s.battery->secondsToEmpty, 60), 0);
  EXPECT_EQ(s.lowPowerMode, false);
  EXPECT_EQ(s.powerAndGPUHeld, std::nullopt);
  EXPECT_EQ(s.cpuClocksHeld, std::nullopt);
}

TEST(MockGenerator, ListsTheMadeUpApps) {
  MockGenerator generator(MachineID::thisMac(), false, 7);
  // run() works on a copy, so the generator above is still at its beginning when it is used again
  // after the loop.
  for (const MetricsSnapshot& s : run(generator, 300)) {
    const ProcessStats& p = *s.processes;
    EXPECT_EQ(p.topByCPU.size(), 6u);
    EXPECT_EQ(p.topByMemory.size(), 6u);
    EXPECT_EQ(p.topByDisk.size(), 6u);
    ASSERT_TRUE(p.topByGPU);
    // One fewer than in the other lists, because apps without GPU use are left out rather than
    // shown with a share of zero.
    EXPECT_EQ(p.topByGPU->size(), 5u);
    for (const ProcessUsage& app : *p.topByGPU) {
      EXPECT_NE(app.name, "Mail");
      EXPECT_NE(app.name, "zsh in Terminal");
    }
    // Each neighbouring pair must not rise, which makes the whole list fall; equal values may
    // stand in either order. Every list is ordered by its own measure, so the same index can mean
    // different apps.
    for (std::size_t i = 1; i < 6; ++i) {
      EXPECT_GE(p.topByCPU[i - 1].cpuPercent, p.topByCPU[i].cpuPercent);
      EXPECT_GE(p.topByMemory[i - 1].memoryBytes, p.topByMemory[i].memoryBytes);
      EXPECT_GE(p.topByDisk[i - 1].diskBytesPerSecond(), p.topByDisk[i].diskBytesPerSecond());
    }
    EXPECT_TRUE(p.leftovers.empty());
    EXPECT_EQ(p.readAt, std::nullopt);
  }
  // The first call on this generator, despite the 300 snapshots above.
  const ProcessStats p = *generator.next(start).processes;
  ASSERT_TRUE(p.allApps);
  std::vector<std::string> names;
  for (const AlertApp& app : *p.allApps) names.push_back(app.name);
  // The order is checked as well as the names: alphabetical, with the lower-case "zsh in Terminal"
  // at the end.
  EXPECT_THAT(names, ElementsAre("Activity Monitor", "Calendar", "Finder", "Google Chrome", "Mail",
                                 "Messages", "Music", "Notes", "Ollama", "Photos", "Preview",
                                 "Reminders", "Safari", "Slack", "System Settings", "Terminal",
                                 "TextEdit", "Xcode", "zsh in Terminal"));
  // The last entry is the shell in Terminal, which is no app bundle and so has no identifier,
  // unlike the first, Activity Monitor.
  EXPECT_EQ(p.allApps->back().bundleID, std::nullopt);
  EXPECT_EQ(p.allApps->front().bundleID, "com.apple.ActivityMonitor");
}

TEST(MockGenerator, BoostsXcodeExactlyWhileTheCPUSpikeLasts) {
  // While a spike runs every core is pulled up at once, so the spike shows in the mean load;
  // the boost adds hundreds of percent to Xcode's 14 %.
  MockGenerator generator(MachineID::thisMac(), false, 7);
  int boosted = 0;
  for (const MetricsSnapshot& s : run(generator, 400)) {
    for (const ProcessUsage& app : s.processes->topByCPU) {
      // Xcode's pid. It is looked up in the list instead of taken from a fixed place, since a
      // boost moves it to the top.
      if (app.pid != 733) continue;
      // Without a boost Xcode reaches at most 14 * 1.12 = 15.68 %. Anything above that must be a
      // full boost of at least 525 %, so a value in between fails; the record at tick 80 shows 633
      // %.
      if (app.cpuPercent > 14 * 1.12) {
        ++boosted;
        EXPECT_GE(app.cpuPercent, 0.75 * 700);
      }
    }
  }
  // Keeps the test from passing on a run without any spike, where the check inside the loop would
  // never be reached.
  EXPECT_GT(boosted, 15);  // seed 7 has a CPU spike in its first 400 ticks
}

TEST(MockGenerator, KeepsTheFakeModelLoadedForFiveMinutes) {
  MockGenerator generator(MachineID::thisMac(), false, 7);
  // Each call advances the one shared generator, so the order of the expectations below is part of
  // the test: each builds on the load time left by those before it.
  const auto expiry = [&](WallTime at) {
    const MetricsSnapshot s = generator.next(at);
    EXPECT_EQ(s.ollama->models.size(), 1u);
    const OllamaModel& model = s.ollama->models.front();
    EXPECT_EQ(model.name, "model-1");
    EXPECT_EQ(model.sizeBytes, 6'442'450'944u);
    EXPECT_EQ(model.vramBytes, 6'442'450'944u);
    EXPECT_EQ(model.contextLength, std::nullopt);
    return *model.expiresAt;
  };
  EXPECT_EQ(expiry(start), start + 300s);              // loaded at the first call
  EXPECT_EQ(expiry(start + 299s), start + 300s);       // still loaded
  // Going back an hour neither unloads the model nor moves its expiry.
  EXPECT_EQ(expiry(start - 3600s), start + 300s);      // an earlier instant keeps it
  // The expiry instant itself already counts as expired, so asking exactly then loads the model
  // anew, with 300 s more from that moment.
  EXPECT_EQ(expiry(start + 300s), start + 600s);       // reloaded after 300 s
  // The new period starts at the time of asking, not at the old expiry: 900 + 300 = 1200, although
  // the model had run out at 600.
  EXPECT_EQ(expiry(start + 900s), start + 1200s);
}

TEST(MockGenerator, SwapGrowsUnderPressureAndTheTotalRoundsUpToWholeGiB) {
  MockGenerator generator(MachineID::thisMac(), false, 7);
  bool sawSwap = false;
  // Swap of the tick before; zero at first, so any swap in the first snapshot would count as
  // growth.
  std::uint64_t previousUsed = 0;
  for (const MetricsSnapshot& s : run(generator, 3000)) {
    const SwapStats& swap = *s.swap;
    const double pressure = *s.memory->pressure;
    // No use means no swap space at all, rather than an empty GiB.
    if (swap.usedBytes == 0) {
      EXPECT_EQ(swap.totalBytes, 0u);
    } else {
      sawSwap = true;
      // The total is a whole number of GiB, at least as large as the use and at most one GiB above
      // it: about 112 MB used gives a total of 1 GiB.
      EXPECT_EQ(swap.totalBytes % static_cast<std::uint64_t>(gib), 0u);
      EXPECT_GE(swap.totalBytes, swap.usedBytes);
      EXPECT_LT(swap.totalBytes - swap.usedBytes, static_cast<std::uint64_t>(gib) + 1);
    }
    // Growth needs a pressure above 0.6 and shows as writing. When use stays level or shrinks, the
    // write rate must be exactly zero.
    if (swap.usedBytes > previousUsed) {
      EXPECT_GT(pressure, 0.6);
      EXPECT_GT(s.swapActivity->writeBytesPerSecond, 0);
    } else {
      EXPECT_EQ(s.swapActivity->writeBytesPerSecond, 0);
    }
    // Once pressure eases, swap shrinks by half a percent a tick: 1,000,000,000 bytes become
    // 995,000,000. The two bytes of tolerance cover the rounding to whole bytes. A tick that
    // reaches zero is left out, since it does not follow this rule.
    if (pressure <= 0.6 && previousUsed > 0 && swap.usedBytes > 0) {
      EXPECT_NEAR(static_cast<double>(swap.usedBytes), previousUsed * 0.995, 2);
    }
    // Shrinking does not go on into ever smaller amounts: below 0.01 GiB, about 10.7 MB, the use
    // drops to zero, so a smaller remainder must not appear here.
    if (pressure <= 0.6 && swap.usedBytes > 0) {
      EXPECT_GE(swap.usedBytes, 0.01 * gib);
    }
    // A pressure of exactly 0.5 is already a warning and exactly 0.8 already critical; the 0.65
    // recorded at tick 100 lies in the warning range.
    EXPECT_EQ(s.memory->pressureLevel, pressure < 0.5    ? MemoryPressureLevel::normal
                                       : pressure >= 0.8 ? MemoryPressureLevel::critical
                                                         : MemoryPressureLevel::warn);
    // Must come last, as the checks above compare this tick with the one before.
    previousUsed = swap.usedBytes;
  }
  // Makes sure the run reached the swap checks at all; with no swap in 3000 ticks they would pass
  // without testing anything.
  EXPECT_TRUE(sawSwap);
}

}  // namespace
}  // namespace vorbel
