#include "Platform/Base/Json.h"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace vorbel {

namespace {

using Json = nlohmann::json;
using Kind = JsonDecodeError::Kind;

std::string memberPathIn(const std::string& objectPath, std::string_view key) {
  if (objectPath.empty()) return std::string(key);
  std::string path = objectPath;
  path += '.';
  path += key;
  return path;
}

// Whether arrays and objects in `text` (brackets outside strings) open more than `limit` deep.
bool nestsDeeperThan(std::string_view text, std::size_t limit) {
  std::size_t depth = 0;
  bool inString = false;
  bool escaped = false;
  for (const char c : text) {
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return false;
}

// Whether `value` holds a non-finite number anywhere: the cheap walk every encoding makes; the
// coding path is only worked out when there is one.
bool holdsNonFinite(const Json& value) {
  switch (value.type()) {
    case Json::value_t::number_float: return !std::isfinite(value.get<double>());
    case Json::value_t::object:
    case Json::value_t::array:
      return std::any_of(value.begin(), value.end(), [](const Json& e) { return holdsNonFinite(e); });
    default: return false;
  }
}

// The first non-finite number in `value`, as an error naming its coding path.
std::optional<JsonEncodeError> findNonFinite(const Json& value, const std::string& path) {
  switch (value.type()) {
    case Json::value_t::number_float: {
      double number = value.get<double>();
      if (std::isfinite(number)) return std::nullopt;
      return JsonEncodeError{path, fmt::format("Non-finite number {} has no JSON form", number)};
    }
    case Json::value_t::object:
      for (const auto& [key, member] : value.items()) {
        if (auto error = findNonFinite(member, memberPathIn(path, key))) return error;
      }
      return std::nullopt;
    case Json::value_t::array:
      for (std::size_t i = 0; i < value.size(); ++i) {
        if (auto error = findNonFinite(value[i], jsonElementPath(path, i))) return error;
      }
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

// nlohmann writes strings with the usual escapes (\" \\ \n \u0001 ...) and UTF-8 as it stands;
// a string that is not valid UTF-8 gets U+FFFD in place of the bad bytes instead of failing.
std::string dumpCompact(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Writes every "/" as "\/". Outside strings, JSON text has no "/" (structure, numbers and
// literals never use it), no escape sequence nlohmann writes contains one, and no byte of a
// multi-byte UTF-8 sequence equals it; so every "/" in the text lies inside a string.
void escapeSlashes(std::string& text) {
  std::size_t slashes = 0;
  for (char c : text) slashes += c == '/';
  if (slashes == 0) return;
  std::string escaped;
  escaped.reserve(text.size() + slashes);
  for (char c : text) {
    if (c == '/') escaped += '\\';
    escaped += c;
  }
  text = std::move(escaped);
}

void writeIndent(std::string& out, int level) { out.append(static_cast<std::size_t>(level) * 2, ' '); }

// Swift's pretty layout: each container opens, breaks the line, writes its elements one per
// line at one level deeper, breaks the line and closes at its own level; so an empty container
// is its brackets around an empty line.
void writePretty(const Json& value, int level, std::string& out) {
  if (!value.is_structured()) {
    out += dumpCompact(value);
    return;
  }
  const bool isObject = value.is_object();
  out += isObject ? '{' : '[';
  out += '\n';
  bool first = true;
  for (const auto& [key, element] : value.items()) {
    if (!first) out += ",\n";
    first = false;
    writeIndent(out, level + 1);
    if (isObject) {
      out += dumpCompact(Json(key));
      out += " : ";
    }
    writePretty(element, level + 1, out);
  }
  out += '\n';
  writeIndent(out, level);
  out += isObject ? '}' : ']';
}

Expected<std::string, JsonEncodeError> encode(const Json& value, bool pretty) {
  if (holdsNonFinite(value)) {
    if (auto error = findNonFinite(value, std::string())) return unexpected(std::move(*error));
  }
  std::string text;
  if (pretty) {
    writePretty(value, 0, text);
  } else {
    text = dumpCompact(value);
  }
  escapeSlashes(text);
  return text;
}

[[noreturn]] void throwTypeMismatch(const Json& value, const std::string& path,
                                    std::string_view expected) {
  throwJsonDecodeError(Kind::typeMismatch, path,
                       fmt::format("Expected {} but found {}", expected, value.type_name()));
}

void requireNumber(const Json& value, const std::string& path) {
  if (!value.is_number()) throwTypeMismatch(value, path, "a number");
}

// 2^63 and 2^64 as doubles, exactly.
constexpr double kTwoTo63 = 9223372036854775808.0;
constexpr double kTwoTo64 = 18446744073709551616.0;

[[noreturn]] void throwNotRepresentable(const Json& value, const std::string& path,
                                        std::string_view what) {
  throwJsonDecodeError(Kind::dataCorrupted, path,
                       fmt::format("Number {} does not fit in {}", value.dump(), what));
}

std::string integerTypeName(bool isSigned, std::uint64_t max) {
  int bits = 0;
  for (std::uint64_t m = max; m != 0; m >>= 1) ++bits;
  return fmt::format("a {}-bit {} integer", isSigned ? bits + 1 : bits,
                     isSigned ? "signed" : "unsigned");
}

}  // namespace

std::string JsonEncodeError::description() const {
  if (codingPath.empty()) return message;
  return fmt::format("{}: {}", codingPath, message);
}

Expected<std::string, JsonEncodeError> encodeJson(const nlohmann::json& value) {
  return encode(value, false);
}

Expected<std::string, JsonEncodeError> encodeJsonPretty(const nlohmann::json& value) {
  return encode(value, true);
}

std::string JsonDecodeError::description() const {
  std::string_view kindName;
  switch (kind) {
    case Kind::keyNotFound: kindName = "keyNotFound"; break;
    case Kind::valueNotFound: kindName = "valueNotFound"; break;
    case Kind::typeMismatch: kindName = "typeMismatch"; break;
    case Kind::dataCorrupted: kindName = "dataCorrupted"; break;
  }
  if (codingPath.empty()) return fmt::format("{}: {}", kindName, message);
  return fmt::format("{} at {}: {}", kindName, codingPath, message);
}

namespace {

Expected<void, JsonDecodeError> checkBeforeParsing(std::string_view text, JsonLimits limits) {
  const auto refuse = [](std::string why) {
    return unexpected(JsonDecodeError{Kind::dataCorrupted, std::string(), std::move(why)});
  };
  if (text.size() > limits.maxBytes) {
    return refuse(fmt::format("The data is too large: {} bytes, at most {}", text.size(), limits.maxBytes));
  }
  // Checked before parsing: the parser builds every level before it can fail.
  if (nestsDeeperThan(text, limits.maxDepth)) {
    return refuse(fmt::format("The data nests arrays and objects deeper than {} levels", limits.maxDepth));
  }
  // nlohmann's reader stops at a NUL byte as if the text ended there; valid JSON has none.
  if (text.find('\0') != std::string_view::npos) {
    return refuse("The data is not valid JSON: it holds a NUL byte");
  }
  return {};
}

// `bytes` in double quotes with printable ASCII kept (a quote or backslash escaped) and every
// other byte as \xNN, so the text is plain ASCII whatever the bytes were. Done by hand: a
// formatting library's own escaping may refuse (or abort on) bytes that are not UTF-8.
std::string quotedBytes(std::string_view bytes) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string quoted = "\"";
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '"' || byte == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (byte >= 0x20 && byte < 0x7f) {
      quoted += c;
    } else {
      quoted += "\\x";
      quoted += hex[byte >> 4];
      quoted += hex[byte & 0xf];
    }
  }
  quoted += '"';
  return quoted;
}

// The parser's complaint quotes the bytes it last read; they are shown escaped, never raw.
JsonDecodeError notValidJson(const std::exception& error) {
  return JsonDecodeError{Kind::dataCorrupted, std::string(), "The data is not valid JSON: " + quotedBytes(error.what())};
}

// Builds the document like the parser's own builder, and notes the first number too large for
// a double (where it ends, and its literal) instead of throwing.
class OverflowNotingBuilder : public nlohmann::detail::json_sax_dom_parser<Json> {
 public:
  explicit OverflowNotingBuilder(Json& result) : json_sax_dom_parser(result, false) {}

  template <class Exception>
  bool parse_error(std::size_t position, const std::string& token, const Exception& error) {
    if constexpr (std::is_same_v<Exception, nlohmann::detail::out_of_range>) {
      if (error.id == 406) overflow = std::pair(position, token);
    }
    failure = error.what();
    return json_sax_dom_parser::parse_error(position, token, error);
  }

  std::optional<std::pair<std::size_t, std::string>> overflow;
  std::string failure;
};

}  // namespace

Expected<nlohmann::json, JsonDecodeError> parseJson(std::string_view text, JsonLimits limits) {
  if (auto checked = checkBeforeParsing(text, limits); !checked) return unexpected(std::move(checked).error());
  try {
    return Json::parse(text);
  } catch (const std::exception& error) {
    return unexpected(notValidJson(error));
  }
}

Expected<nlohmann::json, JsonDecodeError> parseJsonKeepingHugeNumbers(std::string_view original, JsonLimits limits) {
  if (auto checked = checkBeforeParsing(original, limits); !checked) return unexpected(std::move(checked).error());
  // Each number found costs a parse, so a document made of such numbers is refused early.
  constexpr int maxHugeNumbers = 64;
  std::string text(original);
  for (int found = 0; found <= maxHugeNumbers; ++found) {
    Json result;
    OverflowNotingBuilder builder(result);
    if (Json::sax_parse(text, &builder)) return result;
    const std::size_t at = builder.overflow ? text.rfind(builder.overflow->second, builder.overflow->first) : std::string::npos;
    if (at == std::string::npos) return unexpected(notValidJson(std::runtime_error(builder.failure)));
    text.insert(at + builder.overflow->second.size(), 1, '"');
    text.insert(at, 1, '"');
  }
  return unexpected(JsonDecodeError{Kind::dataCorrupted, std::string(),
                                    fmt::format("The data holds more than {} numbers too large for a double", maxHugeNumbers)});
}

void throwJsonDecodeError(JsonDecodeError::Kind kind, std::string codingPath, std::string message) {
  throw JsonDecodeError{kind, std::move(codingPath), std::move(message)};
}

JsonDecodeError jsonDecodeErrorFromCurrentException() {
  std::string message = "Decoding failed";
  try {
    throw;
  } catch (const std::exception& error) {
    message += ": ";
    message += error.what();
  } catch (...) {
  }
  return JsonDecodeError{Kind::dataCorrupted, std::string(), std::move(message)};
}

std::string jsonElementPath(const std::string& arrayPath, std::size_t index) {
  return fmt::format("{}[{}]", arrayPath, index);
}

bool decodeJsonBool(const nlohmann::json& value, const std::string& path) {
  if (!value.is_boolean()) throwTypeMismatch(value, path, "a Boolean");
  return value.get<bool>();
}

std::string decodeJsonString(const nlohmann::json& value, const std::string& path) {
  if (!value.is_string()) throwTypeMismatch(value, path, "a string");
  return value.get<std::string>();
}

double decodeJsonDouble(const nlohmann::json& value, const std::string& path) {
  requireNumber(value, path);
  double number = value.get<double>();
  // The parser turns a literal too large for a double (1e400) into an infinity.
  if (!std::isfinite(number)) throwNotRepresentable(value, path, "a finite double");
  return number;
}

std::int64_t decodeJsonSigned(const nlohmann::json& value, const std::string& path,
                              std::int64_t min, std::int64_t max) {
  requireNumber(value, path);
  std::int64_t result = 0;
  if (value.is_number_unsigned()) {
    auto number = value.get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(max)) {
      throwNotRepresentable(value, path, integerTypeName(true, static_cast<std::uint64_t>(max)));
    }
    result = static_cast<std::int64_t>(number);
  } else if (value.is_number_integer()) {
    result = value.get<std::int64_t>();
  } else {
    double number = value.get<double>();
    if (!(std::trunc(number) == number && number >= -kTwoTo63 && number < kTwoTo63)) {
      throwNotRepresentable(value, path, integerTypeName(true, static_cast<std::uint64_t>(max)));
    }
    result = static_cast<std::int64_t>(number);
  }
  if (result < min || result > max) {
    throwNotRepresentable(value, path, integerTypeName(true, static_cast<std::uint64_t>(max)));
  }
  return result;
}

std::uint64_t decodeJsonUnsigned(const nlohmann::json& value, const std::string& path,
                                 std::uint64_t max) {
  requireNumber(value, path);
  std::uint64_t result = 0;
  if (value.is_number_unsigned()) {
    result = value.get<std::uint64_t>();
  } else if (value.is_number_integer()) {
    auto number = value.get<std::int64_t>();
    if (number < 0) throwNotRepresentable(value, path, integerTypeName(false, max));
    result = static_cast<std::uint64_t>(number);
  } else {
    double number = value.get<double>();
    if (!(std::trunc(number) == number && number >= 0 && number < kTwoTo64)) {
      throwNotRepresentable(value, path, integerTypeName(false, max));
    }
    result = static_cast<std::uint64_t>(number);
  }
  if (result > max) throwNotRepresentable(value, path, integerTypeName(false, max));
  return result;
}

// Milliseconds since 1970. A fractional count is accepted (other writers may produce one) and
// taken to the nearest whole millisecond, halves away from zero, as the writer rounds.
WallTime decodeJsonWallTime(const nlohmann::json& value, const std::string& path) {
  requireNumber(value, path);
  if (value.is_number_float()) {
    double milliseconds = std::round(value.get<double>());
    if (!(milliseconds >= -kTwoTo63 && milliseconds < kTwoTo63)) {
      throwNotRepresentable(value, path, "a date in milliseconds since 1970");
    }
    return WallTime(std::chrono::milliseconds(static_cast<std::int64_t>(milliseconds)));
  }
  using Limits = std::numeric_limits<std::int64_t>;
  return WallTime(std::chrono::milliseconds(decodeJsonSigned(value, path, Limits::min(), Limits::max())));
}

JsonObjectReader::JsonObjectReader(const nlohmann::json& value, std::string codingPath)
    : object_(value), path_(std::move(codingPath)) {
  if (!object_.is_object()) throwTypeMismatch(object_, path_, "an object");
}

std::string JsonObjectReader::memberPath(std::string_view key) const { return memberPathIn(path_, key); }

const nlohmann::json* JsonObjectReader::find(std::string_view key) const {
  auto it = object_.find(key);
  if (it == object_.end() || it->is_null()) return nullptr;
  return &*it;
}

const nlohmann::json& JsonObjectReader::requiredMember(std::string_view key) const {
  auto it = object_.find(key);
  if (it == object_.end()) {
    throwJsonDecodeError(Kind::keyNotFound, memberPath(key),
                         fmt::format("No value for the required member \"{}\"", key));
  }
  if (it->is_null()) {
    throwJsonDecodeError(Kind::valueNotFound, memberPath(key),
                         fmt::format("The required member \"{}\" is null", key));
  }
  return *it;
}

}  // namespace vorbel
