/*
 * Converts a speed test result to pretty-printed JSON and back, and saves it as a new file without
 * replacing an existing one. Each nested part has a writer and a decoder that spell the same keys
 * by hand, so a renamed or added field needs a change in both. `resultJson` and `decodeResult` sit
 * on top and hand each part to its pair. `write` takes its bytes from `encode` and goes through a
 * temporary file beside the target, while `decode` checks the format version before it reads the
 * rest. `temporaryTarget` recovers the target's name from a temporary file's name.
 */
#include "SpeedTestEngine/SpeedTestFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include <fmt/format.h>

#include "Platform/Base/Json.h"
#include "Platform/Base/Rfc3339.h"
#include "Platform/Base/SafeFiles.h"
#include "ZidedezUzar/Board/MachineCoding.h"

namespace vorbel::SpeedTestFile {
namespace {

using nlohmann::json;

// Wraps `fromRawValue<E>` as a callable on the raw string, the form in which the enum getters
// below take their conversion.
template <class E>
auto enumReader() {
  return [](const std::string& raw) { return fromRawValue<E>(raw); };
}

json summaryJson(const RunMachineSummary& s) {
  return JsonObjectWriter()
      .set("sampleCount", s.sampleCount)
      .set("meanGPULoad", s.meanGPULoad)
      .set("meanGPUWatts", s.meanGPUWatts)
      .set("peakCPUDieF", s.peakCPUDieF)
      .set("peakGPUDieF", s.peakGPUDieF)
      .set("maxThermalPressure", s.maxThermalPressure)
      .set("swapWriteBytes", s.swapWriteBytes)
      .set("maxMemoryPressureLevel", s.maxMemoryPressureLevel)
      .set("lowPowerMode", s.lowPowerMode)
      .json();
}

// Only the sample count is required. Each reading is optional on its own, so a summary that lacks,
// say, GPU power still decodes with the others.
RunMachineSummary decodeSummary(const JsonObjectReader& r) {
  RunMachineSummary s;
  s.sampleCount = r.required<std::int64_t>("sampleCount");
  s.meanGPULoad = r.optional<double>("meanGPULoad");
  s.meanGPUWatts = r.optional<double>("meanGPUWatts");
  s.peakCPUDieF = r.optional<double>("peakCPUDieF");
  s.peakGPUDieF = r.optional<double>("peakGPUDieF");
  s.maxThermalPressure = r.optionalEnum("maxThermalPressure", enumReader<ThermalPressure>());
  s.swapWriteBytes = r.optional<double>("swapWriteBytes");
  s.maxMemoryPressureLevel = r.optionalEnum("maxMemoryPressureLevel", enumReader<MemoryPressureLevel>());
  s.lowPowerMode = r.optional<bool>("lowPowerMode");
  return s;
}

// The speeds and tokens per joule are stored beside the counts and times, and `decodeRun` reads
// them back as they are instead of working them out again. A changed formula therefore does not
// alter saved results.
json runJson(const SpeedTestRun& run) {
  return JsonObjectWriter()
      .set("role", run.role)
      .set("promptID", run.promptID)
      .set("requestMs", run.requestMs)
      .set("firstVisibleMs", run.firstVisibleMs)
      .set("doneMs", run.doneMs)
      .set("stopReason", run.stopReason)
      .set("loadMs", run.loadMs)
      .set("promptTokens", run.promptTokens)
      .set("cachedPromptTokens", run.cachedPromptTokens)
      .set("promptMs", run.promptMs)
      .set("outputTokens", run.outputTokens)
      .set("decodeMs", run.decodeMs)
      .set("decodeTokensPerSecond", run.decodeTokensPerSecond)
      .set("promptTokensPerSecond", run.promptTokensPerSecond)
      .set("timeToFirstTokenMs", run.timeToFirstTokenMs)
      .set("isValid", run.isValid)
      .set("problem", run.problem)
      .set("machine", run.machine, summaryJson)
      .set("tokensPerJoule", run.tokensPerJoule)
      .json();
}

// Role, prompt, request time and validity are required. The timings and counts are optional, which
// lets a run that stopped early and has only a `problem` still decode.
SpeedTestRun decodeRun(const JsonObjectReader& r) {
  SpeedTestRun run;
  run.role = r.requiredEnum("role", enumReader<SpeedTestRun::Role>());
  run.promptID = r.required<std::string>("promptID");
  run.requestMs = r.required<std::uint64_t>("requestMs");
  run.firstVisibleMs = r.optional<std::uint64_t>("firstVisibleMs");
  run.doneMs = r.optional<std::uint64_t>("doneMs");
  run.stopReason = r.optional<std::string>("stopReason");
  run.loadMs = r.optional<double>("loadMs");
  run.promptTokens = r.optional<std::int64_t>("promptTokens");
  run.cachedPromptTokens = r.optional<std::int64_t>("cachedPromptTokens");
  run.promptMs = r.optional<double>("promptMs");
  run.outputTokens = r.optional<std::int64_t>("outputTokens");
  run.decodeMs = r.optional<double>("decodeMs");
  run.decodeTokensPerSecond = r.optional<double>("decodeTokensPerSecond");
  run.promptTokensPerSecond = r.optional<double>("promptTokensPerSecond");
  run.timeToFirstTokenMs = r.optional<double>("timeToFirstTokenMs");
  run.isValid = r.required<bool>("isValid");
  run.problem = r.optional<std::string>("problem");
  // The summary may be absent, but one that is present must meet the requirements of
  // `decodeSummary`, including its sample count.
  run.machine = r.optional("machine", decodeSummary);
  run.tokensPerJoule = r.optional<double>("tokensPerJoule");
  return run;
}

json identityJson(const SpeedTestIdentity& i) {
  return JsonObjectWriter()
      .set("chip", i.chip)
      .set("ramGiB", i.ramGiB)
      .set("gpuCores", i.gpuCores)
      .set("osVersion", i.osVersion)
      .set("lowPowerMode", i.lowPowerMode)
      .set("appVersion", i.appVersion)
      .set("ollamaVersion", i.ollamaVersion)
      .set("model", i.model)
      .set("modelDigest", i.modelDigest)
      .set("quantization", i.quantization)
      .set("parameterSize", i.parameterSize)
      .set("runner", i.runner)
      .set("mixtureOfExperts", i.mixtureOfExperts)
      .set("weightBytes", i.weightBytes)
      .set("loadedBytes", i.loadedBytes)
      .set("gpuBytes", i.gpuBytes)
      .set("contextTokens", i.contextTokens)
      .set("otherModelsLoaded", i.otherModelsLoaded)
      .set("thinking", i.thinking)
      .set("promptSetID", i.promptSetID)
      .set("tool", i.tool)
      .json();
}

// The fields that say what was tested and with which versions are required, as are the weight
// size, the number of other loaded models and the thinking setting. Details such as GPU cores,
// quantization or loaded size may be absent and stay empty.
SpeedTestIdentity decodeIdentity(const JsonObjectReader& r) {
  SpeedTestIdentity i;
  i.chip = r.required<std::string>("chip");
  i.ramGiB = r.optional<double>("ramGiB");
  i.gpuCores = r.optional<std::int64_t>("gpuCores");
  i.osVersion = r.required<std::string>("osVersion");
  i.lowPowerMode = r.optional<bool>("lowPowerMode");
  i.appVersion = r.required<std::string>("appVersion");
  i.ollamaVersion = r.required<std::string>("ollamaVersion");
  i.model = r.required<std::string>("model");
  i.modelDigest = r.required<std::string>("modelDigest");
  i.quantization = r.optional<std::string>("quantization");
  i.parameterSize = r.optional<std::string>("parameterSize");
  i.runner = r.optional<std::string>("runner");
  i.mixtureOfExperts = r.optional<bool>("mixtureOfExperts");
  i.weightBytes = r.required<std::uint64_t>("weightBytes");
  i.loadedBytes = r.optional<std::uint64_t>("loadedBytes");
  i.gpuBytes = r.optional<std::uint64_t>("gpuBytes");
  i.contextTokens = r.optional<std::int64_t>("contextTokens");
  i.otherModelsLoaded = r.required<std::int64_t>("otherModelsLoaded");
  i.thinking = r.requiredEnum("thinking", enumReader<ThinkingSetting>());
  i.promptSetID = r.required<std::string>("promptSetID");
  i.tool = r.optional<std::string>("tool");
  return i;
}

json headlineJson(const SpeedTestHeadline& h) {
  return JsonObjectWriter()
      .set("validRuns", h.validRuns)
      .set("decodeTokensPerSecond", h.decodeTokensPerSecond)
      .set("promptTokensPerSecond", h.promptTokensPerSecond)
      .set("timeToFirstTokenMs", h.timeToFirstTokenMs)
      .set("loadSeconds", h.loadSeconds)
      .set("tokensPerJoule", h.tokensPerJoule)
      .json();
}

// A decoded headline has a run count and a decode speed, since both are required. A test without a
// result has no headline at all, which `decodeResult` allows.
SpeedTestHeadline decodeHeadline(const JsonObjectReader& r) {
  SpeedTestHeadline h;
  h.validRuns = r.required<std::int64_t>("validRuns");
  h.decodeTokensPerSecond = r.required<double>("decodeTokensPerSecond");
  h.promptTokensPerSecond = r.optional<double>("promptTokensPerSecond");
  h.timeToFirstTokenMs = r.optional<double>("timeToFirstTokenMs");
  h.loadSeconds = r.optional<double>("loadSeconds");
  h.tokensPerJoule = r.optional<double>("tokensPerJoule");
  return h;
}

json bandwidthJson(const BandwidthCheck& b) {
  return JsonObjectWriter()
      .set("gigabytesPerSecond", b.gigabytesPerSecond)
      .set("limitTokensPerSecond", b.limitTokensPerSecond)
      .set("skipped", b.skipped)
      .json();
}

// The values fill `BandwidthCheck` by position. The first two are both optional doubles, so
// swapping them, here or in the struct, would still compile and exchange bandwidth with token
// limit.
BandwidthCheck decodeBandwidth(const JsonObjectReader& r) {
  return {r.optional<double>("gigabytesPerSecond"), r.optional<double>("limitTokensPerSecond"),
          r.optional<std::string>("skipped")};
}

json reasonJson(const SpeedTestVerdict::Reason& reason) {
  return JsonObjectWriter().set("flag", reason.flag).set("words", reason.words).json();
}

SpeedTestVerdict::Reason decodeReason(const JsonObjectReader& r) {
  return {r.requiredEnum("flag", enumReader<SpeedTestFlag>()), r.required<std::string>("words")};
}

json verdictJson(const SpeedTestVerdict& v) {
  return JsonObjectWriter().set("status", v.status).set("reasons", v.reasons, reasonJson).json();
}

// The reasons array is required, so a verdict with nothing to report still needs the key with an
// empty array.
SpeedTestVerdict decodeVerdict(const JsonObjectReader& r) {
  return {r.requiredEnum("status", enumReader<SpeedTestVerdict::Status>()), r.requiredArray("reasons", decodeReason)};
}

// A sample is one flat object: its time beside the readings' own keys.
json sampleJson(const TraceSample& sample) {
  // The time is added after the readings' keys, and assigning to an existing key replaces its
  // value. No reading may therefore use the key `elapsedMs`.
  json object = MachineCoding::machineReadingsJson(sample.readings);
  object["elapsedMs"] = sample.elapsedMs;
  return object;
}

// Both parts read from the same object reader because the sample is flat; there is no nested
// readings object to step into.
TraceSample decodeSample(const JsonObjectReader& r) {
  return {r.required<std::uint64_t>("elapsedMs"), MachineCoding::decodeMachineReadings(r)};
}

json traceJson(const SpeedTestTrace& t) {
  return JsonObjectWriter()
      .set("startMs", t.startMs)
      .set("endMs", t.endMs)
      .set("samples", t.samples, sampleJson)
      .json();
}

// Start and end have the same type and are filled by position, so their order here must follow the
// struct's.
SpeedTestTrace decodeTrace(const JsonObjectReader& r) {
  return {r.required<std::uint64_t>("startMs"), r.required<std::uint64_t>("endMs"),
          r.requiredArray("samples", decodeSample)};
}

json pointJson(const SustainedSummary::Point& p) {
  return JsonObjectWriter()
      .set("elapsedSeconds", p.elapsedSeconds)
      .set("decodeTokensPerSecond", p.decodeTokensPerSecond)
      .json();
}

// Filled by position as well: two doubles, time first and speed second.
SustainedSummary::Point decodePoint(const JsonObjectReader& r) {
  return {r.required<double>("elapsedSeconds"), r.required<double>("decodeTokensPerSecond")};
}

// The start and end are stored rather than the length, which the summary offers through
// `durationSeconds()`. The first-minute, last-minute and change figures are stored too, and are
// not recalculated from the points on reading.
json sustainedJson(const SustainedSummary& s) {
  return JsonObjectWriter()
      .set("startMs", s.startMs)
      .set("endMs", s.endMs)
      .set("points", s.points, pointJson)
      .set("firstMinuteDecodeTokensPerSecond", s.firstMinuteDecodeTokensPerSecond)
      .set("lastMinuteDecodeTokensPerSecond", s.lastMinuteDecodeTokensPerSecond)
      .set("changePercent", s.changePercent)
      .set("peakCPUDieF", s.peakCPUDieF)
      .set("peakGPUDieF", s.peakGPUDieF)
      .set("thermalRiseSeconds", s.thermalRiseSeconds)
      .json();
}

SustainedSummary decodeSustained(const JsonObjectReader& r) {
  SustainedSummary s;
  s.startMs = r.required<std::uint64_t>("startMs");
  s.endMs = r.required<std::uint64_t>("endMs");
  s.points = r.requiredArray("points", decodePoint);
  s.firstMinuteDecodeTokensPerSecond = r.optional<double>("firstMinuteDecodeTokensPerSecond");
  s.lastMinuteDecodeTokensPerSecond = r.optional<double>("lastMinuteDecodeTokensPerSecond");
  s.changePercent = r.optional<double>("changePercent");
  s.peakCPUDieF = r.optional<double>("peakCPUDieF");
  s.peakGPUDieF = r.optional<double>("peakGPUDieF");
  s.thermalRiseSeconds = r.optional<double>("thermalRiseSeconds");
  return s;
}

// Takes a bare value and its path instead of an object reader, because a date is a single string;
// the path tells the error where the bad text was. The last line reads `time` unchecked, so it
// relies on the throw above it never returning.
WallTime decodeDate(const nlohmann::json& value, const std::string& path) {
  const std::string text = decodeJsonString(value, path);
  const auto time = Rfc3339::parseWholeSeconds(text);
  if (!time) throwJsonDecodeError(JsonDecodeError::Kind::dataCorrupted, path, "Expected date string to be ISO8601-formatted.");
  return *time;
}

// The start time keeps whole seconds only. A result that began at 12:00:00.750 is written as
// 12:00:00, so reading it back may not give a value equal to the one saved.
json resultJson(const SpeedTestResult& r) {
  return JsonObjectWriter()
      .set("formatVersion", r.formatVersion)
      .set("mode", r.mode)
      .set("startTime", dateText(r.startTime))
      .set("spec", r.spec, specJson)
      .set("identity", r.identity, identityJson)
      .set("warmUp", r.warmUp, runJson)
      .set("runs", r.runs, runJson)
      .set("headline", r.headline, headlineJson)
      .set("bandwidth", r.bandwidth, bandwidthJson)
      .set("verdict", r.verdict, verdictJson)
      .set("trace", r.trace, traceJson)
      .set("sustained", r.sustained, sustainedJson)
      .json();
}

// Only the headline and the sustained summary may be absent. Everything else is required,
// including the warm-up run and the trace.
SpeedTestResult decodeResult(const JsonObjectReader& r) {
  SpeedTestResult result;
  result.formatVersion = r.required<std::int64_t>("formatVersion");
  result.mode = r.requiredEnum("mode", enumReader<SpeedTestMode>());
  result.startTime = r.required("startTime", decodeDate);
  result.spec = r.required("spec", decodeSpec);
  result.identity = r.required("identity", decodeIdentity);
  result.warmUp = r.required("warmUp", decodeRun);
  result.runs = r.requiredArray("runs", decodeRun);
  result.headline = r.optional("headline", decodeHeadline);
  result.bandwidth = r.required("bandwidth", decodeBandwidth);
  result.verdict = r.required("verdict", decodeVerdict);
  result.trace = r.required("trace", decodeTrace);
  result.sustained = r.optional("sustained", decodeSustained);
  return result;
}

// Must be called straight after the failed system call, because a later call may overwrite
// `errno`.
std::error_code lastError() { return {errno, std::generic_category()}; }

// The start of a temporary file's name for the file `name`: the name hidden, then a dot.
std::string temporaryStem(const std::string& name) { return "." + name + "."; }

// Writes every byte, retrying short writes and interruptions.
std::error_code writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
    if (wrote < 0) {
      // An interrupted write that returns an error has transferred nothing, so the same bytes are
      // tried again.
      if (errno == EINTR) continue;
      return lastError();
    }
    // Drops what was accepted and loops for the rest: if 4096 of 10000 bytes were written, 5904
    // remain.
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return {};
}

}  // namespace

