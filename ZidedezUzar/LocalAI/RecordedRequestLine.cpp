/*
 * Turns one JSON line into a row and a sample, by two routes that have to agree on the lines they
 * both accept. `decode` first runs `LineReader`, whose parser callbacks look up each key in a
 * table, remember the field and store the value that follows. When any callback refuses, the
 * partly filled reader is dropped and `decodeDocument` parses the line again from its beginning,
 * so errors come from that route alone. A new field therefore needs a reader call in the document
 * route as well as an enumerator, a table entry and a case in the streaming route.
 */
#include "ZidedezUzar/LocalAI/RecordedRequestLine.h"

#include <cstring>

#include "Platform/Base/Json.h"
#include "ZidedezUzar/LocalAI/RecorderDirectory.h"

namespace vorbel {

namespace {

using Row = RecordedRequest::Row;
using Sample = RecordedRequest::Sample;
using Benchmark = RecordedRequest::Benchmark;
using Json = nlohmann::json;

// ---------------------------------------------------------------------------------------------
// The whole document: the reference reading, which also names what is wrong with a line.

Benchmark decodeBenchmark(const JsonObjectReader& r) {
  Benchmark b;
  b.promptID = r.optional<std::string>("promptID");
  b.modelDigest = r.optional<std::string>("modelDigest");
  b.quantization = r.optional<std::string>("quantization");
  b.ollamaVersion = r.optional<std::string>("ollamaVersion");
  b.residencyBefore = r.optional<std::string>("residencyBefore");
  b.thinkingSetting = r.optional<std::string>("thinkingSetting");
  b.requestedContext = r.optional<std::int64_t>("requestedContext");
  b.contextBefore = r.optional<std::int64_t>("contextBefore");
  return b;
}

// Only the type is required, since no kind of row carries all the other keys. The keys with
// underscores are spelled differently from the members they fill, and the table for the streaming
// pass must use the same spellings.
Row decodeRow(const JsonObjectReader& r) {
  Row row;
  row.type = r.required<std::string>("type");
  row.formatVersion = r.optional<std::int64_t>("formatVersion");
  row.elapsedMs = r.optional<std::int64_t>("elapsedMs");
  row.observedContext = r.optional<std::int64_t>("observedContext");
  row.sampleCount = r.optional<std::int64_t>("sampleCount");
  row.source = r.optional<std::string>("source");
  row.startTime = r.optional<std::string>("startTime");
  row.reason = r.optional<std::string>("reason");
  row.chip = r.optional<std::string>("chip");
  row.osVersion = r.optional<std::string>("osVersion");
  row.stopReason = r.optional<std::string>("stopReason");
  row.ramGiB = r.optional<double>("ramGiB");
  row.benchmark = r.optional("benchmark", decodeBenchmark);
  row.evalCount = r.optional<std::int64_t>("eval_count");
  row.promptEvalCount = r.optional<std::int64_t>("prompt_eval_count");
  row.promptEvalCachedCount = r.optional<std::int64_t>("prompt_eval_cached_count");
  row.evalDuration = r.optional<double>("eval_duration");
  row.loadDuration = r.optional<double>("load_duration");
  row.promptEvalDuration = r.optional<double>("prompt_eval_duration");
  return row;
}

// The elapsed time is required here but optional in the row. A start row without one thus decodes
// well as a row and yields an error as a sample.
Sample decodeSample(const JsonObjectReader& r) {
  Sample s;
  s.elapsedMs = r.required<std::int64_t>("elapsedMs");
  s.gpuClockMHz = r.optional<double>("gpuClockMHz");
  s.thermalPressure = r.optional<std::string>("thermalPressure");
  s.memoryPressureLevel = r.optional<std::string>("memoryPressureLevel");
  s.swapWriteBytesPerSecond = r.optional<double>("swapWriteBytesPerSecond");
  s.swapUsedGiB = r.optional<double>("swapUsedGiB");
  s.lowPowerMode = r.optional<bool>("lowPowerMode");
  return s;
}

JsonLimits lineLimits() {
  // A line is never longer than the file a recorder may write.
  return {.maxBytes = static_cast<std::size_t>(RecorderDirectory::maxFileBytes)};
}

}  // namespace

Expected<RecordedRequestLine, RecordedRequestFailure> RecordedRequestLine::decodeDocument(std::string_view line) {
  const Expected<Json, JsonDecodeError> document = parseJson(line, lineLimits());
  if (!document) return unexpected(RecordedRequestFailure(document.error()));
  Expected<Row, JsonDecodeError> row = decodeParsedJson(*document, decodeRow);
  if (!row) return unexpected(RecordedRequestFailure(row.error()));
  // A failed sample does not fail the line. Its error stays inside the result, for the caller to
  // look at only if the row turns out to be a sample.
  return RecordedRequestLine{std::move(*row), decodeParsedJson(*document, decodeSample)};
}

namespace {

// ---------------------------------------------------------------------------------------------
// The streaming pass. It fills the row and the sample as the parser meets the members, the
// last of a repeated member winning and null counting as absent as in the document. It gives
// up, leaving the line to the document, on anything the document would refuse or read
// otherwise: a member of ours with a value of the wrong type, a line that is not an object or
// has no type, nesting deeper than the document allows.

// Which field the value after a key goes to.
enum class Field {
  // Given to keys in neither table and set again after each closed object or array. Values met
  // under it are accepted and dropped.
  ignored,
  type, formatVersion, elapsedMs, observedContext, sampleCount, source, startTime, reason, chip, osVersion,
  stopReason, ramGiB, benchmark, evalCount, promptEvalCount, promptEvalCachedCount, evalDuration, loadDuration,
  promptEvalDuration,
  gpuClockMHz, thermalPressure, memoryPressureLevel, swapWriteBytesPerSecond, swapUsedGiB, lowPowerMode,
  promptID, modelDigest, quantization, ollamaVersion, residencyBefore, thinkingSetting, requestedContext,
  contextBefore,
};

struct FieldName {
  std::string_view name;
  Field field;
};

// Row and sample keys share a table because the type may come last in the line, so the kind is not
// known while the members are read.
constexpr FieldName kRowFields[] = {
    {"type", Field::type},
    {"formatVersion", Field::formatVersion},
    {"elapsedMs", Field::elapsedMs},
    {"observedContext", Field::observedContext},
    {"sampleCount", Field::sampleCount},
    {"source", Field::source},
    {"startTime", Field::startTime},
    {"reason", Field::reason},
    {"chip", Field::chip},
    {"osVersion", Field::osVersion},
    {"stopReason", Field::stopReason},
    {"ramGiB", Field::ramGiB},
    {"benchmark", Field::benchmark},
    {"eval_count", Field::evalCount},
    {"prompt_eval_count", Field::promptEvalCount},
    {"prompt_eval_cached_count", Field::promptEvalCachedCount},
    {"eval_duration", Field::evalDuration},
    {"load_duration", Field::loadDuration},
    {"prompt_eval_duration", Field::promptEvalDuration},
    {"gpuClockMHz", Field::gpuClockMHz},
    {"thermalPressure", Field::thermalPressure},
    {"memoryPressureLevel", Field::memoryPressureLevel},
    {"swapWriteBytesPerSecond", Field::swapWriteBytesPerSecond},
    {"swapUsedGiB", Field::swapUsedGiB},
    {"lowPowerMode", Field::lowPowerMode},
};

// Kept apart from the row keys so that a name counts only at its own level: "modelDigest" directly
// in the row is ignored, and so is "type" inside the benchmark.
constexpr FieldName kBenchmarkFields[] = {
    {"promptID", Field::promptID},
    {"modelDigest", Field::modelDigest},
    {"quantization", Field::quantization},
    {"ollamaVersion", Field::ollamaVersion},
    {"residencyBefore", Field::residencyBefore},
    {"thinkingSetting", Field::thinkingSetting},
    {"requestedContext", Field::requestedContext},
    {"contextBefore", Field::contextBefore},
};

// Compares names exactly, with letter case, and runs through the table in order. The array size is
// deduced, so a table can grow without a change here.
template <std::size_t N>
Field fieldNamed(const FieldName (&fields)[N], std::string_view name) {
  for (const FieldName& f : fields) {
    if (f.name == name) return f.field;
  }
  return Field::ignored;
}

// Receives the parser's events for one line. Returning false from a callback stops the parse and
// sends the line to the document route. The reader starts out for a single line and is not reset,
// so each line needs a new one.
class LineReader final : public nlohmann::json_sax<Json> {
 public:
  Row row;
  Sample sample;
  bool hasType = false;

