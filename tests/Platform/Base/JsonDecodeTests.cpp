/*
 * Checks how JSON text becomes C++ values: number ranges and rounding, null against missing
 * members, error paths, refused text, limits and lenient lists. The tables run a decoder through
 * decodeJson and compare the decoded value or the error's kind and coding path. For plain values,
 * outcome folds success and failure into one string, so a single table can hold both. The record
 * tests share small structs whose decoders call one another, decodeSnapshot using decodeCpu and
 * that using decodeCore, which produces nested paths such as cpu.cores[1].index.
 */
#include "Platform/Base/Json.h"

#include <fmt/core.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>

namespace vorbel {
namespace {

using nlohmann::json;
using Kind = JsonDecodeError::Kind;

std::string kindName(Kind kind) {
  switch (kind) {
    case Kind::keyNotFound: return "keyNotFound";
    case Kind::valueNotFound: return "valueNotFound";
    case Kind::typeMismatch: return "typeMismatch";
    case Kind::dataCorrupted: return "dataCorrupted";
  }
  return "?";
}

// The outcome of decoding `text` as text: the decoded value, or the error's kind and path.
template <class Fn>
std::string outcome(std::string_view text, Fn&& decode) {
  auto result = decodeJson(text, decode);
  if (!result) return kindName(result.error().kind) + " at " + result.error().codingPath;
  // A WallTime is printed as its bare tick count, which lets the date cases show rounding as plain
  // integers: 2.5 is expected to come out as 3.
  if constexpr (std::is_same_v<std::remove_cvref_t<decltype(*result)>, WallTime>) {
    return fmt::format("{}", result->time_since_epoch().count());
  } else {
    return fmt::format("{}", *result);
  }
}

// Builds a reader for one type T: the returned function puts the value under the key v and reads
// it back. Returning std::function gives readers of different types one common type, so they fit
// in the same table. The value is spliced in as it is and must itself be JSON, which is why string
// cases carry their own quotes.
template <class T>
std::function<std::string(std::string_view)> member() {
  return [](std::string_view value) {
    return outcome("{\"v\":" + std::string(value) + "}",
                   [](const JsonObjectReader& r) { return r.required<T>("v"); });
  };
}

TEST(JsonDecode, PlainValuesFollowTheirTypeRules) {
  struct Case {
    std::function<std::string(std::string_view)> read;
    std::string value;
    std::string expected;
  };
  const auto int64 = member<std::int64_t>();
  const auto int32 = member<std::int32_t>();
  const auto uint64 = member<std::uint64_t>();
  const auto uint8 = member<std::uint8_t>();
  const auto real = member<double>();
  const auto boolean = member<bool>();
  const auto text = member<std::string>();
  const auto date = member<WallTime>();
  // A number that does not fit its type is dataCorrupted, while another JSON type is typeMismatch.
  // Whole values pass in either notation, so 3.0 and 1e2 read as integers and 3.5 does not.
  // 9223372036854775808.0 is 2^63, one past the largest int64; a bound compared as a double would
  // round up to that same number and let it in. Date halves round away from zero: 2.5 gives 3 and
  // -1.5 gives -2.
  const Case cases[] = {
      {int64, "3", "3"},
      {int64, "3.0", "3"},
      {int64, "1e2", "100"},
      {int64, "-0.0", "0"},
      {int64, "3.5", "dataCorrupted at v"},
      {int64, "1e20", "dataCorrupted at v"},
      {int64, "9223372036854775807", "9223372036854775807"},
      {int64, "-9223372036854775808", "-9223372036854775808"},
      {int64, "9223372036854775808", "dataCorrupted at v"},
      {int64, "9223372036854775808.0", "dataCorrupted at v"},
      {int64, "true", "typeMismatch at v"},
      {int64, "\"3\"", "typeMismatch at v"},
      {int32, "2147483647", "2147483647"},
      {int32, "2147483648", "dataCorrupted at v"},
      {int32, "-2147483649", "dataCorrupted at v"},
      {uint64, "18446744073709551615", "18446744073709551615"},
      {uint64, "-1", "dataCorrupted at v"},
      {uint64, "18446744073709551616", "dataCorrupted at v"},
      {uint64, "4.5e15", "4500000000000000"},
      {uint8, "255", "255"},
      {uint8, "256", "dataCorrupted at v"},
      {real, "3", "3"},
      {real, "-2.5e-3", "-0.0025"},
      {real, "18446744073709551615", "1.8446744073709552e+19"},
      {real, "1e400", "dataCorrupted at "},  // refused by the parser
      {real, "false", "typeMismatch at v"},
      {real, "\"1\"", "typeMismatch at v"},
      {boolean, "true", "true"},
      {boolean, "1", "typeMismatch at v"},
      {text, "\"a\\/b\\u00e9\"", "a/bé"},
      {text, "3", "typeMismatch at v"},
      {text, "[]", "typeMismatch at v"},
      {date, "1700000000123", "1700000000123"},
      {date, "2.5", "3"},
      {date, "-1.5", "-2"},
      {date, "1e300", "dataCorrupted at v"},
      {date, "\"2026-01-01T09:30:05Z\"", "typeMismatch at v"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.read(c.value), c.expected) << c.value;
  }
}

TEST(JsonDecode, NonFiniteNumberBuiltInCodeIsRefused) {
  // Infinity has no JSON spelling and the parser refuses 1e400, so the value is built in code and
  // goes in through decodeParsedJson, past the text stage.
  json value = {{"v", std::numeric_limits<double>::infinity()}};
  auto result = decodeParsedJson(value, [](const JsonObjectReader& r) { return r.required<double>("v"); });
  ASSERT_FALSE(result);
  // The expected error borrows the actual message, so the comparison covers the kind and the path
  // and leaves the wording free.
  EXPECT_EQ(result.error(), (JsonDecodeError{Kind::dataCorrupted, "v", result.error().message}));
}

TEST(JsonDecode, NullAndMissingMembers) {
  struct Case {
    std::string text;
    std::string required;
    std::string optional;
  };
  // A required member tells a missing key from a null one, an optional member treats both as
  // absent. A present value of the wrong type fails in either form, so optional does not hide bad
  // data.
  const Case cases[] = {
      {R"({})", "keyNotFound at n", "absent"},
      {R"({"n":null})", "valueNotFound at n", "absent"},
      {R"({"n":"1"})", "typeMismatch at n", "typeMismatch at n"},
      {R"({"n":1,"later":{"x":[1]}})", "1", "1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(outcome(c.text, [](const JsonObjectReader& r) { return r.required<int>("n"); }),
              c.required)
        << c.text;
    EXPECT_EQ(outcome(c.text,
                      [](const JsonObjectReader& r) {
                        auto n = r.optional<int>("n");
                        return n ? std::to_string(*n) : "absent";
                      }),
              c.optional)
        << c.text;
  }
}

enum class CoreType { general, performance, efficiency };
// An empty result means the name is unknown. The reader turns that into an error, not a default:
// "sleeping" is expected to give dataCorrupted at the member's path.
std::optional<CoreType> coreTypeFromRawValue(std::string_view raw) {
  if (raw == "general") return CoreType::general;
  if (raw == "performance") return CoreType::performance;
  if (raw == "efficiency") return CoreType::efficiency;
  return std::nullopt;
}

struct Core {
  std::int64_t index = 0;
  std::optional<double> clockMHz;
  CoreType type = CoreType::general;
  bool operator==(const Core&) const = default;
};
struct Cpu {
  std::vector<Core> cores;
  std::optional<std::vector<double>> loads;
  bool operator==(const Cpu&) const = default;
};
struct Snapshot {
  std::string machineID;
  std::optional<Cpu> cpu;
  bool operator==(const Snapshot&) const = default;
};

Core decodeCore(const JsonObjectReader& r) {
  Core core;
  core.index = r.required<std::int64_t>("index");
  core.clockMHz = r.optional<double>("clockMHz");
  // The default covers a missing or null type. An unknown name or a number does not reach it,
  // because optionalEnum fails with an error for those.
  core.type = r.optionalEnum("type", coreTypeFromRawValue).value_or(CoreType::general);
  return core;
}
Cpu decodeCpu(const JsonObjectReader& r) {
  return Cpu{r.requiredArray("cores", decodeCore), r.optional<std::vector<double>>("loads")};
}
Snapshot decodeSnapshot(const JsonObjectReader& r) {
  return Snapshot{r.required<std::string>("machineID"), r.optional("cpu", decodeCpu)};
}

TEST(JsonDecode, RecordsReadNestedMembersAndIgnoreUnknownOnes) {
  // The second core has a null type and no clock, so it is expected as general with an empty
  // clockMHz. The integer 1 in loads reads as 1.0, and the unknown member future is passed over.
  auto snapshot = decodeJson(
      R"({"machineID":"this-mac","future":[1],"cpu":{"cores":[{"index":0,"type":"performance",)"
      R"("clockMHz":3228.5},{"index":1,"type":null}],"loads":[0.5,1]}})",
      decodeSnapshot);
  ASSERT_TRUE(snapshot) << snapshot.error().description();
  EXPECT_EQ(*snapshot,
            (Snapshot{"this-mac",
                      Cpu{{Core{0, 3228.5, CoreType::performance}, Core{1, std::nullopt, CoreType::general}},
                          std::vector<double>{0.5, 1.0}}}));
}

TEST(JsonDecode, ErrorsNameTheFailingMembersCodingPath) {
  struct Case {
    std::string text;
    std::string expected;
  };
  // Names are joined with dots and indices follow in brackets, counted from zero. The path stops
  // at the value that is wrong: a 7 in place of a core gives cpu.cores[0], while a core without
  // its index gives cpu.cores[0].index even though that member is not there.
  const Case cases[] = {
      {R"({"machineID":"m","cpu":{"cores":[{"index":0},{"index":3.5}]}})",
       "dataCorrupted at cpu.cores[1].index"},
      {R"({"machineID":"m","cpu":{"cores":[{"index":0,"type":"sleeping"}]}})",
       "dataCorrupted at cpu.cores[0].type"},
      {R"({"machineID":"m","cpu":{"cores":[{"index":0,"type":1}]}})",
       "typeMismatch at cpu.cores[0].type"},
      {R"({"machineID":"m","cpu":{"cores":[{}]}})", "keyNotFound at cpu.cores[0].index"},
      {R"({"machineID":"m","cpu":{"cores":[7]}})", "typeMismatch at cpu.cores[0]"},
      {R"({"machineID":"m","cpu":{"cores":{}}})", "typeMismatch at cpu.cores"},
      {R"({"machineID":"m","cpu":{}})", "keyNotFound at cpu.cores"},
      {R"({"machineID":"m","cpu":{"cores":[],"loads":[1,"x"]}})", "typeMismatch at cpu.loads[1]"},
      {R"({"machineID":"m","cpu":[]})", "typeMismatch at cpu"},
      {R"({"machineID":null})", "valueNotFound at machineID"},
      {R"([])", "typeMismatch at "},
  };
  for (const Case& c : cases) {
    auto result = decodeJson(c.text, decodeSnapshot);
    ASSERT_FALSE(result) << c.text;
    EXPECT_EQ(kindName(result.error().kind) + " at " + result.error().codingPath, c.expected)
        << result.error().description();
  }
}

TEST(JsonDecode, MalformedTextIsADecodeErrorNotAnException) {
  // Texts with a zero byte are built with an explicit length, since a conversion from a plain
  // literal would stop at that byte. {"a":1} is 7 bytes, so length 8 takes in the zero after it.
  const std::string cases[] = {
      "",
      "{",
      R"({"a":1,})",
      "// note\n{}",
      "{\"a\":\"\xff\"}",
      "{\"a\":\"\xc3\"}",
      "{\"a\":1} x",
      "[1 2]",
      "NaN",
      "{'a':1}",
      std::string("{\"a\":1}\0", 8),
      std::string("{\"a\":1}\0{", 9),
      std::string("{\"a\":\"\0\"}", 9),
  };
  for (const std::string& text : cases) {
    auto result = decodeJson(text, [](const json& value, const std::string&) { return value.size(); });
    ASSERT_FALSE(result) << text;
    EXPECT_EQ(result.error().kind, Kind::dataCorrupted);
    EXPECT_EQ(result.error().codingPath, "");
    // The message quotes the bytes last read: never raw, whatever they are.
    const std::string& message = result.error().message;
    EXPECT_TRUE(std::all_of(message.begin(), message.end(), [](char c) { return c >= 0x20 && c < 0x7f; })) << message;
  }
}

TEST(JsonDecode, BytesThatAreNotUtf8AreQuotedEscaped) {
  struct Case {
    std::string text;
    std::string escaped;
  };
  const Case cases[] = {
      {"{\"a\":\"\xff\"}", "\\xff"},
      {"[\"\xc3\x28\"]", "\\xc3"},
      {"\xfe\xff", "\\xfe"},
  };
  for (const Case& c : cases) {
    auto result = decodeJson(c.text, [](const json& value, const std::string&) { return value.size(); });
    ASSERT_FALSE(result) << c.escaped;
    const std::string& message = result.error().message;
    EXPECT_EQ(message.rfind("The data is not valid JSON: \"", 0), 0u) << message;
    EXPECT_NE(message.find(c.escaped), std::string::npos) << message;
  }
}

TEST(JsonDecode, NestingAndSizeAreLimitedBeforeParsing) {
  const auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  const auto size = [](const json& value, const std::string&) { return value.size(); };
  struct Case {
    const char* name;
    std::string text;
    JsonLimits limits;
    std::optional<std::string> refusal;  // none: the text parses
  };
  // Arrays and objects count together: {"a":{"b":[1]}} has three levels against a limit of 2.
  // Brackets in a string do not count, and the escaped quote in that case must not end the string
  // early. The unclosed run of 7 << 20 brackets has to be reported as too deep, not as a syntax
  // error, so depth must be checked before parsing.
  const Case cases[] = {
      {"as deep as allowed", nested(100), {}, std::nullopt},
      {"one level deeper", nested(101), {}, "deeper than 100 levels"},
      {"seven mebibytes of brackets", std::string(7 << 20, '['), {}, "deeper than 100 levels"},
      {"brackets inside strings are text", "[\"" + std::string(500, '[') + "\\\"{\"]", {}, std::nullopt},
      {"objects count too", R"({"a":{"b":[1]}})", {.maxDepth = 2}, "deeper than 2 levels"},
      {"the size a use allows", "[1,2]", {.maxBytes = 5}, std::nullopt},
      {"a byte more", "[1, 2]", {.maxBytes = 5}, "too large: 6 bytes, at most 5"},
  };
  for (const Case& c : cases) {
    const auto result = decodeJson(c.text, size, c.limits);
    if (!c.refusal) {
      EXPECT_TRUE(result) << c.name;
      continue;
    }
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.error().kind, Kind::dataCorrupted) << c.name;
    EXPECT_NE(result.error().message.find(*c.refusal), std::string::npos) << c.name << ": " << result.error().message;
  }
  EXPECT_FALSE(parseJson(std::string(JsonLimits::standardMaxBytes + 1, ' ')));
}

TEST(JsonDecode, ExceptionsFromADecoderDoNotEscape) {
  auto result = decodeJson("{}", [](const JsonObjectReader&) -> int {
    throw std::runtime_error("disk on fire");
  });
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind, Kind::dataCorrupted);
  EXPECT_NE(result.error().message.find("disk on fire"), std::string::npos);
}

