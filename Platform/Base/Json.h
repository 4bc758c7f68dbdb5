#pragma once
// JSON with the system's rules, over nlohmann::json values.
//
// Writing: build a nlohmann::json (JsonObjectWriter helps), then encodeJson / encodeJsonPretty.
// Member names come out in ascending byte order at every level, "/" inside strings is written
// as "\/", and a non-finite number anywhere is an encoding error naming its coding path.
//
// Reading: decodeJson(text, fn) parses and runs a decoder, returning the value or a
// JsonDecodeError. Inside a decoder, JsonObjectReader and the decodeJson* helpers throw
// JsonDecodeError with Swift Decodable semantics; decodeJson catches it (and anything else).
//
//   CoreStats decodeCore(const JsonObjectReader& r) {
//     CoreStats s;
//     s.index = r.required<std::int64_t>("index");
//     s.clockMHz = r.optional<double>("clockMHz");
//     s.type = r.optionalEnum("type", coreTypeFromRawValue).value_or(CoreType::general);
//     return s;
//   }
//   Expected<CoreStats, JsonDecodeError> core = decodeJson(text, decodeCore);
//
// A decoder function is either `R fn(const JsonObjectReader&)` (the value must be an object)
// or `R fn(const nlohmann::json& value, const std::string& codingPath)` (any value).
#include "Platform/Base/Expected.h"
#include "Platform/Base/JsonFwd.h"
#include "Platform/Base/WallTime.h"

#include <nlohmann/json.hpp>

#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace vorbel {

// ---------------------------------------------------------------------------------------------
// Encoding

// Compact text: no white space between tokens.
Expected<std::string, JsonEncodeError> encodeJson(const nlohmann::json& value);

// Human-readable text laid out as Swift's JSONEncoder with [.prettyPrinted, .sortedKeys]:
// two-space indent, `"key" : value`, one array element per line, an empty container written
// as its brackets around an empty line ("[\n\n]"), no final line break.
Expected<std::string, JsonEncodeError> encodeJsonPretty(const nlohmann::json& value);

// An enumeration is written as its raw value, found through a free `rawValue(E)` function.
template <class E>
concept JsonRawValueEnum = std::is_enum_v<E> && requires(E value) {
  { rawValue(value) } -> std::convertible_to<std::string_view>;
};

template <class T>
concept JsonScalar = std::is_arithmetic_v<T> || std::is_convertible_v<const T&, std::string_view> ||
                     std::is_same_v<T, nlohmann::json>;

// The JSON form of a plain value: Booleans, numbers, strings, dates (whole milliseconds since
// 1970), enumerations (raw value) and lists of these.
template <JsonScalar T>
nlohmann::json toJson(const T& value) {
  if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    return std::string(std::string_view(value));
  } else {
    return nlohmann::json(value);
  }
}
inline nlohmann::json toJson(WallTime time) { return time.time_since_epoch().count(); }
template <JsonRawValueEnum E>
nlohmann::json toJson(E value) {
  return std::string(std::string_view(rawValue(value)));
}
template <class T>
nlohmann::json toJson(const std::vector<T>& values) {
  nlohmann::json array = nlohmann::json::array();
  for (const T& value : values) array.push_back(toJson(value));
  return array;
}

// Applies `encode` to the value, or to each element of a list (at any depth).
template <class T, class Fn>
nlohmann::json encodeJsonWith(const T& value, Fn& encode) {
  if constexpr (std::is_invocable_v<Fn&, const T&>) {
    return encode(value);
  } else {
    nlohmann::json array = nlohmann::json::array();
    for (const auto& element : value) array.push_back(encodeJsonWith(element, encode));
    return array;
  }
}

