/*
 * Converts the board's records to JSON and back, one writer and one decoder for each record.
 * Nested records pass their own function along: a machine holds a chip, which holds two sets of
 * thresholds. Enumerations go through their raw values, and a value that matches no case is an
 * error. Member names are spelled out separately in writer and decoder, so a name must be changed
 * in both or saved data no longer reads back.
 */
#include "ZidedezUzar/Board/MachineCoding.h"

#include "Platform/Base/Json.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "ZidedezUzar/Snapshot/CPUStats.h"

namespace vorbel::MachineCoding {

nlohmann::json heatLevelJson(HeatLevel level) { return rawValue(level); }

HeatLevel decodeHeatLevel(const nlohmann::json& value, const std::string& path) {
  // The full signed range is accepted here, so that an integer such as 3 is turned down by the
  // check below, with its own message, and not as out of range.
  const auto level = heatLevelFromRawValue(decodeJsonSigned(value, path, INT64_MIN, INT64_MAX));
  if (!level) throwJsonDecodeError(JsonDecodeError::Kind::dataCorrupted, path, "Unknown heat level");
  return *level;
}

nlohmann::json heatThresholdsJson(const HeatThresholds& thresholds) {
  return JsonObjectWriter().set("warmAt", thresholds.warmAt).set("hotAt", thresholds.hotAt).json();
}

HeatThresholds decodeHeatThresholds(const JsonObjectReader& r) {
  return {r.required<double>("warmAt"), r.required<double>("hotAt")};
}

nlohmann::json chipProfileJson(const ChipProfile& chip) {
  // Both temperature limits go through heatThresholdsJson and become nested objects; the other
  // members are plain values.
  return JsonObjectWriter()
      .set("name", chip.name)
      .set("cpuTempF", chip.cpuTempF, heatThresholdsJson)
      .set("gpuTempF", chip.gpuTempF, heatThresholdsJson)
      .set("cpuPackageLimitWatts", chip.cpuPackageLimitWatts)
      .set("gpuLimitWatts", chip.gpuLimitWatts)
      .set("superCores", chip.superCores)
      .set("performanceCores", chip.performanceCores)
      .set("efficiencyCores", chip.efficiencyCores)
      .set("totalCores", chip.totalCores)
      .set("superFullSpeedMHz", chip.superFullSpeedMHz)
      .set("gpuWorkingSetBytes", chip.gpuWorkingSetBytes)
      .json();
}

namespace {

// A core count as a file gives it, within what anything is built for.
std::optional<std::int64_t> coreCount(const JsonObjectReader& r, std::string_view key) {
  // An absent count stays absent and does not become 0, so unknown and none remain distinct.
  const auto count = r.optional<std::int64_t>(key);
  if (!count) return std::nullopt;
  // Out-of-range counts are pulled to the nearest limit and do not fail the decoding: -2 becomes
  // 0, and anything above maxCores becomes maxCores.
  return std::clamp<std::int64_t>(*count, 0, CPUStats::maxCores);
}

}  // namespace

ChipProfile decodeChipProfile(const JsonObjectReader& r) {
  ChipProfile chip;
  // The name and both sets of thresholds are required, so a chip without them fails as a whole.
  // The limits, counts and speeds below may be missing.
  chip.name = r.required<std::string>("name");
  chip.cpuTempF = r.required("cpuTempF", decodeHeatThresholds);
  chip.gpuTempF = r.required("gpuTempF", decodeHeatThresholds);
  chip.cpuPackageLimitWatts = r.optional<double>("cpuPackageLimitWatts");
  chip.gpuLimitWatts = r.optional<double>("gpuLimitWatts");
  chip.superCores = coreCount(r, "superCores");
  chip.performanceCores = coreCount(r, "performanceCores");
  chip.efficiencyCores = coreCount(r, "efficiencyCores");
  chip.totalCores = coreCount(r, "totalCores");
  chip.superFullSpeedMHz = r.optional<double>("superFullSpeedMHz");
  chip.gpuWorkingSetBytes = r.optional<std::uint64_t>("gpuWorkingSetBytes");
  return chip;
}

nlohmann::json machineInfoJson(const MachineInfo& info) {
  return JsonObjectWriter()
      .set("id", info.id.rawValue)
      .set("name", info.name)
      .set("detail", info.detail)
      .set("chip", info.chip, chipProfileJson)
      .json();
}

MachineInfo decodeMachineInfo(const JsonObjectReader& r) {
  // The values are given by position, so they must follow the order of the fields in MachineInfo.
  // Braces evaluate them left to right, so with several members missing the identifier is reported
  // first.
  return {MachineID{r.required<std::string>("id")}, r.required<std::string>("name"),
          r.required<std::string>("detail"), r.required("chip", decodeChipProfile)};
}

MachineStatus decodeMachineStatus(const nlohmann::json& value, const std::string& path) {
  // The path is passed on so that an error can name the place in the document.
  return decodeJsonEnum(value, path, fromRawValue<MachineStatus>);
}

nlohmann::json statusCauseJson(StatusCause cause) {
  nlohmann::json object = nlohmann::json::object();
  // The cause is the member's name, not its value, which is why decodeStatusCause has to look for
  // names.
  object[std::string(rawValue(cause))] = nlohmann::json::object();
  return object;
}

StatusCause decodeStatusCause(const JsonObjectReader& r) {
  std::optional<StatusCause> found;
  int count = 0;
  // Tries each known cause as a member name and counts the hits. Names that match no cause are not
  // counted, so one known cause beside an unknown member still decodes.
  for (StatusCause cause : allCases<StatusCause>()) {
    if (r.find(rawValue(cause))) {
      found = cause;
      ++count;
    }
  }
  // Both no cause and two causes end here, which also guarantees that the result holds a value
  // when it is read below.
  if (count != 1) {
    throwJsonDecodeError(JsonDecodeError::Kind::typeMismatch, r.codingPath(),
                         "Invalid number of keys found, expected one.");
  }
  // The case carries nothing, but its member must still be an object.
  r.required(rawValue(*found), [](const JsonObjectReader&) { return 0; });
  // Exactly one cause matched, so this is that one and the order of the cases does not matter.
  return *found;
}

nlohmann::json machineReadingsJson(const MachineReadings& m) {
  // The two pressure enumerations are handed to the writer directly, without a converter function
  // like the one the chip's thresholds need.
  return JsonObjectWriter()
      .set("cpuLoad", m.cpuLoad)
      .set("gpuLoad", m.gpuLoad)
      .set("cpuClockMHz", m.cpuClockMHz)
      .set("gpuClockMHz", m.gpuClockMHz)
      .set("cpuDieF", m.cpuDieF)
      .set("gpuDieF", m.gpuDieF)
      .set("cpuWatts", m.cpuWatts)
      .set("gpuWatts", m.gpuWatts)
      .set("packageWatts", m.packageWatts)
      .set("thermalPressure", m.thermalPressure)
      .set("lowPowerMode", m.lowPowerMode)
      .set("memoryPressure", m.memoryPressure)
      .set("memoryPressureLevel", m.memoryPressureLevel)
      .set("swapUsedGiB", m.swapUsedGiB)
      .set("swapWriteBytesPerSecond", m.swapWriteBytesPerSecond)
      .json();
}

MachineReadings decodeMachineReadings(const JsonObjectReader& r) {
  // Each member is optional, so an empty object decodes to readings with nothing set. A member
  // that is present must still have the right type.
  MachineReadings m;
  m.cpuLoad = r.optional<double>("cpuLoad");
  m.gpuLoad = r.optional<double>("gpuLoad");
  m.cpuClockMHz = r.optional<double>("cpuClockMHz");
  m.gpuClockMHz = r.optional<double>("gpuClockMHz");
  m.cpuDieF = r.optional<double>("cpuDieF");
  m.gpuDieF = r.optional<double>("gpuDieF");
  m.cpuWatts = r.optional<double>("cpuWatts");
  m.gpuWatts = r.optional<double>("gpuWatts");
  m.packageWatts = r.optional<double>("packageWatts");
  // Unlike the numbers, this needs the raw-value lookup to turn the stored value into a case.
  m.thermalPressure = r.optionalEnum("thermalPressure", fromRawValue<ThermalPressure>);
  m.lowPowerMode = r.optional<bool>("lowPowerMode");
  m.memoryPressure = r.optional<double>("memoryPressure");
  m.memoryPressureLevel = r.optionalEnum("memoryPressureLevel", fromRawValue<MemoryPressureLevel>);
  m.swapUsedGiB = r.optional<double>("swapUsedGiB");
  m.swapWriteBytesPerSecond = r.optional<double>("swapWriteBytesPerSecond");
  return m;
}

}  // namespace vorbel::MachineCoding