// Lies outside the unnamed namespace, unlike the other writers for the result's parts.
// `SpeedTestSpec::sustainedSeconds` is not among the keys, so a saved result is titled by the
// current constant, not by one from its file.
json specJson(const SpeedTestSpec& s) {
  return JsonObjectWriter()
      .set("version", s.version)
      .set("promptSetID", s.promptSetID)
      .set("contextTokens", s.contextTokens)
      .set("outputTokens", s.outputTokens)
      .set("warmUpOutputTokens", s.warmUpOutputTokens)
      .set("temperature", s.temperature)
      .set("seed", s.seed)
      .set("measuredRuns", s.measuredRuns)
      .set("spareRuns", s.spareRuns)
      .set("minimumValidRuns", s.minimumValidRuns)
      .set("minimumOutputTokens", s.minimumOutputTokens)
      .set("minimumPromptTokensForSpeed", s.minimumPromptTokensForSpeed)
      .json();
}

// Every field is required, so no default of `SpeedTestSpec` silently fills a gap and misstates the
// settings a test ran with.
SpeedTestSpec decodeSpec(const JsonObjectReader& r) {
  SpeedTestSpec s;
  s.version = r.required<std::int64_t>("version");
  s.promptSetID = r.required<std::string>("promptSetID");
  s.contextTokens = r.required<std::int64_t>("contextTokens");
  s.outputTokens = r.required<std::int64_t>("outputTokens");
  s.warmUpOutputTokens = r.required<std::int64_t>("warmUpOutputTokens");
  s.temperature = r.required<double>("temperature");
  s.seed = r.required<std::int64_t>("seed");
  s.measuredRuns = r.required<std::int64_t>("measuredRuns");
  s.spareRuns = r.required<std::int64_t>("spareRuns");
  s.minimumValidRuns = r.required<std::int64_t>("minimumValidRuns");
  s.minimumOutputTokens = r.required<std::int64_t>("minimumOutputTokens");
  s.minimumPromptTokensForSpeed = r.required<std::int64_t>("minimumPromptTokensForSpeed");
  return s;
}

