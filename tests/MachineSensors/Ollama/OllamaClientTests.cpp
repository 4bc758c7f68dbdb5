/*
 * Checks how answers from an Ollama server become models, versions and dates, and what is left
 * when an answer is unusable. The decoding tests pass JSON text straight to the static decoders,
 * with no server involved. The later tests start an HttpFake on a loopback address, register its
 * handlers and read through an OllamaClient built from the fake's port, so address, fetch and
 * decoding run together. In both halves a bad field costs only that field, while an unusable
 * answer as a whole gives an empty optional.
 */
#include "MachineSensors/Ollama/OllamaClient.h"

#include <gtest/gtest.h>

#include "MachineSensors/Ollama/OllamaDetailsReader.h"
#include "Platform/Base/Log.h"
#include "Support/LoopbackPeers.h"

namespace vorbel {
namespace {

using testing::HttpFake;

// A digest in the form that is kept: 64 lowercase hexadecimal digits. The same length in capital
// letters is left out below.
const std::string kDigest(64, 'a');

// Of the eight entries five survive: the one without a name, the one whose name is a number and
// the bare string are dropped. An empty name is still a name and stays, so the positions checked
// below count it.
TEST(OllamaClientDecoding, KeepsEveryEntryThatHasAName) {
  const std::string body = R"({"models":[
    {"name":"llama3:8b","size":4661224676,"size_vram":4661224676,"expires_at":"2024-06-04T14:38:31.83753-07:00",
     "context_length":8192,"runner":"llamacpp","digest":")" + kDigest + R"(",
     "details":{"format":"gguf","family":"llama","parameter_size":"8.0B","quantization_level":"Q4_K_M"}},
    {"size":1},
    {"name":42},
    "not an object",
    {"name":"bad\u0007name"},
    {"name":""},
    {"name":"odd","size":-5,"size_vram":"12","context_length":0,"runner":"MLX","digest":")" +
                           std::string(64, 'A') + R"(","details":{"format":"g g u f","family":"a-very-long-family-name","parameter_size":8}},
    {"name":"whole","size":3.0,"size_vram":2.5,"runner":"mlx","details":null,"expires_at":"soon"}
  ]})";
  const auto models = OllamaClient::decodeModels(body);
  ASSERT_TRUE(models);
  ASSERT_EQ(models->size(), 5u);

  const OllamaModel& full = (*models)[0];
  EXPECT_EQ(full.name, "llama3:8b");
  EXPECT_EQ(full.sizeBytes, 4661224676u);
  EXPECT_EQ(full.vramBytes, 4661224676u);
  EXPECT_EQ(full.contextLength, 8192);
  EXPECT_EQ(full.runner, OllamaRunner::llamacpp);
  EXPECT_EQ(full.digest, kDigest);
  EXPECT_EQ(full.format, "gguf");
  EXPECT_EQ(full.family, "llama");
  EXPECT_EQ(full.parameterSize, "8.0B");
  EXPECT_EQ(full.quantization, "Q4_K_M");
  // 14:38:31 at seven hours behind UTC is 21:38:31 UTC, and the fraction .83753 is cut to 837
  // milliseconds.
  EXPECT_EQ(full.expiresAt, OllamaClient::parseExpiry("2024-06-04T21:38:31.837Z"));

  EXPECT_EQ((*models)[1].name, "badname");
  EXPECT_EQ((*models)[2].name, "");
  const OllamaModel& odd = (*models)[3];
  // Comparing with a model that has just a name checks all the fields together: a negative size, a
  // size given as text, a context length of 0, a runner in capitals and a label with spaces each
  // leave their default.
  EXPECT_EQ(odd, (OllamaModel{.name = "odd"}));  // every unusable field left out, sizes 0

  const OllamaModel& whole = (*models)[4];
  // A number written as 3.0 has a whole value and counts as 3, while 2.5 has none and leaves 0.
  EXPECT_EQ(whole.sizeBytes, 3u);
  EXPECT_EQ(whole.vramBytes, 0u);
  EXPECT_EQ(whole.runner, OllamaRunner::mlx);
  EXPECT_EQ(whole.expiresAt, std::nullopt);
}

