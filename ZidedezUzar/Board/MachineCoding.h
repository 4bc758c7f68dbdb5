#pragma once
// The JSON forms of the board's records, as the widget feed and the speed-test results hold
// them: each record's JSON value and its decoder for JsonObjectReader. Decoding fails with the
// decoder's error on a missing required member, a wrong type or an unknown raw value; members
// it does not know are ignored. MachineStatus is written as its raw value by toJson.
#include "Platform/Base/JsonFwd.h"
#include "ZidedezUzar/Board/ChipProfile.h"
#include "ZidedezUzar/Board/HeatLevel.h"
#include "ZidedezUzar/Board/MachineHeatReading.h"
#include "ZidedezUzar/Board/MachineInfo.h"
#include "ZidedezUzar/Board/MachineReadings.h"
#include "ZidedezUzar/Board/MachineStatus.h"

namespace vorbel::MachineCoding {

nlohmann::json heatLevelJson(HeatLevel level);
HeatLevel decodeHeatLevel(const nlohmann::json& value, const std::string& path);

nlohmann::json heatThresholdsJson(const HeatThresholds& thresholds);
HeatThresholds decodeHeatThresholds(const JsonObjectReader& reader);

nlohmann::json chipProfileJson(const ChipProfile& chip);
ChipProfile decodeChipProfile(const JsonObjectReader& reader);

nlohmann::json machineInfoJson(const MachineInfo& info);
MachineInfo decodeMachineInfo(const JsonObjectReader& reader);

MachineStatus decodeMachineStatus(const nlohmann::json& value, const std::string& path);

// One member named after the cause, holding an empty object.
nlohmann::json statusCauseJson(StatusCause cause);
StatusCause decodeStatusCause(const JsonObjectReader& reader);

nlohmann::json machineReadingsJson(const MachineReadings& readings);
MachineReadings decodeMachineReadings(const JsonObjectReader& reader);

}  // namespace vorbel::MachineCoding
