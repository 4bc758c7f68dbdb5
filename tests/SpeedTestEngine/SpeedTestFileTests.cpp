/*
 * Checks how a speed test result is turned into JSON, read back and written to disk, and how its
 * numbers become display text. The tests start from sampleResult, or from a summary built on the
 * spot, and change a few fields on their own copy, so they share no state. The file tests run the
 * real encoder and then edit its output to produce broken input, while the figure tests compare
 * finished strings, including rounding and missing values.
 */
#include "SpeedTestEngine/SpeedTestFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "Platform/Base/Json.h"
#include "SpeedTestEngine/SpeedTestFigures.h"
#include "Support/FixtureTree.h"

namespace vorbel {
namespace {

using testing::FixtureTree;

// Builds a flagged result with two identical valid runs and a one-sample trace. The fields left
// unset matter as much as the set ones: the warm-up has no end time or machine summary, and the
// runs have no GPU peak, which later checks rely on. Expected strings further down repeat these
// values, so a change here has to be carried there.
SpeedTestResult sampleResult() {
  SpeedTestResult result;
  result.startTime = WallTime(std::chrono::seconds(1'795'000'000));
  result.identity.chip = "M4 Pro";
  result.identity.ramGiB = 48;
  result.identity.osVersion = "Debian GNU/Linux 12";
  result.identity.appVersion = "1.0";
  result.identity.ollamaVersion = "0.12.3";
  result.identity.model = "llama3.2:3b";
  result.identity.modelDigest = "a80c4f17acd5";
  result.identity.weightBytes = 2'019'393'189;
  result.identity.promptSetID = "vorbel-speed-v1";
  result.warmUp.role = SpeedTestRun::Role::warmUp;
  result.warmUp.promptID = "vorbel-speed-v1/warm-up";
  SpeedTestRun run;
  run.promptID = "vorbel-speed-v1/measured-1";
  run.requestMs = 2100;
  run.doneMs = 7000;
  run.outputTokens = 256;
  run.decodeTokensPerSecond = 61.25;
  run.isValid = true;
  run.machine = RunMachineSummary{4, 0.97, 14.5};
  result.runs = {run, run};
  result.headline = SpeedTestHeadline{2, 61.25};
  result.bandwidth = {273, 169.0, std::nullopt};
  result.verdict = {SpeedTestVerdict::Status::flagged, {{SpeedTestFlag::otherModelLoaded, "Another model was loaded in Ollama."}}};
  MachineReadings readings;
  readings.cpuLoad = 0.25;
  result.trace = {0, 7100, {{1000, readings}}};
  return result;
}

TEST(SpeedTestFileTests, EncodesSortedAndFlatAndReadsBackTheSameBytes) {
  const SpeedTestResult result = sampleResult();
  const std::string bytes = SpeedTestFile::encode(result).value_or("");
  const auto top = nlohmann::json::parse(bytes);
  std::vector<std::string> keys;
  // A nlohmann::json object is walked in key order, which is why the expected list is
  // alphabetical.
  for (const auto& [key, value] : top.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"bandwidth", "formatVersion", "headline", "identity", "mode", "runs", "spec",
                                            "startTime", "trace", "verdict", "warmUp"}));
  // 1,795,000,000 seconds is 20,775 whole days plus 40,000 seconds, and 40,000 seconds is
  // 11:06:40.
  EXPECT_EQ(top["startTime"], "2026-11-18T11:06:40Z");
  // Comparing the whole object also shows that readings which were never set get no key.
  EXPECT_EQ(top["trace"]["samples"][0], (nlohmann::json{{"cpuLoad", 0.25}, {"elapsedMs", 1000}}));
  // Unset optionals in the warm-up are left out altogether, not written as null.
  EXPECT_FALSE(top["warmUp"].contains("doneMs"));
  EXPECT_FALSE(top["warmUp"].contains("machine"));
  EXPECT_EQ(top["spec"].size(), 12u);

  const auto decoded = SpeedTestFile::decode(bytes);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(*decoded, result);
  EXPECT_EQ(SpeedTestFile::encode(*decoded).value_or(""), bytes);

  SpeedTestResult fractional = result;
  // The text form holds whole seconds, so the extra 400 ms are dropped and the original start time
  // comes back.
  fractional.startTime += std::chrono::milliseconds(400);
  const auto reread = SpeedTestFile::decode(SpeedTestFile::encode(fractional).value_or(""));
  EXPECT_EQ(reread->startTime, result.startTime) << "whole seconds only";

  SpeedTestResult otherWatts = result;
  // The round trip above proves something only if equality reaches down to the trace readings, so
  // one changed reading must make the results differ.
  otherWatts.trace.samples[0].readings.gpuWatts = 3;
  EXPECT_NE(otherWatts, result);
}

TEST(SpeedTestFileTests, DecodingRefusesOtherVersionsAndBrokenFiles) {
  const std::string good = SpeedTestFile::encode(sampleResult()).value_or("");
  // Parses a new copy of the good text for each call, so every case differs from a valid file by
  // its own edit alone.
  const auto edited = [&](const std::function<void(nlohmann::json&)>& edit) {
    auto document = nlohmann::json::parse(good);
    edit(document);
    return document.dump();
  };
  // A numeric version other than the supported one gets its own error type that carries the
  // number, which lets a caller tell it apart from a damaged file.
  const auto two = SpeedTestFile::decode(edited([](auto& d) { d["formatVersion"] = 2; }));
  ASSERT_FALSE(two);
  EXPECT_EQ(std::get<SpeedTestFile::UnsupportedFormat>(two.error()).formatVersion, 2);

  // A version given as text belongs here too: it is a decode error, not an unsupported format.
  const std::vector<std::pair<const char*, std::string>> broken{
      {"version as text", edited([](auto& d) { d["formatVersion"] = "1"; })},
      {"no bandwidth", edited([](auto& d) { d.erase("bandwidth"); })},
      {"unknown status", edited([](auto& d) { d["verdict"]["status"] = "fine"; })},
      {"unknown flag", edited([](auto& d) { d["verdict"]["reasons"][0]["flag"] = "odd"; })},
      {"null verdict", edited([](auto& d) { d["verdict"] = nullptr; })},
      {"spec without seed", edited([](auto& d) { d["spec"].erase("seed"); })},
      {"date with offset text", edited([](auto& d) { d["startTime"] = "yesterday"; })},
      {"not JSON", "{"},
  };
  for (const auto& [name, bytes] : broken) {
    const auto decoded = SpeedTestFile::decode(bytes);
    ASSERT_FALSE(decoded) << name;
    EXPECT_TRUE(std::holds_alternative<JsonDecodeError>(decoded.error())) << name;
  }
  // Unlike the verdict, the headline may be null, and it then reads back as an empty optional.
  const auto nullHeadline = SpeedTestFile::decode(edited([](auto& d) { d["headline"] = nullptr; }));
  ASSERT_TRUE(nullHeadline);
  EXPECT_FALSE(nullHeadline->headline);

  const auto spec = decodeJson(SpeedTestFile::specJson(SpeedTestSpec()).dump(), SpeedTestFile::decodeSpec);
  EXPECT_EQ(spec.value_or(SpeedTestSpec{}), SpeedTestSpec::v1());
}

TEST(SpeedTestFileTests, WritesNewFilesOnlyAndNeverLeavesAPartialOne) {
  FixtureTree folder;
  const SpeedTestResult result = sampleResult();
  const auto first = folder.root() / "first.json";
  ASSERT_TRUE(SpeedTestFile::write(result, first));
  struct stat info {};
  ASSERT_EQ(::stat(first.c_str(), &info), 0);
  // The mask strips the file type bits; what remains lets only the owner read and write.
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  ASSERT_TRUE(SpeedTestFile::write(result, folder.root() / "second.json"));
  std::ifstream a(first), b(folder.root() / "second.json");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(a), {}), std::string(std::istreambuf_iterator<char>(b), {}));