TEST(OllamaClientDecoding, NeedsTheModelsKey) {
  // A null list reads as no models, but a missing key, a list of the wrong type or text after the
  // closing brace makes the whole answer unusable. The two outcomes must stay distinct: an empty
  // list is an answer, an empty optional is not.
  const std::vector<std::pair<std::string, std::optional<std::size_t>>> cases{
      {"{}", std::nullopt},
      {R"({"models":null})", 0},
      {R"({"models":[]})", 0},
      {R"({"models":{}})", std::nullopt},
      {"[]", std::nullopt},
      {"not json", std::nullopt},
      {R"({"models":[]} trailing)", std::nullopt},
  };
  for (const auto& [body, count] : cases) {
    const auto models = OllamaClient::decodeModels(body);
    EXPECT_EQ(models ? std::optional(models->size()) : std::nullopt, count) << body;
  }
}

// Builds a valid list named m0, m1 and so on, so the last name kept tells where a list was cut. A
// count of 0 gives an empty array.
std::string modelList(std::size_t count) {
  std::string body = R"({"models":[)";
  for (std::size_t i = 0; i < count; ++i) body += std::string(i ? "," : "") + R"({"name":"m)" + std::to_string(i) + R"("})";
  return body + "]}";
}

// A server listing a huge number of models costs a bounded amount per poll: the first models up
// to the limit are kept in order, the rest left out, and that is logged at most once.
TEST(OllamaClientDecoding, KeepsAtMostTheLimit) {
  const LogCapture log;
  for (const std::size_t limit : {std::size_t{1}, OllamaClient::maxLoadedModels, OllamaClient::maxInstalledModels}) {
    // Five models too many: with a limit of 1 the body lists m0 to m5 and only m0 may remain.
    const std::string body = modelList(limit + 5);
    const auto models = OllamaClient::decodeModels(body, limit);
    ASSERT_TRUE(models);
    ASSERT_EQ(models->size(), limit);
    EXPECT_EQ(models->back().name, "m" + std::to_string(limit - 1));
    // A list exactly as long as the limit loses nothing.
    EXPECT_EQ(OllamaClient::decodeModels(modelList(limit), limit)->size(), limit);
  }
  // Without a limit argument the cut falls at the limit for installed models.
  EXPECT_EQ(OllamaClient::decodeModels(modelList(OllamaClient::maxInstalledModels + 1))->size(),
            OllamaClient::maxInstalledModels);
  std::size_t logged = 0;
  // Each comparison adds 0 or 1, so this counts matching lines over all the decodings above,
  // several of which cut a list.
  for (const LogLine& line : log.lines()) logged += line.message.find("models; the rest are left out") != std::string::npos;
  EXPECT_LE(logged, 1u);
}

// A model is never dropped for its name: the name is cleaned to printable text of at most 200
// characters.
TEST(OllamaClientDecoding, NamesAreCleanedToShortPrintableText) {
  // The doubled backslashes leave JSON escapes in the body, so the parser produces the newline,
  // the escape character and the direction mark, and the cleaning removes them. Of the colour
  // sequence only the unprintable first character goes; "[31m" stays. Accented letters count as
  // printable.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"qwen2.5-coder:7b", "qwen2.5-coder:7b"},
      {"mod\u00e8le", "mod\u00e8le"},
      {std::string(200, 'm'), std::string(200, 'm')},
      {std::string(201, 'm'), std::string(200, 'm')},
      {"line\\nbreak", "linebreak"},
      {"escape\\u001b[31m", "escape[31m"},
      {"right\\u202eto-left", "rightto-left"},
      {"", ""},
  };
  for (const auto& [name, cleaned] : cases) {
    const auto models = OllamaClient::decodeModels(R"({"models":[{"name":")" + name + R"("}]})");
    ASSERT_TRUE(models && models->size() == 1) << name;
    EXPECT_EQ(models->front().name, cleaned);
  }
}

TEST(OllamaClientDecoding, VersionsAndLabels) {
  // A version is taken whole or not at all, unlike a name, which is cleaned: 32 characters pass,
  // 33 are refused and not shortened, and a space or an empty text also refuses it.
  const std::vector<std::pair<std::string, std::optional<std::string>>> versions{
      {R"({"version":"0.12.3"})", "0.12.3"},
      {R"({"version":"0.12.3-rc1+local"})", "0.12.3-rc1+local"},
      {R"({"version":"0.12 3"})", std::nullopt},
      {R"({"version":""})", std::nullopt},
      {R"({"version":")" + std::string(32, '1') + R"("})", std::string(32, '1')},
      {R"({"version":")" + std::string(33, '1') + R"("})", std::nullopt},
      {R"({"version":12})", std::nullopt},
      {R"({})", std::nullopt},
  };
  for (const auto& [body, version] : versions) EXPECT_EQ(OllamaClient::decodeVersion(body), version) << body;

  // Labels follow the same rule with a shorter limit: 16 characters pass and 17 do not. Spaces and
  // letters outside ASCII refuse the label.
  const std::vector<std::pair<std::optional<std::string>, bool>> labels{
      {"Q4_K_M", true}, {"llama", true}, {"8.0B", true}, {"8 B", false},
      {std::string(16, 'x'), true}, {std::string(17, 'x'), false}, {"caf\u00e9", false},
      {"", false}, {std::nullopt, false}};
  for (const auto& [label, kept] : labels) {
    EXPECT_EQ(OllamaDetailsReader::cleanLabel(label).has_value(), kept) << label.value_or("(none)");
  }
}

