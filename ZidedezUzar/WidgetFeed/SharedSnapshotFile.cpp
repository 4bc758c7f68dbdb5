/*
 * Builds the widgets' file from the machine board and the histories, and converts it to and from
 * JSON. make runs machineOf for each board entry, which slims the snapshot and takes its series
 * from that machine's history; encode and decode then mirror each other member by member. Decoding
 * also cuts long lists to the sizes the app writes. When machines stop or the data source changes,
 * stopping and afterSourceSwap derive a new file from an earlier one instead of reading the board.
 */
#include "ZidedezUzar/WidgetFeed/SharedSnapshotFile.h"

#include "Platform/Base/Json.h"
#include "ZidedezUzar/Board/MachineCoding.h"
#include "ZidedezUzar/History/HistoryStore.h"
#include "ZidedezUzar/Snapshot/SnapshotCoding.h"

#include <cmath>

namespace vorbel {
namespace {

// The bound of 1e12 keeps absurd but finite values out of the means and the heat ribbon; NaN and
// infinities fail the first test.
bool usable(double v) { return std::isfinite(v) && std::abs(v) <= 1e12; }

// A minute without a stat becomes an empty entry rather than being dropped, so positions still
// stand for minutes.
OptionalSeries meansOf(const std::vector<MinuteSample>& minutes) {
  OptionalSeries out;
  out.reserve(minutes.size());
  for (const MinuteSample& m : minutes) out.push_back(m.stat ? std::optional(m.stat->mean) : std::nullopt);
  return out;
}

// Every usable minute of every core of a type weighs the same. With minutes 0.2 and 0.4 on one
// core and 0.9 on another, the result is 1.5 / 3 = 0.5, not the 0.6 that averaging the two cores'
// means would give. No snapshot, CPU or cores gives none; cores without usable minutes give an
// empty map.
std::optional<std::map<CoreType, double>> coreHourOf(const MetricsSnapshot* snapshot, const HistoryStore& store) {
  if (!snapshot || !snapshot->cpu || snapshot->cpu->cores.empty()) return std::nullopt;
  std::map<CoreType, std::pair<double, int>> sums;
  for (const CoreStats& core : snapshot->cpu->cores) {
    for (const MinuteSample& m : store.lastMinutes(SharedMachine::lastHourMinutes, SeriesKey::coreLoad(core.index))) {
      if (!m.stat || !usable(m.stat->mean)) continue;
      // The entry is created only once a usable minute is found, so no count is 0 in the division
      // below.
      auto& [sum, count] = sums[core.type];
      sum += m.stat->mean;
      ++count;
    }
  }
  std::map<CoreType, double> out;
  for (const auto& [type, total] : sums) out[type] = total.first / total.second;
  return out;
}

SharedMachine machineOf(const MachineEntry& entry, const HistoryStore* store, bool madeUp) {
  SharedMachine m;
  m.info = entry.info;
  m.status = entry.status;
  if (entry.snapshot) m.snapshot = slimmedForWidgets(*entry.snapshot);
  m.isMadeUp = madeUp;
  // Without a history the load series stay empty and the optional series stay unset, which leaves
  // the latter out of the JSON.
  if (!store) return m;
  m.cpuLoad = store->lastSecondValues(SharedMachine::seriesSeconds, SeriesKey(SeriesKey::Case::cpuLoad));
  m.gpuLoad = store->lastSecondValues(SharedMachine::seriesSeconds, SeriesKey(SeriesKey::Case::gpuLoad));
  std::map<WidgetStat, OptionalSeries> lastHour;
  for (WidgetStat stat : allCases<WidgetStat>()) lastHour[stat] = meansOf(store->lastMinutes(SharedMachine::lastHourMinutes, series(stat)));
  m.lastHour = std::move(lastHour);
  m.coreHour = coreHourOf(entry.snapshot ? &*entry.snapshot : nullptr, *store);
  // 720 minutes fill the ribbon exactly: 72 cells of 10 minutes.
  m.heatRibbon = SharedSnapshotFile::heatCells(meansOf(store->lastMinutes(720, SeriesKey(SeriesKey::Case::cpuDieF))));
  return m;
}

// A gap is written as null, which keeps the array's length and the place of each value;
// decodeSeries turns it back into a gap.
nlohmann::json seriesJson(const OptionalSeries& values) {
  nlohmann::json array = nlohmann::json::array();
  for (const auto& v : values) array.push_back(v ? nlohmann::json(*v) : nlohmann::json(nullptr));
  return array;
}

OptionalSeries decodeSeries(const nlohmann::json& value, const std::string& path) {
  if (!value.is_array()) throwJsonDecodeError(JsonDecodeError::Kind::typeMismatch, path, "expected an array");
  OptionalSeries out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i].is_null()) {
      out.push_back(std::nullopt);
    } else {
      out.push_back(decodeJsonDouble(value[i], jsonElementPath(path, i)));
    }
  }
  return out;
}

