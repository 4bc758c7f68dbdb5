#pragma once
// The JSON form of a snapshot and of every record it holds, as the widget feed writes and
// reads it: compact, member names in byte order, absent fields left out, enumerations as raw
// values, dates as whole milliseconds since 1970. Reading fails as a whole (never throws) on a
// malformed document, a missing required member, a wrong type, a non-whole or out-of-range
// integer, or an unknown raw value; members it does not know are ignored.
#include <string>
#include <string_view>

#include "Platform/Base/JsonFwd.h"
#include "ZidedezUzar/Snapshot/MetricsSnapshot.h"

namespace vorbel::SnapshotCoding {

Expected<std::string, JsonEncodeError> encode(const MetricsSnapshot& snapshot);
Expected<MetricsSnapshot, JsonDecodeError> decodeSnapshot(std::string_view text);

// The date as the encoder writes it: whole milliseconds already, so unchanged.
constexpr WallTime wholeMilliseconds(WallTime date) { return date; }

// Building blocks for documents that hold snapshots or these records (the widget feed's file,
// the alert rules): each record's JSON value, and its decoder for JsonObjectReader.
nlohmann::json snapshotJson(const MetricsSnapshot& snapshot);
MetricsSnapshot decodeSnapshotObject(const JsonObjectReader& reader);
nlohmann::json clusterClockJson(const ClusterClock& clock);
ClusterClock decodeClusterClock(const JsonObjectReader& reader);
nlohmann::json alertAppJson(const AlertApp& app);
AlertApp decodeAlertApp(const JsonObjectReader& reader);
nlohmann::json runnerStateJson(const RunnerState& runner);
RunnerState decodeRunnerState(const JsonObjectReader& reader);
nlohmann::json leftoverFamilyJson(const LeftoverFamily& family);
LeftoverFamily decodeLeftoverFamily(const JsonObjectReader& reader);

}  // namespace vorbel::SnapshotCoding