  bool null() override { return scalar(std::monostate{}); }
  bool boolean(bool value) override { return scalar(value); }
  // Numbers are wrapped back into a JSON value so that the document's own conversion can judge
  // them in `numeric`.
  bool number_integer(number_integer_t value) override { return scalar(Json(value)); }
  bool number_unsigned(number_unsigned_t value) override { return scalar(Json(value)); }
  bool number_float(number_float_t value, const string_t&) override { return scalar(Json(value)); }
  // Passes a pointer to the parser's string, so that `take` can move the text out instead of
  // copying it.
  bool string(string_t& value) override { return scalar(&value); }
  bool binary(binary_t&) override { return false; }

  bool start_object(std::size_t) override {
    // Counted before any other test, so nesting inside ignored members is held to the limit too.
    // `leave` takes the level off again.
    if (++depth_ > JsonLimits::standardMaxDepth) return false;
    if (skipFrom_) return true;
    if (depth_ == 1) return true;  // the row itself
    if (depth_ == 2 && field_ == Field::benchmark) {
      row.benchmark = Benchmark{};  // a repeated member replaces the whole earlier one
      return true;
    }
    // An object under a key of ours is a value of the wrong type, whether in the row or in the
    // benchmark. Only under an unknown key is it skipped.
    if (field_ != Field::ignored) return false;
    skipFrom_ = depth_;
    return true;
  }
  bool end_object() override { return leave(); }
  bool start_array(std::size_t) override {
    // Depth 1 here means that the line itself is an array and not a row.
    if (++depth_ > JsonLimits::standardMaxDepth || depth_ == 1) return false;
    if (skipFrom_) return true;
    if (field_ != Field::ignored) return false;
    skipFrom_ = depth_;
    return true;
  }
  bool end_array() override { return leave(); }

