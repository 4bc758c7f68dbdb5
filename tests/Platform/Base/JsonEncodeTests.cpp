/*
 * Checks the text that json values are written as: member order, escaped slashes, replaced bytes,
 * exact doubles, the pretty layout and the object writer. encodeJson and encodeJsonPretty return
 * either text or an error with a coding path, and the helper encoded unwraps the compact form for
 * tests that expect success. Two tests parse the text again with parseJson, so they also hold
 * writing and reading together.
 */
#include "Platform/Base/Json.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

namespace vorbel {
namespace {

using nlohmann::json;

// A failure is recorded and an empty string returned, so the test carries on to its own
// comparison. ASSERT is no option here because it needs a function returning void.
std::string encoded(const json& value) {
  auto text = encodeJson(value);
  EXPECT_TRUE(text) << text.error().description();
  return text.value_or("");
}

TEST(JsonEncode, MemberNamesInAscendingByteOrderAtEveryLevel) {
  // Upper case before lower case, ASCII before any multi-byte UTF-8, prefixes first.
  const json inner = {{"é", 1}, {"b", 2}, {"B", 3}, {"~", 4}, {"ab", 5}, {"a", 6}, {"Z", 7}};
  // The same object is placed directly and inside an array, so sorting is checked in both
  // positions. The bytes decide: B is 0x42, a is 0x61, ~ is 0x7E and é starts with 0xC3.
  const json outer = {{"zeta", inner}, {"Alpha", json::array({inner})}, {"émile", 0}};
  const std::string innerText = R"({"B":3,"Z":7,"a":6,"ab":5,"b":2,"~":4,"é":1})";
  EXPECT_EQ(encoded(outer),
            R"({"Alpha":[)" + innerText + R"(],"zeta":)" + innerText + R"(,"émile":0})");
}

TEST(JsonEncode, SlashesInsideStringsAreEscapedAndNothingElseChanges) {
  struct Case {
    json value;
    std::string text;
  };
  const Case cases[] = {
      {"a/b", R"("a\/b")"},
      {"//", R"("\/\/")"},
      {"</script>", R"("<\/script>")"},
      {"\"/\\", R"("\"\/\\")"},
      {"\x01/\n\t", R"("\u0001\/\n\t")"},
      {"é/ü", "\"é\\/ü\""},
      {json::array({"/", 1.5, -2, true, nullptr}), R"(["\/",1.5,-2,true,null])"},
      {{{"a/b", "c/d"}}, R"({"a\/b":"c\/d"})"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(encoded(c.value), c.text);
    // JSON allows a backslash before a slash as an escape, so parsing has to give back the
    // original value, member names included.
    auto back = parseJson(c.text);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, c.value) << c.text;
  }
}

TEST(JsonEncode, InvalidUtf8IsReplacedNotThrown) {
  // The byte 0xff becomes U+FFFD, written as EF BF BD, and the slash after it is still escaped.
  EXPECT_EQ(encoded(json("a\xff/")), "\"a\xEF\xBF\xBD\\/\"");
}

TEST(JsonEncode, NonFiniteNumberIsAnErrorWithItsCodingPath) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    json value;
    std::string path;
  };
  json snapshot;
  snapshot["cpu"]["cores"] =
      json::array({json{{"load", 0.5}}, json{{"load", 0.1}}, json{{"index", 2}, {"load", inf}}});
  json values;
  values["ok"] = 1;
  values["values"] = json::array({0.0, nan});
  const Case cases[] = {
      {nan, ""},
      {snapshot, "cpu.cores[2].load"},
      {json::array({1.0, -inf}), "[1]"},
      {values, "values[1]"},
  };
  for (const Case& c : cases) {
    // Both encoders must keep the same signature, since the list deduces one function pointer
    // type. An explicit error matters because nlohmann's own dump writes such numbers as null.
    for (auto encode : {encodeJson, encodeJsonPretty}) {
      auto text = encode(c.value);
      ASSERT_FALSE(text) << *text;
      EXPECT_EQ(text.error().codingPath, c.path);
    }
  }
}