// Builds one JSON object member by member; absent optionals are left out.
class JsonObjectWriter {
 public:
  template <class T>
  JsonObjectWriter& set(std::string_view key, const T& value) {
    object_[std::string(key)] = toJson(value);
    return *this;
  }
  template <class T>
  JsonObjectWriter& set(std::string_view key, const std::optional<T>& value) {
    if (value) set(key, *value);
    return *this;
  }
  // With an encoder for records: `encode(const Record&) -> nlohmann::json`, applied to the
  // value or to each element of a list.
  template <class T, class Fn>
  JsonObjectWriter& set(std::string_view key, const T& value, Fn&& encode) {
    object_[std::string(key)] = encodeJsonWith(value, encode);
    return *this;
  }
  template <class T, class Fn>
  JsonObjectWriter& set(std::string_view key, const std::optional<T>& value, Fn&& encode) {
    if (value) set(key, *value, encode);
    return *this;
  }

  const nlohmann::json& json() const& { return object_; }
  nlohmann::json json() && { return std::move(object_); }

 private:
  nlohmann::json object_ = nlohmann::json::object();
};

// ---------------------------------------------------------------------------------------------
// Decoding

// What a reader of outside JSON accepts at most, so that hostile or broken input fails fast
// and small: the text's size, which each use sets for what it reads, and the nesting of arrays
// and objects, far deeper than any document of ours.
struct JsonLimits {
  static constexpr std::size_t standardMaxBytes = 16 << 20;
  static constexpr std::size_t standardMaxDepth = 100;

  std::size_t maxBytes = standardMaxBytes;
  std::size_t maxDepth = standardMaxDepth;
};

// Parses a whole document strictly (no comments, no trailing commas, valid UTF-8) within the
// limits. Never throws.
Expected<nlohmann::json, JsonDecodeError> parseJson(std::string_view text, JsonLimits limits = {});

// As parseJson, except that a number too large for a double (1e400) does not fail the whole
// document: it is read as a string holding its literal, so a reader that wants a number there
// finds a value of the wrong type. For stores of many independent values, such as settings.
Expected<nlohmann::json, JsonDecodeError> parseJsonKeepingHugeNumbers(std::string_view text, JsonLimits limits = {});

// The helpers below throw JsonDecodeError; use them inside a decoder run by decodeJson.
[[noreturn]] void throwJsonDecodeError(JsonDecodeError::Kind kind, std::string codingPath,
                                       std::string message);

std::string jsonElementPath(const std::string& arrayPath, std::size_t index);

bool decodeJsonBool(const nlohmann::json& value, const std::string& path);
std::string decodeJsonString(const nlohmann::json& value, const std::string& path);
double decodeJsonDouble(const nlohmann::json& value, const std::string& path);  // any number
WallTime decodeJsonWallTime(const nlohmann::json& value, const std::string& path);
// Whole numbers within [min, max]; 3.0 reads as 3.
std::int64_t decodeJsonSigned(const nlohmann::json& value, const std::string& path,
                              std::int64_t min, std::int64_t max);
std::uint64_t decodeJsonUnsigned(const nlohmann::json& value, const std::string& path,
                                 std::uint64_t max);

class JsonObjectReader;

template <class T>
struct IsStdVector : std::false_type {};
template <class T>
struct IsStdVector<std::vector<T>> : std::true_type {};

// A plain value: bool, std::string, double, float, any integer type, WallTime, or a
// std::vector of these.
template <class T>
T decodeJsonValue(const nlohmann::json& value, const std::string& path);

// The value read through a decoder function (see the top of this file).
template <class Fn>
auto decodeJsonWith(const nlohmann::json& value, const std::string& path, Fn&& decode);

template <class Fn>
using JsonDecodedType = std::remove_cvref_t<decltype(decodeJsonWith(
    std::declval<const nlohmann::json&>(), std::declval<const std::string&>(), std::declval<Fn&>()))>;

// An enumeration from its raw-value string; `fromRawValue(const std::string&)` gives
// std::optional<E>, and an unknown raw value fails with dataCorrupted.
template <class FromRaw>
auto decodeJsonEnum(const nlohmann::json& value, const std::string& path, FromRaw&& fromRawValue);

// A JSON array, each element through `decode`.
template <class Fn>
auto decodeJsonArray(const nlohmann::json& value, const std::string& path, Fn&& decode)
    -> std::vector<JsonDecodedType<Fn>>;