  bool key(string_t& name) override {
    // Keys inside a skipped value must not change the field, or a nested "type" would be taken for
    // the row's own.
    if (skipFrom_) return true;
    if (depth_ == 1) {
      field_ = fieldNamed(kRowFields, name);
    } else {
      // The benchmark is the only nested object that is not skipped, so this is always depth 2.
      field_ = fieldNamed(kBenchmarkFields, name);
    }
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  using Value = std::variant<std::monostate, bool, Json, string_t*>;

  // Closes one level and ends skipping only at the level where it began. In {"x":{"y":{}}}
  // skipping starts at depth 2: closing y at depth 3 leaves it on, and closing x at depth 2 ends
  // it.
  bool leave() {
    if (skipFrom_ == depth_) skipFrom_ = 0;
    --depth_;
    field_ = Field::ignored;
    // Closing the row itself brings the depth to 0, and then a type must have been seen. Inner
    // levels always pass.
    return depth_ > 0 || hasType;
  }

  // Stores a plain value in the field named by the last key. Each helper returns false on a wrong
  // type, which ends the streaming pass.
  bool scalar(const Value& value) {
    if (skipFrom_) return true;
    if (depth_ == 0) return false;  // the line is no object
    const bool isNull = std::holds_alternative<std::monostate>(value);
    switch (field_) {
      case Field::ignored: return true;
      case Field::type:
        // A later null takes back an earlier type, so a line whose last type is null counts as
        // having none. The text left in the row does not matter, because the line then goes to the
        // document.
        if (isNull) hasType = false;
        return isNull || (hasType = take(value, row.type));
      case Field::formatVersion: return whole(value, row.formatVersion);
      // One key fills both the row and the sample, so it is read once into a local and then given
      // to each.
      case Field::elapsedMs: {
        std::optional<std::int64_t> elapsed;
        if (!whole(value, elapsed)) return false;
        row.elapsedMs = elapsed;
        // An absent time becomes 0 here, where the document route would report an error in the
        // sample. `feed` refuses a version 2 row without an elapsed time before it looks at the
        // sample, so this 0 is not used there.
        sample.elapsedMs = elapsed.value_or(0);
        return true;
      }
      case Field::observedContext: return whole(value, row.observedContext);
      case Field::sampleCount: return whole(value, row.sampleCount);
      case Field::source: return text(value, row.source);
      case Field::startTime: return text(value, row.startTime);
      case Field::reason: return text(value, row.reason);
      case Field::chip: return text(value, row.chip);
      case Field::osVersion: return text(value, row.osVersion);
      case Field::stopReason: return text(value, row.stopReason);
      case Field::ramGiB: return number(value, row.ramGiB);
      case Field::benchmark:
        // Null removes an earlier benchmark object. Any other plain value is of the wrong type,
        // and the object form arrives through `start_object`.
        if (isNull) row.benchmark.reset();
        return isNull;
      case Field::evalCount: return whole(value, row.evalCount);
      case Field::promptEvalCount: return whole(value, row.promptEvalCount);
      case Field::promptEvalCachedCount: return whole(value, row.promptEvalCachedCount);
      case Field::evalDuration: return number(value, row.evalDuration);
      case Field::loadDuration: return number(value, row.loadDuration);
      case Field::promptEvalDuration: return number(value, row.promptEvalDuration);
      case Field::gpuClockMHz: return number(value, sample.gpuClockMHz);
      case Field::thermalPressure: return text(value, sample.thermalPressure);
      case Field::memoryPressureLevel: return text(value, sample.memoryPressureLevel);
      case Field::swapWriteBytesPerSecond: return number(value, sample.swapWriteBytesPerSecond);
      case Field::swapUsedGiB: return number(value, sample.swapUsedGiB);
      case Field::lowPowerMode: return flag(value, sample.lowPowerMode);
      // The dereference relies on order: benchmark fields come only from the benchmark table,
      // which is used only after `start_object` has created the object.
      case Field::promptID: return text(value, row.benchmark->promptID);
      case Field::modelDigest: return text(value, row.benchmark->modelDigest);
      case Field::quantization: return text(value, row.benchmark->quantization);
      case Field::ollamaVersion: return text(value, row.benchmark->ollamaVersion);
      case Field::residencyBefore: return text(value, row.benchmark->residencyBefore);
      case Field::thinkingSetting: return text(value, row.benchmark->thinkingSetting);
      case Field::requestedContext: return whole(value, row.benchmark->requestedContext);
      case Field::contextBefore: return whole(value, row.benchmark->contextBefore);
    }
    // A field added without a case would end up here, and every line carrying it would take the
    // slower document route.
    return false;
  }

  // Does not accept null, so callers have to deal with null first. The parser's string is left
  // moved from.
  static bool take(const Value& value, std::string& into) {
    string_t* const* found = std::get_if<string_t*>(&value);
    if (!found) return false;
    into = std::move(**found);
    return true;
  }
  static bool flag(const Value& value, std::optional<bool>& into) {
    if (std::holds_alternative<std::monostate>(value)) {
      into.reset();
      return true;
    }
    const bool* found = std::get_if<bool>(&value);
    if (!found) return false;
    into = *found;
    return true;
  }
  static bool text(const Value& value, std::optional<std::string>& into) {
    if (std::holds_alternative<std::monostate>(value)) {
      into.reset();
      return true;
    }
    // On a wrong type this leaves an empty string behind, which does no harm because the whole
    // reader is then discarded.
    into.emplace();
    return take(value, *into);
  }
  // Numbers are read by the document's own rules, which refuse by throwing; a refusal leaves
  // the line to the document.
  template <class T, class Read>
  static bool numeric(const Value& value, std::optional<T>& into, Read read) {
    if (std::holds_alternative<std::monostate>(value)) {
      into.reset();
      return true;
    }
    const Json* found = std::get_if<Json>(&value);
    // A string or a boolean is refused here, before the number rules are asked.
    if (!found) return false;
    try {
      into = read(*found);
    } catch (...) {
      return false;
    }
    return true;
  }
  static bool whole(const Value& value, std::optional<std::int64_t>& into) {
    return numeric(value, into, [](const Json& n) { return decodeJsonValue<std::int64_t>(n, std::string()); });
  }
  static bool number(const Value& value, std::optional<double>& into) {
    return numeric(value, into, [](const Json& n) { return decodeJsonValue<double>(n, std::string()); });
  }

  // The number of objects and arrays now open: 0 outside the row, 1 among its members, 2 inside
  // the benchmark.
  std::size_t depth_ = 0;
  // Zero means that nothing is being skipped, which is unambiguous because an open object or array
  // has a depth of at least 1.
  std::size_t skipFrom_ = 0;  // the depth of an ignored object or array being passed over
  Field field_ = Field::ignored;
};

}  // namespace

Expected<RecordedRequestLine, RecordedRequestFailure> RecordedRequestLine::decode(std::string_view line) {
  // The parser would read a NUL byte as the end of the text; the document refuses it.
  if (line.size() <= lineLimits().maxBytes && std::memchr(line.data(), '\0', line.size()) == nullptr) {
    LineReader reader;
    if (Json::sax_parse(line, &reader) && reader.hasType) {
      // The sample always holds a value on this route, even for rows of another kind, where it has
      // no meaning.
      return RecordedRequestLine{std::move(reader.row), std::move(reader.sample)};
    }
  }
  return decodeDocument(line);
}

}  // namespace vorbel
