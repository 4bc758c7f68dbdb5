/*
 * Checks the JSON form of a metrics snapshot in both directions. Encoding is compared with exact
 * text, full() is sent through encode and decode to prove that nothing meant to be kept is lost,
 * and decoding is tried on documents with missing, unknown or wrong members. Both directions
 * return either a value or an error, so the helper encoded unwraps the result for the tests that
 * expect success. Exact text matters throughout: keys are sorted, and absent members are left out
 * instead of written as null.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Platform/Base/Json.h"
#include "ZidedezUzar/Snapshot/SnapshotCoding.h"

namespace vorbel {
namespace {

using std::chrono::milliseconds;

MetricsSnapshot bare(std::int64_t ms = 123) {
  return MetricsSnapshot{WallTime(milliseconds(ms)), MachineID::thisMac()};
}

std::string encoded(const MetricsSnapshot& snapshot) {
  auto text = SnapshotCoding::encode(snapshot);
  // EXPECT is used because ASSERT returns without a value and cannot appear in a function that
  // returns a string. The error is read only on failure, and the empty string returned then makes
  // the caller's comparison fail as well.
  EXPECT_TRUE(text.has_value()) << (text ? "" : text.error().description());
  return text ? *text : "";
}

TEST(SnapshotCodingTest, WritesTheDocumentedForms) {
  EXPECT_EQ(encoded(bare()), R"({"machineID":"this-mac","timestamp":123})");
  MetricsSnapshot snapshot = bare();
  snapshot.thermalState = ThermalState::nominal;
  snapshot.cpu = CPUStats{{{0, CoreType::performanceCore, 0.25, 3228.5}}, {}};
  EXPECT_EQ(encoded(snapshot),
            R"({"cpu":{"clusters":[],"cores":[{"clockMHz":3228.5,"index":0,"load":0.25,)"
            R"("type":"performance"}]},"machineID":"this-mac","thermalState":"nominal",)"
            R"("timestamp":123})");
  // Times before the epoch are written as negative milliseconds, and a slash is escaped as \/.
  EXPECT_EQ(encoded(MetricsSnapshot{WallTime(milliseconds(-1)), MachineID{"a/b"}}),
            R"({"machineID":"a\/b","timestamp":-1})");
}

TEST(SnapshotCodingTest, AnAllAbsentPartStaysPresent) {
  MetricsSnapshot snapshot = bare();
  snapshot.gpu = GPUStats{};
  snapshot.power = PowerStats{};
  // An empty object stands for a part that was read but had no values, while a missing key stands
  // for no part. Dropping empty objects would make the decoded snapshot unequal to the original.
  EXPECT_EQ(encoded(snapshot), R"({"gpu":{},"machineID":"this-mac","power":{},"timestamp":123})");
  EXPECT_EQ(*SnapshotCoding::decodeSnapshot(encoded(snapshot)), snapshot);
}

// Every part present, with optional members both present and absent.
MetricsSnapshot full() {
  MetricsSnapshot s = bare(1'767'259'805'000);
  // The clock claims only core 1, so core 0 lands in a cluster without clocks and both cluster
  // forms are encoded.
  s.cpu = CPUStats::fromClusterClocks(
      {{0, CoreType::efficiencyCore, 0.1}, {1, CoreType::performanceCore, 0.9, 3000}},
      {{"P0", CoreType::performanceCore, {1}, 2900, 4056}});
  s.temperatures = TemperatureStats{101.5, std::nullopt, {{"SSD", 95}}};
  s.fans = std::vector<FanReading>{{0, 1234, 1000, 4900}, {1, 0}};
  s.power = PowerStats{12.5, 3.25, 0.5, std::nullopt, 16.25};
  s.gpu = GPUStats{0.5, 900, 1398, 4'000'000'000, 12'000'000'000};
  s.memory = MemoryStats{MemoryPressureLevel::warn, 0.8, 16, 8, 4, 2, 2, 3, 5};
  s.swap = SwapStats{1, 2};
  s.network = NetworkStats{1500.5, 20};
  s.disk = DiskStats{100, 200, WallTime(milliseconds(77)), std::nullopt};
  // The third list, topByDisk, is empty and the fifth, topByGPU, is present but empty; since
  // topByGPU is optional, the round trip has to bring it back as an empty list and not as absent.
  s.processes = ProcessStats{{{412, "Builder", std::nullopt, 23.5, 1 << 30, 1, 2, 0.25, 14}},
                             {{1, "Mail", "com.apple.mail", 1, 2}},
                             {},
                             {{"claude", 3, 1000}},
                             std::vector<ProcessUsage>{},
                             WallTime(milliseconds(5)),
                             std::vector<AlertApp>{{"Mail", "com.apple.mail"}, {"Builder"}}};
  OllamaModel model{"llama3", 8, 6, WallTime(milliseconds(9)), 8192, OllamaRunner::llamacpp,
                    "Q4_K_M", "8B", "gguf", "llama"};
  s.ollama = OllamaStats{{model, OllamaModel{"small", 1, 0}}};
  s.ollamaAbsence = OllamaAbsence::notOllama;
  s.runners = std::vector<RunnerState>{{RunnerKind::llamaServer, RunnerStatus::generating, 12.5},
                                       {RunnerKind::mlxVlm, RunnerStatus::locked}};
  s.runnersSeen = std::vector<RunnerKind>{RunnerKind::llamaServer, RunnerKind::omlx};
  s.thermalState = ThermalState::serious;
  s.thermalPressure = ThermalPressure::trapping;
  s.swapActivity = SwapActivity{0.1};
  // The very large and very small rates show that numbers survive the text form without losing
  // precision.
  s.diskActivity = DiskActivity{1e9, 1e-9};
  s.battery = BatteryStats{-18.9, 3600, true};
  s.lowPowerMode = false;
  s.powerAndGPUHeld = true;
  s.cpuClocksHeld = true;
  return s;
}

TEST(SnapshotCodingTest, RoundTripsEveryPart) {
  const MetricsSnapshot snapshot = full();
  const auto decoded = SnapshotCoding::decodeSnapshot(encoded(snapshot));
  ASSERT_TRUE(decoded.has_value()) << decoded.error().description();
  EXPECT_EQ(*decoded, snapshot);
  // Encoding the decoded value again has to give the same text, which also catches a difference
  // that the equality operator might overlook.
  EXPECT_EQ(encoded(*decoded), encoded(snapshot));
}

TEST(SnapshotCodingTest, LeavesOutDigestRunnerModelsAndMemory) {
  MetricsSnapshot snapshot = full();
  // A digest is set on a model, and models and memory on a runner, none of which full() fills in.
  // That is why the decoded snapshot differs from this one yet equals a fresh full().
  snapshot.ollama->models[0].digest = std::string(64, 'a');
  (*snapshot.runners)[0].models = {OllamaModel{"m", 1, 0}};
  (*snapshot.runners)[0].memory = RunnerMemory::cannotSee();
  const std::string text = encoded(snapshot);
  EXPECT_EQ(text.find("digest"), std::string::npos);
  const auto decoded = *SnapshotCoding::decodeSnapshot(text);
  EXPECT_NE(decoded, snapshot);
  EXPECT_EQ(decoded, full());
  EXPECT_EQ(SnapshotCoding::runnerStateJson((*snapshot.runners)[0]).dump(),
            R"({"kind":"llamaServer","status":"generating","tokensPerSecond":12.5})");
}

TEST(SnapshotCodingTest, MissingMembersReadAsTheirDefaults) {
  // The unknown key "later" is skipped and a null optional reads as absent. A core without a type
  // becomes general, and a process without a count gets 1, the last number in the expected value
  // below.
  const auto decoded = SnapshotCoding::decodeSnapshot(
      R"({"timestamp":0,"machineID":"","ollamaAbsence":null,"later":{"x":1},)"
      R"("cpu":{"cores":[{"index":3,"load":0.5}],"clusters":[]},)"
      R"("processes":{"topByCPU":[{"pid":7,"name":"a","cpuPercent":1,"memoryBytes":2}],)"
      R"("topByMemory":[]}})");
  ASSERT_TRUE(decoded.has_value()) << decoded.error().description();
  EXPECT_EQ(decoded->machineID.rawValue, "");
  EXPECT_EQ(decoded->ollamaAbsence, std::nullopt);
  EXPECT_EQ(decoded->cpu->cores[0].type, CoreType::general);
  const ProcessStats& apps = *decoded->processes;
  EXPECT_EQ(apps.topByCPU[0], (ProcessUsage{7, "a", std::nullopt, 1, 2, 0, 0, 0, 1}));
  EXPECT_TRUE(apps.topByDisk.empty());
  EXPECT_TRUE(apps.leftovers.empty());
  // The non-optional lists default to empty, but topByGPU stays absent, so "not read" remains
  // distinct from "none found".
  EXPECT_EQ(apps.topByGPU, std::nullopt);
}

TEST(SnapshotCodingTest, AFractionalDateIsRoundedToTheMillisecond) {
  // The half rounds up: 2.5 ms becomes 3.
  EXPECT_EQ(SnapshotCoding::decodeSnapshot(R"({"machineID":"m","timestamp":2.5})")->timestamp,
            WallTime(milliseconds(3)));
}

TEST(SnapshotCodingTest, RefusesBadDocumentsWithoutAPartialValue) {
  // Each document breaks one rule, and the whole decode fails even when the fault sits in an
  // optional part. A required member may be neither missing nor null, and raw values match case
  // exactly. Numbers must fit their type: 18446744073709551616 is 2^64, one past the largest
  // unsigned 64-bit count, and 2147483648 is 2^31, one past the largest signed 32-bit process
  // number. A cluster without a type is refused, although a core without one is accepted.
  const char* documents[] = {
      "",
      "not json",
      "[]",
      R"({"machineID":"m"})",
      R"({"machineID":null,"timestamp":1})",
      R"({"machineID":5,"timestamp":1})",
      R"({"machineID":"m","timestamp":"1"})",
      R"({"machineID":"m","timestamp":1,"ollamaAbsence":"sleeping"})",
      R"({"machineID":"m","timestamp":1,"thermalState":"Nominal"})",
      R"({"machineID":"m","timestamp":1,"cpu":{"cores":[],"clusters":[{"id":"a","coreIndices":[],"averageLoad":0}]}})",
      R"({"machineID":"m","timestamp":1,"cpu":{"cores":[{"index":1.5,"load":0}],"clusters":[]}})",
      R"({"machineID":"m","timestamp":1,"swap":{"usedBytes":-1,"totalBytes":0}})",
      R"({"machineID":"m","timestamp":1,"swap":{"usedBytes":18446744073709551616,"totalBytes":0}})",
      R"({"machineID":"m","timestamp":1,"processes":{"topByMemory":[]}})",
      R"({"machineID":"m","timestamp":1,"processes":{"topByCPU":[{"pid":2147483648,"name":"a","cpuPercent":1,"memoryBytes":2}],"topByMemory":[]}})",
      R"({"machineID":"m","timestamp":1,"runners":[{"kind":"ollama","status":"paused"}]})",
      R"({"machineID":"m","timestamp":1,"runnersSeen":["vllm"]})",
      R"({"machineID":"m","timestamp":1,"fans":{}})",
      R"({"machineID":"m","timestamp":1,"lowPowerMode":1})",
      R"({"machineID":"m","timestamp":1e300})",
  };
  for (const char* document : documents) {
    EXPECT_FALSE(SnapshotCoding::decodeSnapshot(document).has_value()) << document;
  }
}

TEST(SnapshotCodingTest, NonFiniteNumbersHaveNoJSONForm) {
  MetricsSnapshot snapshot = bare();
  snapshot.network = NetworkStats{NAN, 0};
  const auto text = SnapshotCoding::encode(snapshot);
  ASSERT_FALSE(text.has_value());
  // The error's path names the part that holds the bad number, so a failed encode can be traced to
  // its source.
  EXPECT_NE(text.error().codingPath.find("network"), std::string::npos);
}

TEST(SnapshotCodingTest, ClusterClockAndAlertAppForms) {
  // The absent current clock is left out, and the whole-number maximum is written as 4608.0
  // because clocks are floating-point values.
  EXPECT_EQ(SnapshotCoding::clusterClockJson({"P0", CoreType::superCore, {4, 5}, std::nullopt, 4608})
                .dump(),
            R"({"coreIndices":[4,5],"id":"P0","maxClockMHz":4608.0,"type":"super"})");
  EXPECT_EQ(SnapshotCoding::alertAppJson({"a"}).dump(), R"({"name":"a"})");
  // The name is required even when a bundle identifier is given.
  const auto app = decodeJson(R"({"bundleID":"x"})", SnapshotCoding::decodeAlertApp);
  EXPECT_FALSE(app.has_value());
}

}  // namespace
}  // namespace vorbel