  // The existing file gets content and a mode, 0644, that a new result file would not have, so the
  // checks below would notice if either were replaced.
  folder.write("taken.json", "mine");
  ::chmod((folder.root() / "taken.json").c_str(), 0644);
  const auto taken = SpeedTestFile::write(result, folder.root() / "taken.json");
  ASSERT_FALSE(taken);
  EXPECT_TRUE(taken.error().fileExists());
  std::ifstream kept(folder.root() / "taken.json");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "mine");
  ::stat((folder.root() / "taken.json").c_str(), &info);
  EXPECT_EQ(info.st_mode & 0777, 0644u);

  ::symlink("nowhere", (folder.root() / "link.json").c_str());
  // The link's target does not exist, so a check that follows links would find the name free; the
  // write has to refuse it all the same.
  EXPECT_TRUE(SpeedTestFile::write(result, folder.root() / "link.json").error().fileExists()) << "a dangling link is taken";

  // The parent folder is not created on demand; the system's error code reaches the caller.
  const auto missing = SpeedTestFile::write(result, folder.root() / "no" / "such.json");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code, std::errc::no_such_file_or_directory);

  SpeedTestResult unencodable = result;
  // JSON has no way to write infinity, so encoding fails, and the listing below must show no
  // inf.json.
  unencodable.headline->decodeTokensPerSecond = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(SpeedTestFile::write(unencodable, folder.root() / "inf.json"));
  // Nothing but the files written above: no temporary file stays behind.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.root())) names.push_back(entry.path().filename());
  // Directory iteration has no fixed order, so the names are sorted before the comparison.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"first.json", "link.json", "second.json", "taken.json"}));
}

SpeedTestResult withHeadline(SpeedTestHeadline headline) {
  SpeedTestResult result = sampleResult();
  result.headline = headline;
  return result;
}