TEST(JsonEncode, DoublesReadBackToTheSameValue) {
  const double values[] = {0.1,
                           1e300,
                           5e-324,
                           -0.0,
                           123456789.123,
                           1.0 / 3.0,
                           2.2250738585072014e-308,
                           std::numeric_limits<double>::max(),
                           -9007199254740993.0,
                           3228.5};
  for (double value : values) {
    std::string text = encoded(json(value));
    auto back = parseJson(text);
    ASSERT_TRUE(back) << text;
    // Comparing bits makes -0.0 differ from 0.0, which == calls equal, so a lost sign is caught as
    // well as a lost last digit.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(back->get<double>()), std::bit_cast<std::uint64_t>(value))
        << text;
  }
}

TEST(JsonEncode, PrettyTextIsLaidOutLikeSwiftsEncoder) {
  const json value = {{"url", "http://x/y"},
                      {"runs", {{{"tokens", 12}, {"ok", true}}, {{"tokens", 7}, {"ok", false}}}},
                      {"emptyList", json::array()},
                      {"emptyObject", json::object()},
                      {"nested", {{"list", {1, 2}}, {"none", json::array()}}}};
  // An empty container still takes three lines, with a blank one between its brackets, and colons
  // have a space on both sides.
  EXPECT_EQ(encodeJsonPretty(value).value(),
            "{\n"
            "  \"emptyList\" : [\n"
            "\n"
            "  ],\n"
            "  \"emptyObject\" : {\n"
            "\n"
            "  },\n"
            "  \"nested\" : {\n"
            "    \"list\" : [\n"
            "      1,\n"
            "      2\n"
            "    ],\n"
            "    \"none\" : [\n"
            "\n"
            "    ]\n"
            "  },\n"
            "  \"runs\" : [\n"
            "    {\n"
            "      \"ok\" : true,\n"
            "      \"tokens\" : 12\n"
            "    },\n"
            "    {\n"
            "      \"ok\" : false,\n"
            "      \"tokens\" : 7\n"
            "    }\n"
            "  ],\n"
            "  \"url\" : \"http:\\/\\/x\\/y\"\n"
            "}");
  EXPECT_EQ(encodeJsonPretty(json::array()).value(), "[\n\n]");
  EXPECT_EQ(encodeJsonPretty(json("a/b")).value(), R"("a\/b")");
}

enum class Tint { warm, cool };
std::string_view rawValue(Tint tint) { return tint == Tint::warm ? "warm" : "cool"; }

struct Reading {
  double value;
  std::optional<Tint> tint;
};
json encodeReading(const Reading& reading) {
  return JsonObjectWriter().set("value", reading.value).set("tint", reading.tint).json();
}

TEST(JsonEncode, ObjectWriterLeavesOutAbsentMembers) {
  const std::optional<Reading> noReading;
  const std::optional<std::string> noName;
  // Members come out sorted by name, not in the order of the calls. name and latest hold no value
  // and are left out, while a count of 0 and an empty list are values and stay. The second reading
  // loses its tint in the same way, and its 2 is written 2.0 because the field is a double.
  json value = JsonObjectWriter()
                   .set("at", WallTime(std::chrono::milliseconds(1700000000123)))
                   .set("tint", Tint::cool)
                   .set("tints", std::vector<Tint>{Tint::warm, Tint::cool})
                   .set("name", noName)
                   .set("label", std::string_view("a/b"))
                   .set("readings", std::vector<Reading>{{1.5, Tint::warm}, {2, std::nullopt}},
                        encodeReading)
                   .set("latest", noReading, encodeReading)
                   .set("count", std::optional<int>(0))
                   .set("empty", std::vector<int>{})
                   .json();
  EXPECT_EQ(encoded(value),
            R"({"at":1700000000123,"count":0,"empty":[],"label":"a\/b",)"
            R"("readings":[{"tint":"warm","value":1.5},{"value":2.0}],"tint":"cool","tints":["warm","cool"]})");
}

}  // namespace
}  // namespace vorbel