// A JSON array whose elements that fail to decode are dropped (lists of user items).
template <class Fn>
auto decodeJsonArrayLeniently(const nlohmann::json& value, const std::string& path, Fn&& decode)
    -> std::vector<JsonDecodedType<Fn>>;

// Reads the members of one JSON object. A missing member and a null member are the same:
// absent for optional reads, keyNotFound / valueNotFound for required ones. A member of the
// wrong type fails, also for optional reads. Members not asked for are ignored.
class JsonObjectReader {
 public:
  // Fails with typeMismatch when `value` is not an object. Keeps a reference to `value`.
  JsonObjectReader(const nlohmann::json& value, std::string codingPath);

  const std::string& codingPath() const { return path_; }
  std::string memberPath(std::string_view key) const;

  // The member's value, or nullptr when it is missing or null.
  const nlohmann::json* find(std::string_view key) const;

  template <class T>
  T required(std::string_view key) const {
    return decodeJsonValue<T>(requiredMember(key), memberPath(key));
  }
  template <class T>
  std::optional<T> optional(std::string_view key) const {
    const nlohmann::json* member = find(key);
    if (!member) return std::nullopt;
    return decodeJsonValue<T>(*member, memberPath(key));
  }

  // A nested record, read by a decoder function.
  template <class Fn>
  auto required(std::string_view key, Fn&& decode) const {
    return decodeJsonWith(requiredMember(key), memberPath(key), decode);
  }
  template <class Fn>
  auto optional(std::string_view key, Fn&& decode) const
      -> std::optional<JsonDecodedType<Fn>> {
    const nlohmann::json* member = find(key);
    if (!member) return std::nullopt;
    return decodeJsonWith(*member, memberPath(key), decode);
  }

  template <class FromRaw>
  auto requiredEnum(std::string_view key, FromRaw&& fromRawValue) const {
    return decodeJsonEnum(requiredMember(key), memberPath(key), fromRawValue);
  }
  template <class FromRaw>
  auto optionalEnum(std::string_view key, FromRaw&& fromRawValue) const
      -> std::optional<decltype(decodeJsonEnum(std::declval<const nlohmann::json&>(),
                                               std::declval<const std::string&>(), fromRawValue))> {
    const nlohmann::json* member = find(key);
    if (!member) return std::nullopt;
    return decodeJsonEnum(*member, memberPath(key), fromRawValue);
  }

  // A list of records, each element through a decoder function.
  template <class Fn>
  auto requiredArray(std::string_view key, Fn&& decode) const {
    return decodeJsonArray(requiredMember(key), memberPath(key), decode);
  }
  template <class Fn>
  auto optionalArray(std::string_view key, Fn&& decode) const
      -> std::optional<std::vector<JsonDecodedType<Fn>>> {
    const nlohmann::json* member = find(key);
    if (!member) return std::nullopt;
    return decodeJsonArray(*member, memberPath(key), decode);
  }
  // Missing or null: absent. Not an array: typeMismatch. Elements that fail are dropped.
  template <class Fn>
  auto lenientArray(std::string_view key, Fn&& decode) const
      -> std::optional<std::vector<JsonDecodedType<Fn>>> {
    const nlohmann::json* member = find(key);
    if (!member) return std::nullopt;
    return decodeJsonArrayLeniently(*member, memberPath(key), decode);
  }

 private:
  // Fails with keyNotFound or valueNotFound.
  const nlohmann::json& requiredMember(std::string_view key) const;

  const nlohmann::json& object_;
  std::string path_;
};

// Runs a decoder on a parsed document. Every exception becomes a JsonDecodeError.
template <class Fn>
auto decodeParsedJson(const nlohmann::json& document, Fn&& decode)
    -> Expected<JsonDecodedType<Fn>, JsonDecodeError>;

// Parses `text` within the limits and runs a decoder on it. Never throws.
template <class Fn>
auto decodeJson(std::string_view text, Fn&& decode, JsonLimits limits = {})
    -> Expected<JsonDecodedType<Fn>, JsonDecodeError>;

// ---------------------------------------------------------------------------------------------
// Template definitions

