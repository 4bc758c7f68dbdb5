/*
 * Turns a snapshot into JSON text and back, with a writer and a decoder for each record. encode
 * starts at snapshotJson, which hands nested records to their own writers; decodeSnapshot parses
 * the text and goes down the same tree from decodeSnapshotObject. Writers set members in byte
 * order of their names, while decoders fill structs by position, so the two orders differ and a
 * decoder's values must follow the struct's field order. A field added to a record needs a line in
 * its writer and a value at the right place in its decoder.
 */
#include "ZidedezUzar/Snapshot/SnapshotCoding.h"

#include "Platform/Base/Json.h"

namespace vorbel::SnapshotCoding {

namespace {

// Passes fromRawValue for E to the reader, so a decoder names only the enumeration and the key.
template <RawValueEnum E>
E requiredEnum(const JsonObjectReader& r, std::string_view key) {
  return r.requiredEnum(key, fromRawValue<E>);
}

// An absent member gives an empty optional, which lets the caller choose what absence means;
// decodeCore turns it into a default, the other callers keep it empty.
template <RawValueEnum E>
std::optional<E> optionalEnum(const JsonObjectReader& r, std::string_view key) {
  return r.optionalEnum(key, fromRawValue<E>);
}

// ---- CPU

nlohmann::json coreJson(const CoreStats& core) {
  return JsonObjectWriter()
      .set("clockMHz", core.clockMHz)
      .set("index", core.index)
      .set("load", core.load)
      .set("type", core.type)
      .json();
}

// A core without a type is read as general rather than refused. For example,
// {"index":3,"load":0.25} gives core 3, general, load 0.25 and no clock.
CoreStats decodeCore(const JsonObjectReader& r) {
  return {r.required<std::int64_t>("index"),
          optionalEnum<CoreType>(r, "type").value_or(CoreType::general), r.required<double>("load"),
          r.optional<double>("clockMHz")};
}

nlohmann::json clusterJson(const ClusterStats& cluster) {
  return JsonObjectWriter()
      .set("averageLoad", cluster.averageLoad)
      .set("clockMHz", cluster.clockMHz)
      .set("coreIndices", cluster.coreIndices)
      .set("id", cluster.id)
      .set("maxClockMHz", cluster.maxClockMHz)
      .set("type", cluster.type)
      .json();
}

// A cluster must name its type, unlike a core, and both of its clocks may be absent. Nothing here
// checks that coreIndices match cores in the snapshot; the report looks them up and copes with a
// core that no cluster lists.
ClusterStats decodeCluster(const JsonObjectReader& r) {
  return {r.required<std::string>("id"), requiredEnum<CoreType>(r, "type"),
          r.required<std::vector<std::int64_t>>("coreIndices"), r.required<double>("averageLoad"),
          r.optional<double>("clockMHz"), r.optional<double>("maxClockMHz")};
}

// The third argument of set is the writer used for the nested records, here one call for each
// cluster or core.
nlohmann::json cpuJson(const CPUStats& cpu) {
  return JsonObjectWriter()
      .set("clusters", cpu.clusters, clusterJson)
      .set("cores", cpu.cores, coreJson)
      .json();
}

// Cores come first because the struct is filled by position, though the JSON has clusters first. A
// cpu object must have both lists; a machine whose CPU was not read has no cpu member at all.
CPUStats decodeCPU(const JsonObjectReader& r) {
  return {r.requiredArray("cores", decodeCore), r.requiredArray("clusters", decodeCluster)};
}

// ---- Measurements

nlohmann::json sensorJson(const TemperatureSensor& sensor) {
  // The temperature is stored in Fahrenheit as held; changing it to the user's unit is left to the
  // code that shows it.
  return JsonObjectWriter().set("name", sensor.name).set("temperatureF", sensor.temperatureF).json();
}

TemperatureSensor decodeSensor(const JsonObjectReader& r) {
  return {r.required<std::string>("name"), r.required<double>("temperatureF")};
}

nlohmann::json temperaturesJson(const TemperatureStats& temps) {
  return JsonObjectWriter()
      .set("cpuDieF", temps.cpuDieF)
      .set("gpuDieF", temps.gpuDieF)
      .set("sensors", temps.sensors, sensorJson)
      .json();
}

// The sensors list is required even when neither die temperature was read, so a temperatures
// object without it fails.
TemperatureStats decodeTemperatures(const JsonObjectReader& r) {
  return {r.optional<double>("cpuDieF"), r.optional<double>("gpuDieF"),
          r.requiredArray("sensors", decodeSensor)};
}

nlohmann::json fanJson(const FanReading& fan) {
  return JsonObjectWriter()
      .set("index", fan.index)
      .set("maxRPM", fan.maxRPM)
      .set("minRPM", fan.minRPM)
      .set("rpm", fan.rpm)
      .json();
}

// Index and speed are required, the two limits optional. The three speeds go in as current,
// minimum, maximum, whereas the writer's name order is maximum, minimum, current.
FanReading decodeFan(const JsonObjectReader& r) {
  return {r.required<std::int64_t>("index"), r.required<double>("rpm"), r.optional<double>("minRPM"),
          r.optional<double>("maxRPM")};
}

nlohmann::json powerJson(const PowerStats& power) {
  return JsonObjectWriter()
      .set("aneWatts", power.aneWatts)
      .set("cpuWatts", power.cpuWatts)
      .set("dramWatts", power.dramWatts)
      .set("gpuWatts", power.gpuWatts)
      .set("packageWatts", power.packageWatts)
      .json();
}

// All five values have the same type, so swapping two would compile and quietly mislabel the
// watts; the order is that of PowerStats. The package figure is taken as stored and not added up
// again from its parts.
PowerStats decodePower(const JsonObjectReader& r) {
  return {r.optional<double>("cpuWatts"), r.optional<double>("gpuWatts"),
          r.optional<double>("aneWatts"), r.optional<double>("dramWatts"),
          r.optional<double>("packageWatts")};
}

nlohmann::json gpuJson(const GPUStats& gpu) {
  return JsonObjectWriter()
      .set("clockMHz", gpu.clockMHz)
      .set("load", gpu.load)
      .set("maxClockMHz", gpu.maxClockMHz)
      .set("memoryLimitBytes", gpu.memoryLimitBytes)
      .set("memoryUsedBytes", gpu.memoryUsedBytes)
      .json();
}

// Every member is optional, so an empty gpu object is valid and gives a reading with no figures.
// That differs from an absent gpu member, which leaves the snapshot without a GPU reading.
GPUStats decodeGPU(const JsonObjectReader& r) {
  return {r.optional<double>("load"), r.optional<double>("clockMHz"),
          r.optional<double>("maxClockMHz"), r.optional<std::uint64_t>("memoryUsedBytes"),
          r.optional<std::uint64_t>("memoryLimitBytes")};
}

nlohmann::json memoryJson(const MemoryStats& m) {
  return JsonObjectWriter()
      .set("appBytes", m.appBytes)
      .set("cachedBytes", m.cachedBytes)
      .set("compressedBytes", m.compressedBytes)
      .set("freeBytes", m.freeBytes)
      .set("pressure", m.pressure)
      .set("pressureLevel", m.pressureLevel)
      .set("totalBytes", m.totalBytes)
      .set("usedBytes", m.usedBytes)
      .set("wiredBytes", m.wiredBytes)
      .json();
}

// The pressure level and the pressure may be missing, but the seven byte counts are required. They
// share one type, so only their position tells wired from compressed or cached from free.
MemoryStats decodeMemory(const JsonObjectReader& r) {
  return {optionalEnum<MemoryPressureLevel>(r, "pressureLevel"),
          r.optional<double>("pressure"),
          r.required<std::uint64_t>("totalBytes"),
          r.required<std::uint64_t>("usedBytes"),
          r.required<std::uint64_t>("appBytes"),
          r.required<std::uint64_t>("wiredBytes"),
          r.required<std::uint64_t>("compressedBytes"),
          r.required<std::uint64_t>("cachedBytes"),
          r.required<std::uint64_t>("freeBytes")};
}

nlohmann::json swapJson(const SwapStats& swap) {
  return JsonObjectWriter().set("totalBytes", swap.totalBytes).set("usedBytes", swap.usedBytes).json();
}

// Used goes before total, the reverse of the writer. Exchanging them would still compile and turn
// 1 GB used of 4 GB into 4 GB used of 1 GB.
SwapStats decodeSwap(const JsonObjectReader& r) {
  return {r.required<std::uint64_t>("usedBytes"), r.required<std::uint64_t>("totalBytes")};
}

nlohmann::json networkJson(const NetworkStats& net) {
  return JsonObjectWriter()
      .set("bytesInPerSecond", net.bytesInPerSecond)
      .set("bytesOutPerSecond", net.bytesOutPerSecond)
      .json();
}

// Both rates are doubles, so the order decides which is which: in first, then out.
NetworkStats decodeNetwork(const JsonObjectReader& r) {
  return {r.required<double>("bytesInPerSecond"), r.required<double>("bytesOutPerSecond")};
}

nlohmann::json diskJson(const DiskStats& disk) {
  return JsonObjectWriter()
      .set("freeBytes", disk.freeBytes)
      .set("rawFreeBytes", disk.rawFreeBytes)
      .set("readAt", disk.readAt)
      .set("totalBytes", disk.totalBytes)
      .json();
}

// Free and total bytes are required; the time of the reading and the raw free count may be absent
// and then stay empty, with no value put in their place.
DiskStats decodeDisk(const JsonObjectReader& r) {
  return {r.required<std::uint64_t>("freeBytes"), r.required<std::uint64_t>("totalBytes"),
          r.optional<WallTime>("readAt"), r.optional<std::uint64_t>("rawFreeBytes")};
}

nlohmann::json swapActivityJson(const SwapActivity& activity) {
  return JsonObjectWriter().set("writeBytesPerSecond", activity.writeBytesPerSecond).json();
}

SwapActivity decodeSwapActivity(const JsonObjectReader& r) {
  return {r.required<double>("writeBytesPerSecond")};
}

nlohmann::json diskActivityJson(const DiskActivity& activity) {
  return JsonObjectWriter()
      .set("readBytesPerSecond", activity.readBytesPerSecond)
      .set("writeBytesPerSecond", activity.writeBytesPerSecond)
      .json();
}

// Read comes before write, and both must be present; an interval with no reading is expressed by
// leaving out the whole diskActivity member.
DiskActivity decodeDiskActivity(const JsonObjectReader& r) {
  return {r.required<double>("readBytesPerSecond"), r.required<double>("writeBytesPerSecond")};
}

nlohmann::json batteryJson(const BatteryStats& battery) {
  return JsonObjectWriter()
      .set("isOnBattery", battery.isOnBattery)
      .set("secondsToEmpty", battery.secondsToEmpty)
      .set("watts", battery.watts)
      .json();
}

// An absent isOnBattery stays unknown instead of becoming false, so the report can print it as
// missing rather than as "no".
BatteryStats decodeBattery(const JsonObjectReader& r) {
  return {r.optional<double>("watts"), r.optional<double>("secondsToEmpty"),
          r.optional<bool>("isOnBattery")};
}

// ---- Apps and local models

nlohmann::json usageJson(const ProcessUsage& usage) {
  return JsonObjectWriter()
      .set("bundleID", usage.bundleID)
      .set("cpuPercent", usage.cpuPercent)
      .set("diskReadBytesPerSecond", usage.diskReadBytesPerSecond)
      .set("diskWriteBytesPerSecond", usage.diskWriteBytesPerSecond)
      .set("gpuShare", usage.gpuShare)
      .set("memoryBytes", usage.memoryBytes)
      .set("name", usage.name)
      .set("pid", usage.pid)
      .set("processCount", usage.processCount)
      .json();
}

// Absent disk rates and GPU share become 0 and an absent process count becomes 1, the same
// defaults ProcessUsage has. Once read, such a 0 cannot be told from a measured 0. The pid, name,
// CPU and memory have no default and must be present.
ProcessUsage decodeUsage(const JsonObjectReader& r) {
  return {r.required<std::int32_t>("pid"),
          r.required<std::string>("name"),
          r.optional<std::string>("bundleID"),
          r.required<double>("cpuPercent"),
          r.required<std::uint64_t>("memoryBytes"),
          r.optional<double>("diskReadBytesPerSecond").value_or(0),
          r.optional<double>("diskWriteBytesPerSecond").value_or(0),
          r.optional<double>("gpuShare").value_or(0),
          r.optional<std::int64_t>("processCount").value_or(1)};
}

// topByGPU and allApps are optional lists: an empty list says that nothing was found, an absent
// one that it was not gathered, and the JSON has to keep the two apart.
nlohmann::json processesJson(const ProcessStats& stats) {
  return JsonObjectWriter()
      .set("allApps", stats.allApps, alertAppJson)
      .set("leftovers", stats.leftovers, leftoverFamilyJson)
      .set("readAt", stats.readAt)
      .set("topByCPU", stats.topByCPU, usageJson)
      .set("topByDisk", stats.topByDisk, usageJson)
      .set("topByGPU", stats.topByGPU, usageJson)
      .set("topByMemory", stats.topByMemory, usageJson)
      .json();
}

// Only the CPU and memory lists are required. A missing topByDisk or leftovers becomes an empty
// list because those fields cannot be absent in the struct, while a missing topByGPU or allApps
// stays absent.
ProcessStats decodeProcesses(const JsonObjectReader& r) {
  return {r.requiredArray("topByCPU", decodeUsage),
          r.requiredArray("topByMemory", decodeUsage),
          r.optionalArray("topByDisk", decodeUsage).value_or(std::vector<ProcessUsage>{}),
          r.optionalArray("leftovers", decodeLeftoverFamily).value_or(std::vector<LeftoverFamily>{}),
          r.optionalArray("topByGPU", decodeUsage),
          r.optional<WallTime>("readAt"),
          r.optionalArray("allApps", decodeAlertApp)};
}

nlohmann::json modelJson(const OllamaModel& model) {
  // The digest stays out of the file.
  return JsonObjectWriter()
      .set("contextLength", model.contextLength)
      .set("expiresAt", model.expiresAt)
      .set("family", model.family)
      .set("format", model.format)
      .set("name", model.name)
      .set("parameterSize", model.parameterSize)
      .set("quantization", model.quantization)
      .set("runner", model.runner)
      .set("sizeBytes", model.sizeBytes)
      .set("vramBytes", model.vramBytes)
      .json();
}

// The digest is not read, since modelJson never writes it, so a model loses it on a round trip.
// The name and both sizes are required; the rest may be absent.
OllamaModel decodeModel(const JsonObjectReader& r) {
  return {r.required<std::string>("name"),
          r.required<std::uint64_t>("sizeBytes"),
          r.required<std::uint64_t>("vramBytes"),
          r.optional<WallTime>("expiresAt"),
          r.optional<std::int64_t>("contextLength"),
          optionalEnum<OllamaRunner>(r, "runner"),
          r.optional<std::string>("quantization"),
          r.optional<std::string>("parameterSize"),
          r.optional<std::string>("format"),
          r.optional<std::string>("family")};
}

nlohmann::json ollamaJson(const OllamaStats& stats) {
  return JsonObjectWriter().set("models", stats.models, modelJson).json();
}

// The models list must be there, and an empty one means a server with nothing loaded. A server
// that was not read has no ollama object, and the snapshot's ollamaAbsence can then carry the
// reason.
OllamaStats decodeOllama(const JsonObjectReader& r) { return {r.requiredArray("models", decodeModel)}; }

}  // namespace

nlohmann::json clusterClockJson(const ClusterClock& clock) {
  return JsonObjectWriter()
      .set("clockMHz", clock.clockMHz)
      .set("coreIndices", clock.coreIndices)
      .set("id", clock.id)
      .set("maxClockMHz", clock.maxClockMHz)
      .set("type", clock.type)
      .json();
}

// These are a cluster's members without the average load. As unknown members are ignored, an
// object written by clusterJson can be read here too, but not the other way round, because
// decodeCluster requires averageLoad.
ClusterClock decodeClusterClock(const JsonObjectReader& r) {
  return {r.required<std::string>("id"), requiredEnum<CoreType>(r, "type"),
          r.required<std::vector<std::int64_t>>("coreIndices"), r.optional<double>("clockMHz"),
          r.optional<double>("maxClockMHz")};
}

nlohmann::json alertAppJson(const AlertApp& app) {
  return JsonObjectWriter().set("bundleID", app.bundleID).set("name", app.name).json();
}

// The name goes first by field order; an app without a bundle identifier is still valid.
AlertApp decodeAlertApp(const JsonObjectReader& r) {
  return {r.required<std::string>("name"), r.optional<std::string>("bundleID")};
}

nlohmann::json runnerStateJson(const RunnerState& runner) {
  // Only what the widgets need: the models and the memory stay out of the file.
  return JsonObjectWriter()
      .set("kind", runner.kind)
      .set("status", runner.status)
      .set("tokensPerSecond", runner.tokensPerSecond)
      .json();
}

// Only three fields are given, so the models and the memory that the writer leaves out come back
// at their defaults. A runner from a decoded snapshot therefore holds less than the one that was
// encoded.
RunnerState decodeRunnerState(const JsonObjectReader& r) {
  return {requiredEnum<RunnerKind>(r, "kind"), requiredEnum<RunnerStatus>(r, "status"),
          r.optional<double>("tokensPerSecond")};
}

nlohmann::json leftoverFamilyJson(const LeftoverFamily& family) {
  return JsonObjectWriter()
      .set("memoryBytes", family.memoryBytes)
      .set("processCount", family.processCount)
      .set("tool", family.tool)
      .json();
}

// All three members are required, so one incomplete family fails the document that holds it, even
// though the leftovers list itself may be absent.
LeftoverFamily decodeLeftoverFamily(const JsonObjectReader& r) {
  return {r.required<std::string>("tool"), r.required<std::int64_t>("processCount"),
          r.required<std::uint64_t>("memoryBytes")};
}

// Members with a third argument are records or lists of records with their own writer; the others
// are plain values, enumerations or dates that set handles itself. The machine's identifier is
// written as its bare string, and decodeSnapshotObject wraps it again.
nlohmann::json snapshotJson(const MetricsSnapshot& s) {
  return JsonObjectWriter()
      .set("battery", s.battery, batteryJson)
      .set("cpu", s.cpu, cpuJson)
      .set("cpuClocksHeld", s.cpuClocksHeld)
      .set("disk", s.disk, diskJson)
      .set("diskActivity", s.diskActivity, diskActivityJson)
      .set("fans", s.fans, fanJson)
      .set("gpu", s.gpu, gpuJson)
      .set("lowPowerMode", s.lowPowerMode)
      .set("machineID", s.machineID.rawValue)
      .set("memory", s.memory, memoryJson)
      .set("network", s.network, networkJson)
      .set("ollama", s.ollama, ollamaJson)
      .set("ollamaAbsence", s.ollamaAbsence)
      .set("power", s.power, powerJson)
      .set("powerAndGPUHeld", s.powerAndGPUHeld)
      .set("processes", s.processes, processesJson)
      .set("runners", s.runners, runnerStateJson)
      .set("runnersSeen", s.runnersSeen)
      .set("swap", s.swap, swapJson)
      .set("swapActivity", s.swapActivity, swapActivityJson)
      .set("temperatures", s.temperatures, temperaturesJson)
      .set("thermalPressure", s.thermalPressure)
      .set("thermalState", s.thermalState)
      .set("timestamp", s.timestamp)
      .json();
}

// Only the timestamp and the machine identifier are required, so a document with just those two is
// a valid snapshot with every reading absent. A reading that is present must still be complete by
// its own decoder's rules.
MetricsSnapshot decodeSnapshotObject(const JsonObjectReader& r) {
  return {r.required<WallTime>("timestamp"),
          MachineID{r.required<std::string>("machineID")},
          r.optional("cpu", decodeCPU),
          r.optional("temperatures", decodeTemperatures),
          r.optionalArray("fans", decodeFan),
          r.optional("power", decodePower),
          r.optional("gpu", decodeGPU),
          r.optional("memory", decodeMemory),
          r.optional("swap", decodeSwap),
          r.optional("network", decodeNetwork),
          r.optional("disk", decodeDisk),
          r.optional("processes", decodeProcesses),
          r.optional("ollama", decodeOllama),
          optionalEnum<OllamaAbsence>(r, "ollamaAbsence"),
          r.optionalArray("runners", decodeRunnerState),
          r.optionalArray("runnersSeen",
                          [](const nlohmann::json& value, const std::string& path) {
                            // Each entry is a bare raw value and not an object, so it cannot go
                            // through a JsonObjectReader; the element and its path are passed
                            // straight to the enumeration decoder.
                            return decodeJsonEnum(value, path, fromRawValue<RunnerKind>);
                          }),
          optionalEnum<ThermalState>(r, "thermalState"),
          optionalEnum<ThermalPressure>(r, "thermalPressure"),
          r.optional("swapActivity", decodeSwapActivity),
          r.optional("diskActivity", decodeDiskActivity),
          r.optional("battery", decodeBattery),
          r.optional<bool>("lowPowerMode"),
          r.optional<bool>("powerAndGPUHeld"),
          r.optional<bool>("cpuClocksHeld")};
}

// The whole tree is built first and then turned into text; an error from that last step is
// returned to the caller as it is.
Expected<std::string, JsonEncodeError> encode(const MetricsSnapshot& snapshot) {
  return encodeJson(snapshotJson(snapshot));
}

// The size limit works out as 4 × 1,048,576 = 4,194,304 bytes. A record that grows, or a longer
// app list, has to stay below it or the snapshot can be written but not read back.
Expected<MetricsSnapshot, JsonDecodeError> decodeSnapshot(std::string_view text) {
  // A snapshot with every app listed is a few hundred kilobytes at most.
  return decodeJson(text, decodeSnapshotObject, {.maxBytes = 4 << 20});
}

}  // namespace vorbel::SnapshotCoding