std::string dateText(WallTime time) {
  // Floors instead of truncating, which matters before 1970: half a second before the epoch
  // becomes -1 and reads 23:59:59 on 31 December 1969, not midnight.
  const auto seconds = std::chrono::floor<std::chrono::seconds>(time).time_since_epoch().count();
  const std::time_t whole = static_cast<std::time_t>(seconds);
  std::tm utc{};
  // `gmtime_r` returns null when the year does not fit its field; the epoch's text is then used,
  // so the function has no failure to report.
  if (!::gmtime_r(&whole, &utc)) return "1970-01-01T00:00:00Z";
  // `tm_year` counts from 1900 and `tm_mon` from 0, so 124 and 0 are written as 2024-01.
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                     utc.tm_hour, utc.tm_min, utc.tm_sec);
}

Expected<std::string, JsonEncodeError> encode(const SpeedTestResult& result) {
  return encodeJsonPretty(resultJson(result));
}

// Writes the full contents under a temporary name, then links them to `path`, so the final name
// does not appear on a half-written file. The errors carry the target's path, not the temporary
// one.
Expected<void, WriteError> write(const SpeedTestResult& result, const std::filesystem::path& path) {
  auto bytes = encode(result);
  // Encoding comes before any file is made, so a result that cannot be encoded leaves nothing on
  // disk.
  if (!bytes) return unexpected(WriteError{std::make_error_code(std::errc::invalid_argument), path, bytes.error().description()});
  const auto fail = [&](std::error_code code) { return unexpected(WriteError{code, path, code.message()}); };

  // Fail early, and with the open's own code, when the name is taken or the folder is missing.
  if (::faccessat(AT_FDCWD, path.c_str(), F_OK, AT_SYMLINK_NOFOLLOW) == 0) {
    // Not following symbolic links makes a dangling link count as a taken name. The check is only
    // a shortcut: another process may create the name afterwards, and the link step decides then.
    return fail(std::make_error_code(std::errc::file_exists));
  }
  // The temporary file shares the target's folder because a hard link cannot cross file systems.
  // `mkostemp` replaces the six X characters in place, so afterwards this string holds the real
  // name that `link` and `unlink` need.
  std::string temporary = (path.parent_path() / (temporaryStem(path.filename().string()) + "XXXXXX")).string();
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);  // exclusive, mode 0600
  if (fd < 0) return fail(lastError());
  std::error_code error = writeAll(fd, *bytes);
  // Flushed before the link, so the contents reach storage before the final name exists. This and
  // the close run even after a failed write, and the first error is the one kept.
  if (::fsync(fd) != 0 && !error) error = lastError();
  if (::close(fd) != 0 && !error) error = lastError();
  // link(2) fails with EEXIST instead of replacing, so the exclusive create still holds.
  if (!error && ::link(temporary.c_str(), path.c_str()) != 0) error = lastError();
  ::unlink(temporary.c_str());
  // The temporary name is removed on success and failure alike; after a successful link the target
  // still refers to the data. `error` was filled before that call, so a failed removal is not
  // reported.
  if (error) return fail(error);
  return {};
}