template <class Key>
nlohmann::json keyedJson(const std::map<Key, nlohmann::json>& members) {
  nlohmann::json object = nlohmann::json::object();
  for (const auto& [key, value] : members) object[std::string(rawValue(key))] = value;
  return object;
}

// The members of an object keyed by an enumeration's raw text; other keys are ignored.
template <class Key, class Fn>
auto decodeKeyed(const nlohmann::json& value, const std::string& path, Fn&& decode) {
  if (!value.is_object()) throwJsonDecodeError(JsonDecodeError::Kind::typeMismatch, path, "expected an object");
  // The map's value type is whatever decode returns; the call inside decltype is never run.
  std::map<Key, decltype(decode(value, path))> out;
  for (const auto& [name, member] : value.items()) {
    if (const std::optional<Key> key = fromRawValue<Key>(name)) out[*key] = decode(member, path + "." + name);
  }
  return out;
}

// Unset optional members are left out of the object, and decodeMachine accepts their absence. The
// other members are always written, because decoding requires them.
nlohmann::json machineJson(const SharedMachine& m) {
  nlohmann::json object = nlohmann::json::object();
  object["info"] = MachineCoding::machineInfoJson(m.info);
  object["status"] = std::string(rawValue(m.status));
  if (m.snapshot) object["snapshot"] = SnapshotCoding::snapshotJson(*m.snapshot);
  object["isMadeUp"] = m.isMadeUp;
  object["cpuLoad"] = seriesJson(m.cpuLoad);
  object["gpuLoad"] = seriesJson(m.gpuLoad);
  if (m.lastHour) {
    std::map<WidgetStat, nlohmann::json> members;
    for (const auto& [stat, values] : *m.lastHour) members[stat] = seriesJson(values);
    object["lastHour"] = keyedJson(members);
  }
  if (m.coreHour) {
    std::map<CoreType, nlohmann::json> members;
    for (const auto& [type, load] : *m.coreHour) members[type] = load;
    object["coreHour"] = keyedJson(members);
  }
  if (m.heatRibbon) object["heatRibbon"] = seriesJson(*m.heatRibbon);
  return object;
}

// The newest `count` values of a series.
void keepNewest(OptionalSeries& series, std::size_t count) {
  // Series run from oldest to newest, so the excess goes from the front: 310 values cut to 300
  // lose the first 10.
  if (series.size() > count) series.erase(series.begin(), series.end() - static_cast<std::ptrdiff_t>(count));
}

// A file this app did not write may hold longer series and core lists than it ever writes, long
// enough to stall every widget that draws them: they are cut to what the app writes.
void keepToWrittenSizes(SharedMachine& m) {
  // coreHour needs no cut, since its keys can only be the known core types.
  keepNewest(m.cpuLoad, SharedMachine::seriesSeconds);
  keepNewest(m.gpuLoad, SharedMachine::seriesSeconds);
  if (m.lastHour) {
    for (auto& [stat, values] : *m.lastHour) keepNewest(values, SharedMachine::lastHourMinutes);
  }
  if (m.heatRibbon) keepNewest(*m.heatRibbon, SharedMachine::heatCellCount);
  constexpr auto maxCores = static_cast<std::size_t>(CPUStats::maxCores);
  // Cores are not ordered by time, so here the first maxCores stay and the tail goes.
  if (m.snapshot && m.snapshot->cpu && m.snapshot->cpu->cores.size() > maxCores) m.snapshot->cpu->cores.resize(maxCores);
}