template <class T>
T decodeJsonValue(const nlohmann::json& value, const std::string& path) {
  if constexpr (std::is_same_v<T, bool>) {
    return decodeJsonBool(value, path);
  } else if constexpr (std::is_same_v<T, std::string>) {
    return decodeJsonString(value, path);
  } else if constexpr (std::is_floating_point_v<T>) {
    return static_cast<T>(decodeJsonDouble(value, path));
  } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
    using Limits = std::numeric_limits<T>;
    return static_cast<T>(decodeJsonSigned(value, path, Limits::min(), Limits::max()));
  } else if constexpr (std::is_integral_v<T>) {
    return static_cast<T>(decodeJsonUnsigned(value, path, std::numeric_limits<T>::max()));
  } else if constexpr (std::is_same_v<T, WallTime>) {
    return decodeJsonWallTime(value, path);
  } else if constexpr (IsStdVector<T>::value) {
    return decodeJsonArray(value, path, [](const nlohmann::json& element, const std::string& p) {
      return decodeJsonValue<typename T::value_type>(element, p);
    });
  } else {
    static_assert(IsStdVector<T>::value, "no JSON decoding for this type; pass a decoder");
  }
}

template <class Fn>
auto decodeJsonWith(const nlohmann::json& value, const std::string& path, Fn&& decode) {
  if constexpr (std::is_invocable_v<Fn&, const JsonObjectReader&>) {
    return decode(JsonObjectReader(value, path));
  } else {
    return decode(value, path);
  }
}

template <class FromRaw>
auto decodeJsonEnum(const nlohmann::json& value, const std::string& path, FromRaw&& fromRawValue) {
  std::string raw = decodeJsonString(value, path);
  auto decoded = fromRawValue(raw);
  if (!decoded) {
    throwJsonDecodeError(JsonDecodeError::Kind::dataCorrupted, path,
                         "Unknown raw value \"" + raw + "\"");
  }
  return *decoded;
}

template <class Fn>
auto decodeJsonArray(const nlohmann::json& value, const std::string& path, Fn&& decode)
    -> std::vector<JsonDecodedType<Fn>> {
  if (!value.is_array()) {
    throwJsonDecodeError(JsonDecodeError::Kind::typeMismatch, path,
                         std::string("Expected an array but found ") + value.type_name());
  }
  std::vector<JsonDecodedType<Fn>> result;
  result.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    result.push_back(decodeJsonWith(value[i], jsonElementPath(path, i), decode));
  }
  return result;
}

template <class Fn>
auto decodeJsonArrayLeniently(const nlohmann::json& value, const std::string& path, Fn&& decode)
    -> std::vector<JsonDecodedType<Fn>> {
  if (!value.is_array()) {
    throwJsonDecodeError(JsonDecodeError::Kind::typeMismatch, path,
                         std::string("Expected an array but found ") + value.type_name());
  }
  std::vector<JsonDecodedType<Fn>> result;
  for (std::size_t i = 0; i < value.size(); ++i) {
    try {
      result.push_back(decodeJsonWith(value[i], jsonElementPath(path, i), decode));
    } catch (const JsonDecodeError&) {
      // An element that does not decode is left out; the rest of the list stands.
    }
  }
  return result;
}

// The error for an exception that is not a JsonDecodeError (for decodeParsedJson).
JsonDecodeError jsonDecodeErrorFromCurrentException();

template <class Fn>
auto decodeParsedJson(const nlohmann::json& document, Fn&& decode)
    -> Expected<JsonDecodedType<Fn>, JsonDecodeError> {
  try {
    return decodeJsonWith(document, std::string(), decode);
  } catch (JsonDecodeError& error) {
    return unexpected(std::move(error));
  } catch (...) {
    return unexpected(jsonDecodeErrorFromCurrentException());
  }
}

template <class Fn>
auto decodeJson(std::string_view text, Fn&& decode, JsonLimits limits)
    -> Expected<JsonDecodedType<Fn>, JsonDecodeError> {
  auto document = parseJson(text, limits);
  if (!document) return unexpected(std::move(document).error());
  return decodeParsedJson(*document, decode);
}

}  // namespace vorbel