TEST(SpeedTestFiguresTests, LinesAndHeadlineFigures) {
  SpeedTestResult result = sampleResult();
  result.identity.gpuCores = 20;
  result.identity.quantization = "Q4_K_M";
  SpeedTestFigures figures(result, TemperatureUnit::celsius);
  EXPECT_EQ(figures.machineLine, "M4 Pro \u00b7 48 GB \u00b7 20 GPU cores");
  EXPECT_EQ(figures.modelLine, "llama3.2:3b \u00b7 Q4_K_M");
  // 61.25 lies exactly halfway between two one-decimal values and goes to the even digit, 61.2.
  EXPECT_EQ(appendingUnit(figures.decode), "61.2 tok/s");
  EXPECT_EQ(figures.decodeNote, "decode tok/s, median of 2 runs");
  EXPECT_TRUE(figures.peakGPU.isMissing());
  // The stored reason text is longer; the line shows a shorter wording.
  EXPECT_EQ(figures.reasonLine, "Another model was loaded");

  result.identity.gpuCores.reset();
  result.identity.ramGiB = 16;
  result.identity.quantization.reset();
  result.headline.reset();
  result.verdict.reasons.clear();
  result.runs[0].machine->peakGPUDieF = 160;
  const SpeedTestFigures bare(result, TemperatureUnit::celsius);
  EXPECT_EQ(bare.machineLine, "M4 Pro \u00b7 16 GB");
  EXPECT_EQ(bare.modelLine, "llama3.2:3b");
  EXPECT_EQ(bare.decodeNote, "decode tok/s, no result");
  // A missing figure is an en dash alone, with no unit after it.
  for (const StatText& figure : {bare.decode, bare.prompt, bare.firstToken, bare.load, bare.perJoule}) {
    EXPECT_EQ(appendingUnit(figure), "\u2013");
  }
  // The peak is stored in Fahrenheit and converted for display: (160 - 32) * 5 / 9 = 71.1, shown
  // as 71.
  EXPECT_EQ(appendingUnit(bare.peakGPU), "71\u00b0C");
  EXPECT_FALSE(bare.reasonLine);

  const SpeedTestFigures full(withHeadline({3, 41.25, 1234.5, 412, 1.5, 0.824}), TemperatureUnit::fahrenheit);
  // Halves go to the even whole number: 1234.5 becomes 1,234, while 1235.5 below becomes 1,236.
  EXPECT_EQ(full.prompt, (StatText{"1,234", "tok/s"}));
  EXPECT_EQ(SpeedTestFigures::promptSpeedText(1235.5), "1,236");
  // The headline holds this value in milliseconds: 412 ms is 0.412 s, shown with two decimals.
  EXPECT_EQ(appendingUnit(full.firstToken), "0.41 s");
  EXPECT_EQ(appendingUnit(full.load), "1.5 s");
  EXPECT_EQ(appendingUnit(full.perJoule), "0.82 tok/J");
  // A speed as large as 2e9 is shown as missing instead of being printed.
  EXPECT_TRUE(SpeedTestFigures(withHeadline({2, 2e9}), TemperatureUnit::celsius).decode.isMissing());

  SpeedTestResult oddMemory = sampleResult();
  // A negative memory size is left out of the machine line, and the chip name stands alone.
  oddMemory.identity.ramGiB = -4;
  EXPECT_EQ(SpeedTestFigures(oddMemory, TemperatureUnit::celsius).machineLine, "M4 Pro");

  using R = SpeedTestVerdict::Reason;
  // The first reason is named and the others are only counted, so two reasons give "+1 more".
  EXPECT_EQ(SpeedTestFigures::reasonLineFor({R{SpeedTestFlag::swapWritten, ""}, R{SpeedTestFlag::lowPowerMode, ""}}),
            "Swap written during a run +1 more");
}

TEST(SpeedTestFiguresTests, SustainedFigures) {
  SustainedSummary summary;
  // One millisecond below the switch to minutes: 179,499 ms rounds to 179 s, while 179,500 ms
  // further down rounds to 180 s and reads as 3 min.
  summary.endMs = 179'499;
  summary.changePercent = -4.06;
  summary.firstMinuteDecodeTokensPerSecond = 50;
  summary.thermalRiseSeconds = 41.5;
  const SpeedTestFigures::Sustained short_(summary, TemperatureUnit::celsius);
  EXPECT_EQ(short_.title, "Sustained, 179 s");
  EXPECT_EQ(appendingUnit(short_.change), "-4.1%");
  EXPECT_EQ(appendingUnit(short_.firstMinute), "50.0 tok/s");
  EXPECT_TRUE(short_.lastMinute.isMissing());
  EXPECT_EQ(short_.thermalRise, "after 42 s");

  summary.endMs = 179'500;
  // Gains carry an explicit plus sign.
  summary.changePercent = 3;
  summary.thermalRiseSeconds.reset();
  const SpeedTestFigures::Sustained full(summary, TemperatureUnit::celsius);
  EXPECT_EQ(full.title, "Sustained, 3 min");
  EXPECT_EQ(appendingUnit(full.change), "+3.0%");
  EXPECT_EQ(full.thermalRise, "stayed nominal");
  // A time far beyond what an integer can hold is treated like an absent one.
  summary.thermalRiseSeconds = 1e300;
  EXPECT_EQ(SpeedTestFigures::Sustained(summary, TemperatureUnit::celsius).thermalRise, "stayed nominal");
}

}  // namespace
}  // namespace vorbel
