/*
 * Checks how a recorded request is read from JSONL text, from single lines up to the finished
 * value. Each test starts from the valid fixture recording, changes one part and looks at which of
 * three outcomes comes back: a request, an empty optional for a version 1 file, or a failure
 * holding an import error, a decoding error or a cancellation. Later tests take a good request and
 * edit its fields directly to probe the conditions text, the model identity and the matching
 * rules. The last test runs the two line decoders side by side and demands equal results.
 */
#include "ZidedezUzar/LocalAI/RecordedRequest.h"

#include <gtest/gtest.h>

#include "RecordingFixture.h"
#include "ZidedezUzar/LocalAI/RecordedRequestLine.h"
#include "ZidedezUzar/LocalAI/RecordedRequestStream.h"

namespace vorbel {
namespace {

using testing::Recording;
using nlohmann::json;

// The describe overloads cover the alternatives of the failure variant, because the generic lambda
// in readRequest is compiled for each of them and needs a match.
std::string describe(RecordedImportError e) { return "import error " + std::to_string(static_cast<int>(e)); }
std::string describe(const JsonDecodeError& e) { return e.description(); }
std::string describe(const std::error_code& e) { return e.message(); }
std::string describe(CancellationError) { return "cancelled"; }

// Unwraps two layers: the outer one fails on an error, the inner optional is empty for a version 1
// file. In both cases the expectation is recorded and a default request is returned, so the
// calling test goes on with empty values instead of dereferencing nothing.
RecordedRequest readRequest(const Recording& recording) {
  auto result = RecordedRequest::read(recording.text());
  EXPECT_TRUE(result) << recording.text() << (result ? "" : std::visit([](const auto& e) { return describe(e); }, result.error()));
  EXPECT_TRUE(result && *result);
  return result && *result ? **result : RecordedRequest{};
}

// An empty optional is a success here, so a version 1 file that was read properly does not count
// as invalid.
bool isInvalid(const Expected<std::optional<RecordedRequest>, RecordedRequestFailure>& result) {
  return !result && result.error() == RecordedRequestFailure(RecordedImportError::invalid);
}

// Looks only at which alternative the failure holds, not at the details of the decoding error, so
// the tests do not depend on its wording.
bool isDecodingError(const Expected<std::optional<RecordedRequest>, RecordedRequestFailure>& result) {
  return !result && std::holds_alternative<JsonDecodeError>(result.error());
}

// The sample rows stand in the file at 2000, 5000, 200 and 1800 ms. The one at 200 lies before the
// request at 1000 and is dropped, and the rest are sorted to 1800, 2000, 5000. The rate is 400
// tokens over 1e10 ns, or 40 per second, and the load time of 2.5e6 ns becomes 2.5 ms.
TEST(RecordedRequest, AssemblesAVersion2File) {
  Recording recording;
  recording.samples.push_back({{"type", "sample"}, {"elapsedMs", 200}, {"lowPowerMode", true}});  // before the request
  recording.samples.push_back({{"type", "sample"}, {"elapsedMs", 1800}, {"lowPowerMode", false}});  // out of order
  // The count covers every sample row in the file, including the one that is later dropped, so it
  // is 4 although three samples remain.
  recording.end["sampleCount"] = 4;
  const RecordedRequest request = readRequest(recording);
  EXPECT_EQ(request.start, WallTime(std::chrono::seconds(1'714'557'600)));
  EXPECT_EQ(request.requestMs, 1000);
  EXPECT_EQ(request.visibleMs, 1500);
  EXPECT_EQ(request.completionMs, 11000);
  EXPECT_EQ(request.rate, 40.0);
  EXPECT_EQ(request.loadMs, 2.5);
  EXPECT_EQ(request.promptMs, 300.0);
  ASSERT_EQ(request.samples.size(), 3u);
  EXPECT_EQ(request.samples[0].elapsedMs, 1800);
  EXPECT_EQ(request.samples[1].elapsedMs, 2000);
  EXPECT_EQ(request.samples[1].thermalPressure, "nominal");
  // The dropped sample was the only one with low power mode on, so the answer is false rather than
  // mixed.
  EXPECT_EQ(request.lowPowerModeThroughout(), false);
  EXPECT_EQ(request.header.chip, "M3 Max");
  EXPECT_EQ(request.end.observedContext, 8192);
  // Every read gives a new session ID, even for identical text. Tests that compare whole requests
  // have to copy the ID across first.
  EXPECT_NE(request.sessionID, readRequest(recording).sessionID);
}

TEST(RecordedRequest, DerivedValuesFromTheCompletionRow) {
  Recording recording;
  // A duration of zero cannot give a rate, and a negative one is not a usable time. Both leave the
  // derived value absent and the file itself stays valid.
  recording.completion["eval_duration"] = 0;
  recording.completion["load_duration"] = -1;
  recording.completion["prompt_eval_duration"] = nullptr;  // null counts as missing
  const RecordedRequest request = readRequest(recording);
  EXPECT_EQ(request.rate, std::nullopt);
  EXPECT_EQ(request.loadMs, std::nullopt);
  EXPECT_EQ(request.promptMs, std::nullopt);
}

// A version 1 file is recognised but carries no request, so the read succeeds with an empty
// optional. Its sample rows need no elapsed time, yet the structure is still checked: the end row
// must count the three samples, and a benchmark key in the start row makes the file invalid.
TEST(RecordedRequest, Version1FilesYieldNothing) {
  const std::vector<json> rows{{{"type", "start"}, {"formatVersion", 1}},
                               {{"type", "sample"}},
                               {{"type", "sample"}},
                               {{"type", "sample"}},
                               {{"type", "end"}, {"sampleCount", 3}}};
  const auto result = RecordedRequest::read(Recording::join(rows));
  ASSERT_TRUE(result);
  EXPECT_EQ(*result, std::nullopt);

  std::vector<json> miscounted = rows;
  miscounted.back()["sampleCount"] = 2;
  EXPECT_TRUE(isInvalid(RecordedRequest::read(Recording::join(miscounted))));
  std::vector<json> withBenchmark = rows;
  withBenchmark.front()["benchmark"] = json::object();
  EXPECT_TRUE(isInvalid(RecordedRequest::read(Recording::join(withBenchmark))));
}

// In these cases the lines decode, but the rows break a rule of the format: a missing or repeated
// row, a wrong order, a value that is not accepted or a count that does not add up.
TEST(RecordedRequest, BadStructureIsInvalid) {
  struct Case {
    const char* name;
    // Returns the finished text rather than only changing the recording, because some cases
    // rearrange rows in ways the fixture's fields cannot express.
    std::function<std::string(Recording&)> make;
  };
  const Case cases[] = {
      {"fractional start time", [](Recording& r) { r.start["startTime"] = "2024-05-01T10:00:00.5Z"; return r.text(); }},
      {"start time without zone", [](Recording& r) { r.start["startTime"] = "2024-05-01T10:00:00"; return r.text(); }},
      {"source not real", [](Recording& r) { r.start["source"] = "mock"; return r.text(); }},
      {"no benchmark", [](Recording& r) { r.start.erase("benchmark"); return r.text(); }},
      {"format version 3", [](Recording& r) { r.start["formatVersion"] = 3; return r.text(); }},
      {"no format version", [](Recording& r) { r.start.erase("formatVersion"); return r.text(); }},
      {"first row not start", [](Recording& r) { r.start["type"] = "sample"; return r.text(); }},
      {"completion before request", [](Recording& r) { r.completion["elapsedMs"] = 900; return r.text(); }},
      {"negative elapsed", [](Recording& r) { r.request["elapsedMs"] = -1; return r.text(); }},
      {"no elapsed", [](Recording& r) { r.firstVisible.erase("elapsedMs"); return r.text(); }},
      {"sample without elapsed", [](Recording& r) { r.samples[0].erase("elapsedMs"); return r.text(); }},
      {"end reason", [](Recording& r) { r.end["reason"] = "cancelled"; return r.text(); }},
      {"end count", [](Recording& r) { r.end["sampleCount"] = 1; return r.text(); }},
      {"unknown type", [](Recording& r) { r.firstVisible["type"] = "visible"; return r.text(); }},
      {"no end row", [](Recording& r) {
         auto rows = r.rows();
         rows.pop_back();
         return Recording::join(rows);
       }},
      {"second request", [](Recording& r) {
         auto rows = r.rows();
         // Index 2 is the place right after the first request row, so the copy follows the
         // original directly.
         rows.insert(rows.begin() + 2, r.request);
         return Recording::join(rows);
       }},
      {"row after end", [](Recording& r) { return r.text() + R"({"type":"sample","elapsedMs":1})" "\n"; }},
      {"first visible after completion", [](Recording& r) {
         // Moves the first visible row from index 2 to just before the end row, which puts it
         // after the completion. Its time of 11000 equals the completion's, so the position is
         // wrong while the times still do not run backwards.
         auto rows = r.rows();
         rows.erase(rows.begin() + 2);
         rows.insert(rows.end() - 1, json{{"type", "firstVisible"}, {"elapsedMs", 11000}});
         return Recording::join(rows);
       }},
  };
  for (const Case& c : cases) {
    // A new recording for each case keeps one change from leaking into the next.
    Recording recording;
    EXPECT_TRUE(isInvalid(RecordedRequest::read(c.make(recording)))) << c.name;
  }
}

// Here a value has the wrong JSON type, or the type key is absent, so the line itself cannot be
// decoded. A type that is text but unknown belongs to the invalid cases above instead.
TEST(RecordedRequest, LinesOfTheWrongShapeAreDecodingErrors) {
  struct Case {
    const char* name;
    std::function<void(Recording&)> change;
  };
  const Case cases[] = {
      {"elapsed fractional", [](Recording& r) { r.request["elapsedMs"] = 1000.5; }},
      {"elapsed as text", [](Recording& r) { r.request["elapsedMs"] = "1000"; }},
      {"chip as number", [](Recording& r) { r.start["chip"] = 3; }},
      {"benchmark context as text", [](Recording& r) { r.start["benchmark"]["requestedContext"] = "8192"; }},
      {"sample low power as number", [](Recording& r) { r.samples[0]["lowPowerMode"] = 1; }},
      {"no type", [](Recording& r) { r.end.erase("type"); }},
  };
  for (const Case& c : cases) {
    Recording recording;
    c.change(recording);
    EXPECT_TRUE(isDecodingError(RecordedRequest::read(recording.text()))) << c.name;
  }
  // The first line is good JSON but not an object, and the second is an object that is never
  // closed.
  EXPECT_TRUE(isDecodingError(RecordedRequest::read("[1,2]\n")));
  EXPECT_TRUE(isDecodingError(RecordedRequest::read("{\"type\":\"start\"\n")));
}

TEST(RecordedRequest, ToleratesEmptyLinesUnknownKeysAndNulls) {
  Recording recording;
  recording.start["futureKey"] = json::array({1, 2});
  recording.start["osVersion"] = nullptr;
  // An empty benchmark object is enough for a version 2 file, whereas a missing one is invalid.
  recording.start["benchmark"] = json::object();
  const RecordedRequest request = readRequest(recording);
  EXPECT_EQ(request.header.osVersion, std::nullopt);
  const auto spaced = RecordedRequest::read("\n" + recording.text() + "\n\n");
  EXPECT_TRUE(spaced && *spaced);
  // A last line without its LF is still read.
  std::string unterminated = recording.text();
  unterminated.pop_back();
  EXPECT_TRUE(RecordedRequest::read(unterminated));
}

TEST(RecordedRequest, StreamStopsWhenCancelled) {
  std::stop_source stop;
  stop.request_stop();
  RecordedRequestStream stream;
  // The stop is requested before any text goes in, and the text has no LF, so cancellation has to
  // be reported even when no line is complete.
  const auto fed = stream.feed(Recording().start.dump(), stop.get_token());
  ASSERT_FALSE(fed);
  EXPECT_TRUE(std::holds_alternative<CancellationError>(fed.error()));
}

TEST(RecordedRequest, ResidencyIdentityAndConditions) {
  Recording recording;
  RecordedRequest request = readRequest(recording);
  EXPECT_TRUE(request.warm());
  EXPECT_EQ(request.residency(), "Warm");
  EXPECT_EQ(request.conditions(), "Warm \u00b7 context 8192 \u00b7 thinking off \u00b7 0/412 prompt tokens cached");
  EXPECT_EQ(request.modelIdentity(), "abc123");

  // The word unknown is matched without regard to case and means no identity. A real digest comes
  // back with its case unchanged, as the next check shows.
  request.header.benchmark->modelDigest = "UNKNOWN";
  EXPECT_EQ(request.modelIdentity(), std::nullopt);
  request.header.benchmark->modelDigest = "ABC123";
  EXPECT_EQ(request.modelIdentity(), "ABC123");
  request.header.benchmark->modelDigest = "";
  EXPECT_EQ(request.modelIdentity(), std::nullopt);
  request.header.benchmark->residencyBefore = "cold";
  EXPECT_EQ(request.residency(), "Cold");

  // With the benchmark and the observed context both gone, no source for the context is left. The
  // prompt count stays at 412, so only the cached part turns into a question mark.
  request.header.benchmark.reset();
  request.end.observedContext.reset();
  request.completion.promptEvalCachedCount.reset();
  EXPECT_FALSE(request.warm());
  EXPECT_EQ(request.conditions(),
            "Unknown residency \u00b7 context unknown \u00b7 thinking unknown \u00b7 ?/412 prompt tokens cached");
}

// Equality alone is not enough for a match. The cases that change both sides alike, such as cold,
// an unknown digest or 413 cached tokens out of 412, show that some values rule out a match even
// when they agree. The cases that change one side show which values must agree.
TEST(RecordedRequest, MatchesOnlyUnderTheSameWarmConditions) {
  const RecordedRequest base = readRequest(Recording());
  EXPECT_TRUE(base.matches(base));
  struct Case {
    const char* name;
    std::function<void(RecordedRequest& receiver, RecordedRequest& other)> change;
  };
  const Case cases[] = {
      {"cold", [](auto& r, auto& o) { r.header.benchmark->residencyBefore = o.header.benchmark->residencyBefore = "cold"; }},
      {"other prompt", [](auto&, auto& o) { o.header.benchmark->promptID = "p2"; }},
      {"digest unknown", [](auto& r, auto& o) { r.header.benchmark->modelDigest = o.header.benchmark->modelDigest = "Unknown"; }},
      {"no chip", [](auto& r, auto&) { r.header.chip.reset(); }},
      {"thinking maybe", [](auto& r, auto& o) { r.header.benchmark->thinkingSetting = o.header.benchmark->thinkingSetting = "auto"; }},
      {"context grew", [](auto& r, auto& o) { r.header.benchmark->contextBefore = o.header.benchmark->contextBefore = 4096; }},
      {"observed context", [](auto&, auto& o) { o.end.observedContext = 4096; }},
      {"cached above prompt", [](auto& r, auto& o) { r.completion.promptEvalCachedCount = o.completion.promptEvalCachedCount = 413; }},
      {"stop reason", [](auto&, auto& o) { o.completion.stopReason = "length"; }},
      {"empty stop reason", [](auto& r, auto& o) { r.completion.stopReason = o.completion.stopReason = ""; }},
      {"low power differs", [](auto&, auto& o) { o.samples[0].lowPowerMode = o.samples[1].lowPowerMode = true; }},
      {"no samples", [](auto& r, auto& o) { r.samples.clear(); o.samples.clear(); }},
      {"ram differs", [](auto&, auto& o) { o.header.ramGiB = 32; }},
      {"no rate", [](auto&, auto& o) { o.rate.reset(); }},
      {"os differs", [](auto&, auto& o) { o.header.osVersion = "15.2"; }},
      {"eval count differs", [](auto&, auto& o) { o.completion.evalCount = 401; }},
  };
  for (const Case& c : cases) {
    // Both sides are fresh copies of a request that matches itself, so the single change is what
    // makes the match fail.
    RecordedRequest receiver = base;
    RecordedRequest other = base;
    c.change(receiver, other);
    EXPECT_FALSE(receiver.matches(other)) << c.name;
  }
}

// The streaming reading of a line gives what the whole document gives, value for value, or
// fails where the document fails, with the document's own error.
TEST(RecordedRequestLine, TheStreamingReadingAgreesWithTheDocument) {
  const Recording recording;
  std::vector<std::string> lines;
  for (const json& row : recording.rows()) lines.push_back(row.dump());
  // These lines are written by hand because a dumped JSON object cannot hold repeated keys, odd
  // spacing or broken syntax. The last two differ by one level of nesting: 99 arrays inside the
  // object make a depth of 100, and 100 arrays make 101, so the readings must agree on both.
  const std::string more[] = {
      R"({"type":"sample","elapsedMs":7,"gpuClockMHz":1398.5,"thermalPressure":"fair","memoryPressureLevel":"warn",)"
      R"("swapWriteBytesPerSecond":0,"swapUsedGiB":1.25,"lowPowerMode":true})",
      R"( { "elapsedMs" : 3.0 , "type" : "sample" } )",                     // spaces, a whole float
      R"({"type":"sample","elapsedMs":1,"elapsedMs":2})",                   // the last repeat wins
      R"({"type":"request","type":"sample","elapsedMs":2})",
      R"({"type":"sample","elapsedMs":2,"thermalPressure":"x","thermalPressure":null})",  // null is absent
      R"({"type":"start","benchmark":{"promptID":"a"},"benchmark":{"quantization":"q"}})",
      R"({"type":"start","benchmark":{"promptID":"a"},"benchmark":null})",
      R"({"type":"start","benchmark":{"x":{"promptID":1},"y":[{"a":[]}],"promptID":"p\u00e9\n"}})",
      R"({"type":"end","future":{"type":5,"elapsedMs":"no"},"list":[1,"two",{"three":3}],"elapsedMs":9})",
      R"({"type":"sample","elapsedMs":18446744073709551615})",              // beyond a signed integer
      R"({"type":"sample","elapsedMs":1e400})",                             // beyond a double
      R"({"type":"sample","elapsedMs":-4,"ramGiB":-0.0,"eval_count":-0.0})",
      R"({"type":"completion","eval_duration":12,"load_duration":1e300,"prompt_eval_duration":null})",
      R"({"type":null,"elapsedMs":1})",
      R"({"type":"sample","type":3})",
      R"({"type":"sample","elapsedMs":"1"})",
      R"({"type":"sample","gpuClockMHz":"fast"})",                          // a bad sample in any row
      R"({"type":"request","lowPowerMode":1,"elapsedMs":5})",
      R"({"type":"start","benchmark":[]})",
      R"({"type":"start","benchmark":{"requestedContext":"8192"}})",
      R"({"type":"start","benchmark":{"promptID":{"a":1}}})",
      R"({"elapsedMs":1})",
      R"({})",
      R"([{"type":"sample"}])",
      R"("sample")",
      R"({"type":"sample",})",
      R"({"type":"sample"} {})",
      R"({"type":"s)" "\xff" R"("})",                                     // not UTF-8
      "{\"t{ce\":\"\363ample\"o,\"elmapp",                                // broken, a character cut short
      std::string(R"({"type":"sample"})") + '\0',
      std::string(150, '[') + std::string(150, ']'),
      R"({"a":)" + std::string(99, '[') + std::string(99, ']') + R"(,"type":"sample"})",
      R"({"a":)" + std::string(100, '[') + std::string(100, ']') + R"(,"type":"sample"})",
  };
  lines.insert(lines.end(), std::begin(more), std::end(more));
  for (const std::string& line : lines) {
    const auto streamed = RecordedRequestLine::decode(line);
    const auto whole = RecordedRequestLine::decodeDocument(line);
    // An assertion rather than an expectation, since the code below reads the value or the error
    // of both results and needs them to be of the same kind.
    ASSERT_EQ(bool(streamed), bool(whole)) << line;
    if (!whole) {
      EXPECT_EQ(streamed.error(), whole.error()) << line;
      continue;
    }
    EXPECT_EQ(streamed->row, whole->row) << line;
    // The sample is read only from a row with an elapsed time.
    if (!whole->row.elapsedMs) continue;
    // A bad sample value does not fail the line. It is kept as an error beside the decoded row, so
    // a request row with a wrong lowPowerMode still decodes, and both readings must store the same
    // error.
    ASSERT_EQ(bool(streamed->sample), bool(whole->sample)) << line;
    if (whole->sample) {
      EXPECT_EQ(*streamed->sample, *whole->sample) << line;
    } else {
      EXPECT_EQ(streamed->sample.error(), whole->sample.error()) << line;
    }
  }
}

}  // namespace
}  // namespace vorbel