TEST(JsonDecode, LenientListsDropOnlyTheElementsThatFail) {
  auto indices = [](const json& value, const std::string& path) {
    std::vector<std::int64_t> result;
    for (const Core& core : decodeJsonArrayLeniently(value, path, decodeCore)) result.push_back(core.index);
    return result;
  };
  // The cores with index 1 and 4 survive. "x" has the wrong type, 3 and null are not objects, and
  // the fifth element is dropped whole for its unknown type, although its index 2 is readable.
  auto kept = decodeJson(R"([{"index":1},{"index":"x"},3,null,{"index":2,"type":"warp"},{"index":4}])", indices);
  ASSERT_TRUE(kept);
  EXPECT_EQ(*kept, (std::vector<std::int64_t>{1, 4}));

  // Leniency covers the elements, not the container: a value that is no array is still an error.
  auto notAList = decodeJson(R"({"index":1})", indices);
  ASSERT_FALSE(notAList);
  EXPECT_EQ(notAList.error().kind, Kind::typeMismatch);

  auto member = decodeJson(R"({"rules":[{"index":5},{}],"none":null})", [](const JsonObjectReader& r) {
    // A null member gives no list, as opposed to an empty one. EXPECT is needed here, since ASSERT
    // returns without a value and would not compile in a lambda that returns one.
    EXPECT_FALSE(r.lenientArray("none", decodeCore));
    return r.lenientArray("rules", decodeCore).value();
  });
  ASSERT_TRUE(member);
  EXPECT_EQ(*member, (std::vector<Core>{Core{5, std::nullopt, CoreType::general}}));
}

}  // namespace
}  // namespace vorbel