std::optional<std::string> temporaryTarget(const std::string& temporaryName) {
  // Must equal the number of X characters in the template that `write` uses.
  constexpr std::size_t unique = 6;
  // A name of eight characters or fewer has no room for a target between the two dots and the six
  // unique characters. Without this test the unsigned subtraction below could wrap around.
  if (temporaryName.size() <= 2 + unique) return std::nullopt;
  // For ".result.json.a1B2c3", 19 characters long, this takes 11 characters from index 1:
  // "result.json".
  std::string target = temporaryName.substr(1, temporaryName.size() - 2 - unique);
  // The cut above assumes the dots are in place. Rebuilding the stem from the target and matching
  // the whole name against it is what rejects a name of another form.
  if (!isUniqueNameFrom(temporaryName, temporaryStem(target))) return std::nullopt;
  return target;
}

Expected<SpeedTestResult, DecodeError> decode(std::string_view bytes) {
  const auto document = parseJson(bytes);
  if (!document) return unexpected(DecodeError(document.error()));
  // Reads the version alone first. A file in another format is then reported as unsupported, with
  // its number, rather than as having some missing or mistyped key.
  const auto version = decodeParsedJson(*document, [](const JsonObjectReader& r) {
    return r.required<std::int64_t>("formatVersion");
  });
  if (!version) return unexpected(DecodeError(version.error()));
  if (*version != SpeedTestResult::currentFormatVersion) return unexpected(DecodeError(UnsupportedFormat{*version}));
  // The second pass works on the document already parsed, so the text is parsed once.
  auto result = decodeParsedJson(*document, decodeResult);
  if (!result) return unexpected(DecodeError(result.error()));
  return std::move(*result);
}

}  // namespace vorbel::SpeedTestFile