TEST(OllamaClientDecoding, ReadsExpiryDates) {
  using namespace std::chrono;
  // The moment 2024-06-04 21:38:31 UTC, built from calendar parts so that the expected value does
  // not depend on the parser under test.
  const WallTime base = WallTime(sys_days(year(2024) / 6 / 4).time_since_epoch()) + hours(21) + minutes(38) +
                        std::chrono::seconds(31);
  // Digits past the milliseconds are cut, so .837531234 gives 837. An offset works with or without
  // its colon: 23:38:31 at +0200 is 21:38:31 UTC. A point without digits after it, or a time
  // without a zone, is refused.
  const std::vector<std::pair<std::string, std::optional<WallTime>>> cases{
      {"2024-06-04T21:38:31Z", base},
      {"2024-06-04T21:38:31.5Z", base + milliseconds(500)},
      {"2024-06-04T14:38:31.837531234-07:00", base + milliseconds(837)},
      {"2024-06-04T23:38:31+0200", base},
      {"2024-06-04T21:38:31.Z", std::nullopt},
      {"2024-06-04T21:38:31", std::nullopt},
      {"tomorrow", std::nullopt},
  };
  for (const auto& [text, date] : cases) EXPECT_EQ(OllamaClient::parseExpiry(text), date) << text;
}

TEST(OllamaClient, ReadsAServerOnEitherLoopbackAddress) {
  for (const auto& [address, host] : {std::pair("127.0.0.1", OllamaHost::ipv4), std::pair("::1", OllamaHost::ipv6)}) {
    // The fake listens on the one address given, so the client succeeds only if it asks the
    // address that belongs to its host value.
    HttpFake fake(address);
    fake.server.Get("/api/ps", [](const httplib::Request&, httplib::Response& response) {
      response.set_content(R"({"models":[{"name":"a","size":10,"size_vram":5}]})", "application/json");
    });
    fake.server.Get("/api/tags", [](const httplib::Request&, httplib::Response& response) {
      response.set_content(R"({"models":[{"name":"a","size":10,"size_vram":5,"context_length":9,"digest":")" +
                               kDigest + R"("}]})",
                           "application/json");
    });
    fake.server.Get("/api/version", [](const httplib::Request&, httplib::Response& response) {
      response.set_content(R"({"version":"0.12.3"})", "application/json");
    });
    fake.start();
    const OllamaClient client{fake.port(), host};
    EXPECT_EQ(client.runningModels(), (std::vector<OllamaModel>{{.name = "a", .sizeBytes = 10, .vramBytes = 5}}))
        << address;
    // The tags answer also carries video memory, a context length and a digest, yet only name and
    // size come through for an installed model.
    EXPECT_EQ(client.installedModels(), (std::vector<OllamaModel>{{.name = "a", .sizeBytes = 10}})) << address;
    EXPECT_EQ(client.version(), "0.12.3") << address;
  }
}

TEST(OllamaClient, RemoteNamesAreReadLeniently) {
  // Either remote field marks a model as remote, so "a" and "c" are found. "b" has neither, and
  // the entry with a host but no name gives nothing to report.
  const std::string tags = R"({"models":[null,{"name":"a","remote_model":"a"},{"name":"b"},{"remote_host":"h"},)"
                           R"({"name":"c","remote_host":"h"}]})";
  EXPECT_EQ(OllamaClient::decodeRemoteNames(tags), (std::set<std::string>{"a", "c"}));
  // Unusable input gives an empty set here, not an empty optional, so a caller cannot tell it from
  // a list without remote models.
  EXPECT_TRUE(OllamaClient::decodeRemoteNames(R"({"models":[{"name":5}]})").empty());
  EXPECT_TRUE(OllamaClient::decodeRemoteNames("garbage").empty());
}