// A missing required member or a wrong type ends the decoding with an error that names the
// member's path.
SharedMachine decodeMachine(const JsonObjectReader& r) {
  SharedMachine m;
  m.info = r.required("info", MachineCoding::decodeMachineInfo);
  const nlohmann::json* status = r.find("status");
  if (!status) throwJsonDecodeError(JsonDecodeError::Kind::keyNotFound, r.memberPath("status"), "missing");
  m.status = MachineCoding::decodeMachineStatus(*status, r.memberPath("status"));
  m.snapshot = r.optional("snapshot", SnapshotCoding::decodeSnapshotObject);
  m.isMadeUp = r.required<bool>("isMadeUp");
  const auto series = [&](std::string_view key) -> OptionalSeries {
    const nlohmann::json* member = r.find(key);
    if (!member) throwJsonDecodeError(JsonDecodeError::Kind::keyNotFound, r.memberPath(key), "missing");
    return decodeSeries(*member, r.memberPath(key));
  };
  m.cpuLoad = series("cpuLoad");
  m.gpuLoad = series("gpuLoad");
  if (const nlohmann::json* v = r.find("lastHour")) m.lastHour = decodeKeyed<WidgetStat>(*v, r.memberPath("lastHour"), decodeSeries);
  if (const nlohmann::json* v = r.find("coreHour")) m.coreHour = decodeKeyed<CoreType>(*v, r.memberPath("coreHour"), decodeJsonDouble);
  if (const nlohmann::json* v = r.find("heatRibbon")) m.heatRibbon = decodeSeries(*v, r.memberPath("heatRibbon"));
  // Runs last, when every series and the snapshot are in place.
  keepToWrittenSizes(m);
  return m;
}

SharedSnapshotFile decodeFile(const JsonObjectReader& r) {
  SharedSnapshotFile file;
  file.version = r.required<std::int64_t>("version");
  file.writtenAt = r.required<WallTime>("writtenAt");
  file.machines = r.requiredArray("machines", decodeMachine);
  file.temperatureUnit = r.optionalEnum("temperatureUnit", fromRawValue<TemperatureUnit>);
  return file;
}

}  // namespace

// A machine that was never set up keeps that status. Stopping twice gives the same result as
// stopping once, which afterSourceSwap relies on to detect a stopped machine.
SharedMachine SharedMachine::stopped() const {
  SharedMachine copy = *this;
  if (copy.status != MachineStatus::notSetUp) copy.status = MachineStatus::offline;
  return copy;
}

// Works on a copy, so the board's snapshot keeps everything.
MetricsSnapshot slimmedForWidgets(const MetricsSnapshot& snapshot) {
  MetricsSnapshot s = snapshot;
  s.processes.reset();
  s.ollama.reset();
  s.ollamaAbsence.reset();
  s.runners.reset();
  s.runnersSeen.reset();
  s.thermalState.reset();
  s.swapActivity.reset();
  s.diskActivity.reset();
  s.battery.reset();
  s.lowPowerMode.reset();
  if (s.power) {
    // The package watts are read out before the power stats holding them are replaced. Without
    // them the whole power member goes.
    const std::optional<double> package = s.power->packageWatts;
    s.power = package ? std::optional(PowerStats{.packageWatts = package}) : std::nullopt;
  }
  if (s.cpu) {
    for (CoreStats& core : s.cpu->cores) core.clockMHz.reset();
  }
  if (s.temperatures) s.temperatures->sensors.clear();
  return s;
}

// Only this Mac being made up prevents a file; other made-up machines are written and flagged. The
// temperature unit is left unset here.
std::optional<SharedSnapshotFile> SharedSnapshotFile::make(
    const MachineBoard& board, const std::unordered_map<MachineID, std::shared_ptr<const HistoryStore>>& histories,
    const std::set<MachineID>& madeUp, WallTime now) {
  if (madeUp.contains(MachineID::thisMac())) return std::nullopt;
  SharedSnapshotFile file;
  file.writtenAt = now;  // already whole milliseconds
  for (const MachineID& id : board.order()) {
    const auto entry = board.entries().find(id);
    // An id in the board's order without an entry is skipped.
    if (entry == board.entries().end()) continue;
    const auto store = histories.find(id);
    file.machines.push_back(machineOf(entry->second, store == histories.end() ? nullptr : store->second.get(), madeUp.contains(id)));
  }
  return file;
}

