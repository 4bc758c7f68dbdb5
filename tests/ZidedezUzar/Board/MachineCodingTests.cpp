/*
 * Checks the JSON form of the machine types by encoding values to text, decoding text through each
 * type's own decode function, and comparing exact text or equal values. A refused input is a
 * result that tests false, and for a status cause the error kind and message are checked too. The
 * expected texts list keys alphabetically because nlohmann::json sorts object keys by default.
 */
#include <gtest/gtest.h>

#include "Platform/Base/Json.h"
#include "ZidedezUzar/Board/MachineCoding.h"

namespace vorbel {
namespace {

using namespace MachineCoding;

std::string encoded(const nlohmann::json& value) { return encodeJson(value).value(); }

TEST(MachineCoding, MachineInfoRoundTripsWithABareIdentifier) {
  const std::string text = encoded(machineInfoJson(MachineInfo::demo()));
  // Both searches land on the same spot only if the first "id" key is followed directly by a plain
  // string; an id wrapped in an object would fail. The next check rules out that both found
  // nothing.
  EXPECT_EQ(text.find(R"("id":"this-mac")"), text.find(R"("id")"));
  EXPECT_NE(text.find(R"("id":"this-mac")"), std::string::npos);
  EXPECT_EQ(decodeJson(text, decodeMachineInfo).value(), MachineInfo::demo());

  nlohmann::json extra = machineInfoJson(MachineInfo::placeholder());
  // An unknown key is ignored, while a missing required key fails the whole decode.
  extra["colour"] = "red";
  EXPECT_EQ(decodeJson(encoded(extra), decodeMachineInfo).value(), MachineInfo::placeholder());
  nlohmann::json chipless = machineInfoJson(MachineInfo::placeholder());
  chipless.erase("chip");
  EXPECT_FALSE(decodeJson(encoded(chipless), decodeMachineInfo));
}

TEST(MachineCoding, ChipProfileWritesOnlyPresentFields) {
  EXPECT_EQ(encoded(chipProfileJson(ChipProfile::unknown())),
            R"({"cpuTempF":{"hotAt":212.0,"warmAt":194.0},"gpuTempF":{"hotAt":212.0,"warmAt":194.0},)"
            R"("name":"Processor"})");
  ChipProfile full = ChipProfile::m5Pro();
  // 2^40 does not fit in 32 bits, so a narrowed integer would break the round trip.
  full.gpuWorkingSetBytes = 1ull << 40;
  EXPECT_EQ(decodeJson(encoded(chipProfileJson(full)), decodeChipProfile).value(), full);
  EXPECT_FALSE(decodeJson(R"({"name":"M1","cpuTempF":{"warmAt":1,"hotAt":2}})", decodeChipProfile));
  EXPECT_FALSE(decodeJson(R"({"warmAt":1})", decodeHeatThresholds));
}

TEST(MachineCoding, StatusAndHeatLevelRawValues) {
  EXPECT_EQ(encoded(toJson(MachineStatus::notSetUp)), R"("notSetUp")");
  EXPECT_EQ(decodeJson(R"("offline")", decodeMachineStatus).value(), MachineStatus::offline);
  EXPECT_FALSE(decodeJson(R"("Offline")", decodeMachineStatus));
  EXPECT_EQ(encoded(heatLevelJson(HeatLevel::hot)), "2");
  EXPECT_EQ(decodeJson("1", decodeHeatLevel).value(), HeatLevel::warm);
  EXPECT_FALSE(decodeJson("3", decodeHeatLevel));
}

TEST(MachineCoding, StatusCauseIsAnObjectWithOneKey) {
  EXPECT_EQ(encoded(statusCauseJson(StatusCause::memory)), R"({"memory":{}})");
  // Only known cause names count as keys: "other" is skipped, and so is the content of the cause's
  // object.
  EXPECT_EQ(decodeJson(R"({"thermalPressure":{"x":1},"other":2})", decodeStatusCause).value(),
            StatusCause::thermalPressure);
  for (const char* text : {"{}", R"({"memory":{},"temperature":{}})"}) {
    const auto result = decodeJson(text, decodeStatusCause);
    ASSERT_FALSE(result) << text;
    EXPECT_EQ(result.error().kind, JsonDecodeError::Kind::typeMismatch);
    EXPECT_EQ(result.error().message, "Invalid number of keys found, expected one.");
  }
  // The one key must still hold an object.
  EXPECT_FALSE(decodeJson(R"({"memory":1})", decodeStatusCause));
}

TEST(MachineCoding, MachineReadings) {
  EXPECT_EQ(encoded(machineReadingsJson({})), "{}");
  EXPECT_EQ(decodeJson("{}", decodeMachineReadings).value(), MachineReadings{});
  MachineReadings readings;
  readings.cpuLoad = 0.25;
  readings.thermalPressure = ThermalPressure::heavy;
  readings.lowPowerMode = true;
  readings.memoryPressureLevel = MemoryPressureLevel::warn;
  readings.swapUsedGiB = 1;
  const std::string text = encoded(machineReadingsJson(readings));
  EXPECT_EQ(text, R"({"cpuLoad":0.25,"lowPowerMode":true,"memoryPressureLevel":"warn",)"
                  R"("swapUsedGiB":1.0,"thermalPressure":"heavy"})");
  EXPECT_EQ(decodeJson(text, decodeMachineReadings).value(), readings);
  // A null reads as absent, but a value of the wrong type or an unknown name fails the whole
  // object.
  EXPECT_EQ(decodeJson(R"({"gpuLoad":null})", decodeMachineReadings).value(), MachineReadings{});
  EXPECT_FALSE(decodeJson(R"({"gpuLoad":"high"})", decodeMachineReadings));
  EXPECT_FALSE(decodeJson(R"({"thermalPressure":"hot"})", decodeMachineReadings));
}

}  // namespace
}  // namespace vorbel