// A cloud model is listed by "/api/tags" with a stub's size; it is not installed here, so the
// installed list leaves it out, as the speed test's model list does.
TEST(OllamaClient, TheInstalledListLeavesOutCloudModels) {
  HttpFake fake;
  fake.server.Get("/api/tags", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(R"({"models":[{"name":"gpt-oss:120b-cloud","size":384,"remote_model":"gpt-oss:120b",)"
                         R"("remote_host":"https://ollama.com:443"},{"name":"a","size":10}]})",
                         "application/json");
  });
  fake.start();
  const OllamaClient client{fake.port(), OllamaHost::ipv4};
  EXPECT_EQ(client.installedModels(), (std::vector<OllamaModel>{{.name = "a", .sizeBytes = 10}}));
}

// Far fewer models can be loaded than installed, so the running list is cut much shorter.
TEST(OllamaClient, RunningListsAreCutShorterThanInstalledOnes) {
  HttpFake fake;
  // Both paths serve the same body, one model over the limit for loaded ones, so any difference in
  // length comes from the client.
  const std::string body = modelList(OllamaClient::maxLoadedModels + 1);
  for (const char* path : {"/api/ps", "/api/tags"}) {
    fake.server.Get(path, [&](const httplib::Request&, httplib::Response& response) {
      response.set_content(body, "application/json");
    });
  }
  fake.start();
  const OllamaClient client{fake.port(), OllamaHost::ipv4};
  EXPECT_EQ(client.runningModels()->size(), OllamaClient::maxLoadedModels);
  EXPECT_EQ(client.installedModels()->size(), OllamaClient::maxLoadedModels + 1);
}

TEST(OllamaClient, AnythingButAPlainAnswerIsNothing) {
  HttpFake fake;
  int hits = 0;
  fake.server.Get("/api/ps", [&](const httplib::Request&, httplib::Response& response) {
    ++hits;
    response.set_redirect("http://127.0.0.1:1/api/ps", 301);
  });
  fake.server.Get("/api/tags", [](const httplib::Request&, httplib::Response& response) {
    // The body alone would decode to an empty list, so it is the status that makes this answer
    // nothing.
    response.status = 404;
    response.set_content(R"({"models":[]})", "application/json");
  });
  fake.server.Get("/api/version", [](const httplib::Request&, httplib::Response& response) {
    // Leading spaces are valid JSON, so without a limit on the size this would decode to version
    // "1".
    response.set_content(std::string(5'000'000, ' ') + R"({"version":"1"})", "application/json");
  });
  fake.start();
  const OllamaClient client{fake.port(), OllamaHost::ipv4};
  EXPECT_EQ(client.runningModels(), std::nullopt);  // the redirect is the answer, not followed
  EXPECT_EQ(hits, 1);
  EXPECT_EQ(client.installedModels(), std::nullopt);
  EXPECT_EQ(client.version(), std::nullopt);  // over the body cap

  std::stop_source stopped;
  stopped.request_stop();
  // The stop was requested before the call, and the unchanged count shows that no request reached
  // the server.
  EXPECT_EQ(fetchLoopback(loopbackURL(OllamaHost::ipv4, fake.port(), "/api/ps"), stopped.get_token()), std::nullopt);
  EXPECT_EQ(hits, 1);
}

TEST(OllamaClient, UnusablePortsAreNeverAsked) {
  EXPECT_EQ(loopbackURL(OllamaHost::ipv4, 11434, "/api/ps"), "http://127.0.0.1:11434/api/ps");
  EXPECT_EQ(loopbackURL(OllamaHost::ipv6, 65535, "/api/ps"), "http://[::1]:65535/api/ps");
  // 8188 is refused although it lies within the valid range; the other three lie outside 1 to
  // 65535.
  for (const long long port : {8188LL, 0LL, -1LL, 65536LL}) {
    EXPECT_EQ(loopbackURL(OllamaHost::ipv4, port, "/api/ps"), std::nullopt) << port;
  }
  // The refused address carries through as an empty optional: the fetch accepts it and returns
  // nothing, so callers need no check of their own.
  EXPECT_EQ((OllamaClient{8188, OllamaHost::ipv4}.runningModels()), std::nullopt);
  EXPECT_EQ(fetchLoopback(std::nullopt), std::nullopt);
}

TEST(OllamaClient, NobodyListeningIsNothing) {
  int port = 0;
  {
    // Only the port number outlives this block. The fake is destroyed at its end, so the client
    // then asks a port where the fake no longer listens.
    HttpFake closed;
    port = closed.port();
  }
  EXPECT_EQ((OllamaClient{port, OllamaHost::ipv4}.version()), std::nullopt);
}

}  // namespace
}  // namespace vorbel