// No list stops every machine, while an empty list stops none; the write time changes in both
// cases.
SharedSnapshotFile SharedSnapshotFile::stopping(const std::optional<std::set<MachineID>>& ids, WallTime at) const {
  SharedSnapshotFile copy = *this;
  copy.writtenAt = at;
  for (SharedMachine& m : copy.machines) {
    if (!ids || ids->contains(m.info.id)) m = m.stopped();
  }
  return copy;
}

// Covers the case in which make gives none: the last file would otherwise keep showing this Mac as
// running.
std::optional<SharedSnapshotFile> SharedSnapshotFile::afterSourceSwap(const std::optional<SharedSnapshotFile>& lastWritten,
                                                                      const std::set<MachineID>& madeUp, WallTime now) {
  if (!madeUp.contains(MachineID::thisMac()) || !lastWritten) return std::nullopt;
  const SharedMachine* mac = lastWritten->machine(MachineID::thisMac());
  // Gives none when stopping would change nothing, so the same state is not written again with a
  // newer time.
  if (!mac || mac->stopped() == *mac) return std::nullopt;
  return lastWritten->stopping(std::set<MachineID>{MachineID::thisMac()}, now);
}

// The series is aligned to its newest end. With 25 means, window positions 695 to 719 are filled:
// cell 69 gets five of them, cells 70 and 71 ten each, and the earlier cells stay empty. Each cell
// holds its hottest usable mean to one decimal, such as 151.26 as 151.3.
OptionalSeries SharedSnapshotFile::heatCells(const OptionalSeries& minuteMeans) {
  constexpr std::size_t minutes = SharedMachine::heatCellCount * SharedMachine::heatCellMinutes;
  OptionalSeries window(minutes, std::nullopt);
  const std::size_t take = std::min(minutes, minuteMeans.size());
  std::copy(minuteMeans.end() - static_cast<std::ptrdiff_t>(take), minuteMeans.end(), window.end() - static_cast<std::ptrdiff_t>(take));
  OptionalSeries cells;
  for (std::size_t c = 0; c < SharedMachine::heatCellCount; ++c) {
    std::optional<double> hottest;
    for (std::size_t i = c * SharedMachine::heatCellMinutes; i < (c + 1) * SharedMachine::heatCellMinutes; ++i) {
      if (window[i] && usable(*window[i]) && (!hottest || *window[i] > *hottest)) hottest = window[i];
    }
    cells.push_back(hottest ? std::optional(std::round(*hottest * 10) / 10) : std::nullopt);
  }
  return cells;
}

// The pointer leads into machines, so it is valid only while that vector is unchanged; null means
// no such machine.
const SharedMachine* SharedSnapshotFile::machine(const MachineID& id) const {
  for (const SharedMachine& m : machines) {
    if (m.info.id == id) return &m;
  }
  return nullptr;
}

// The distance counts in both directions, so a write time far in the future, as after a clock
// change, is old too. Exactly 4500 seconds is already old, in line with turnsOldAt.
bool SharedSnapshotFile::isOld(WallTime at) const {
  const auto age = at > writtenAt ? at - writtenAt : writtenAt - at;
  return age >= maxAge;
}

Expected<std::string, JsonEncodeError> SharedSnapshotFile::encode() const {
  nlohmann::json machineList = nlohmann::json::array();
  for (const SharedMachine& m : machines) machineList.push_back(machineJson(m));
  nlohmann::json object = nlohmann::json::object();
  object["machines"] = std::move(machineList);
  // Left out when unset; decodeFile reads it as optional.
  if (temperatureUnit) object["temperatureUnit"] = std::string(rawValue(*temperatureUnit));
  object["version"] = version;
  object["writtenAt"] = toJson(writtenAt);
  return encodeJson(object);
}

Expected<SharedSnapshotFile, JsonDecodeError> SharedSnapshotFile::decode(std::string_view text) {
  // 16 << 20 is 16,777,216 bytes, the size limit handed to the parser.
  return decodeJson(text, decodeFile, {.maxBytes = 16 << 20});
}

}  // namespace vorbel
