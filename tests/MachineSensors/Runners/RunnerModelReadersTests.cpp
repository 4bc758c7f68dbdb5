// Reading loaded models in each runner's dialect.
#include "MachineSensors/Runners/RunnerModelReaders.h"

#include <gtest/gtest.h>

#include <map>

#include "Support/LoopbackPeers.h"

namespace vorbel {
namespace {

using Models = std::optional<std::vector<OllamaModel>>;
using Reply = std::optional<RunnerModelsReply>;

// Size 0 and no context stand for values the runner did not give. Replies are compared whole, so a
// reader that fills in a field not set here fails the test.
OllamaModel model(std::string name, std::uint64_t size = 0, std::optional<std::int64_t> context = std::nullopt) {
  OllamaModel m;
  m.name = std::move(name);
  m.sizeBytes = size;
  m.contextLength = context;
  return m;
}

// Answers paths from a table and records the paths asked.
struct ScriptedPaths {
  // A path without an entry gives no HTTP answer at all, unlike an entry with an error status.
  std::map<std::string, HttpAnswer> answers;
  // In the order asked, which shows where a reader stopped as well as what it read.
  std::vector<std::string> asked;
  // The function points back to this object, so the script has to live as long as the function is
  // in use.
  RunnerPathGet get() {
    return [this](std::string_view path) -> std::optional<HttpAnswer> {
      asked.emplace_back(path);
      const auto found = answers.find(std::string(path));
      return found == answers.end() ? std::nullopt : std::optional(found->second);
    };
  }
};

// The expected name is "Qwen3-8B-Q4_K_M": the directory and the extension go, even in capitals.
// The size does not fit into 32 bits.
const std::string kEntry = R"({"id":"/models/Qwen3-8B-Q4_K_M.GGUF","meta":{"size":5000000000}})";

// Three outcomes are kept apart: an empty reply means nothing is loaded, refused means a 401 or
// 403, and nullopt means no usable answer. A sleeping, refusing or failing /props ends the read
// before the list is asked for.
TEST(LlamaServerModelsTests, ReadsPropsThenTheModelList) {
  struct Case {
    const char* name;
    std::map<std::string, HttpAnswer> answers;
    Reply reply;
    std::vector<std::string> asked;
  };
  const std::vector<std::string> both{"/props", "/v1/models"};
  const std::string list = R"({"data":[)" + kEntry + "]}";
  // In "nested context" the outer n_ctx of 0 counts as not given, so the 8192 from the default
  // generation settings is used. With 4096 outside, the outer value wins.
  const std::vector<Case> cases{
      {"asleep", {{"/props", {200, R"({"is_sleeping":true})"}}}, RunnerModelsReply::of({}), {"/props"}},
      {"props refused", {{"/props", {403, ""}}}, RunnerModelsReply::refused(), {"/props"}},
      {"props not JSON", {{"/props", {200, "<html>"}}}, std::nullopt, {"/props"}},
      {"props failing", {{"/props", {500, "{}"}}}, std::nullopt, {"/props"}},
      {"list refused", {{"/props", {200, "{}"}}, {"/v1/models", {401, ""}}}, RunnerModelsReply::refused(), both},
      {"nested context", {{"/props", {200, R"({"n_ctx":0,"default_generation_settings":{"n_ctx":8192}})"}}, {"/v1/models", {200, list}}},
       RunnerModelsReply::of({model("Qwen3-8B-Q4_K_M", 5000000000, 8192)}), both},
      {"top context wins", {{"/props", {200, R"({"n_ctx":4096,"default_generation_settings":{"n_ctx":8192}})"}}, {"/v1/models", {200, list}}},
       RunnerModelsReply::of({model("Qwen3-8B-Q4_K_M", 5000000000, 4096)}), both},
      {"no context", {{"/props", {200, "{}"}}, {"/v1/models", {200, list}}}, RunnerModelsReply::of({model("Qwen3-8B-Q4_K_M", 5000000000)}), both},
      {"no data", {{"/props", {200, "{}"}}, {"/v1/models", {200, R"({"models":[]})"}}}, std::nullopt, both},
      {"empty data", {{"/props", {200, "{}"}}, {"/v1/models", {200, R"({"data":[]})"}}}, RunnerModelsReply::of({}), both},
  };
  for (const Case& c : cases) {
    // A fresh script for each case, so the list of asked paths starts empty.
    ScriptedPaths script{c.answers};
    EXPECT_EQ(LlamaServerModels::read(script.get()), c.reply) << c.name;
    EXPECT_EQ(script.asked, c.asked) << c.name;
  }
}

// An entry needs a non-empty id and a meta object, and its status must not say unloaded. That
// drops a, b and the nameless one. Entry e stays: its size of -1 becomes 0 and a status that is
// not an object is ignored. The context of 512 goes to every model kept.
TEST(LlamaServerModelsTests, SkipsEntriesThatAreNotLoaded) {
  const std::string entries = R"({"data":[
      {"id":"a.gguf"},
      {"id":"b.gguf","meta":{},"status":{"value":"unloaded"}},
      {"id":"c.gguf","meta":{},"status":{"value":"loaded"}},
      {"id":"d.gguf","meta":{}},
      {"id":"","meta":{}},
      {"id":"e.gguf","meta":{"size":-1},"status":"odd"}]})";
  EXPECT_EQ(LlamaServerModels::models(entries, 512), (Models{{model("c", 0, 512), model("d", 0, 512), model("e", 0, 512)}}));
}

// The first entry has two loaded instances and gives two models that differ only in context, 4096
// and 32768. Entries with no instances, or with an instance that is not an object, give none.
TEST(LMStudioModelsTests, OneModelPerLoadedInstance) {
  const std::string body = R"({"models":[
      {"key":"qwen/qwen3-8b","display_name":"Qwen3 8B","size_bytes":5000,"quantization":{"name":"Q4_K_M"},
       "params_string":"8B","format":"gguf","loaded_instances":[{"config":{"context_length":4096}},{"config":{"context_length":32768}}]},
      {"key":"other","display_name":"Other","loaded_instances":[]},
      {"key":"idle"},
      {"key":"key-only","quantization":{"name":"Q4 K M"},"params_string":"12345678901234567","loaded_instances":[{}]},
      {"key":"kept-key","display_name":"","loaded_instances":[{}]},
      {"key":"bad-instances","loaded_instances":[1]}]})";
  auto qwen = model("Qwen3 8B", 5000, 4096);
  qwen.quantization = "Q4_K_M";
  qwen.parameterSize = "8B";
  qwen.format = "gguf";
  auto qwenLong = qwen;
  qwenLong.contextLength = 32768;
  // A missing display name falls back to the key, as for key-only, whose spaced quantization and
  // 17-character parameter string are dropped. An empty display name does not fall back: kept-key
  // is left out.
  EXPECT_EQ(LMStudioModels::models(body), (Models{{qwen, qwenLong, model("key-only")}}));
  EXPECT_EQ(LMStudioModels::models(R"({"data":[]})"), std::nullopt);
}

// A count of 0 answers the question with one request. A status without a count leaves it open, so
// the list is asked for as well.
TEST(OMLXModelsTests, AsksTheListOnlyWithModelsLoaded) {
  // An actual size of 0 gives way to the estimate of 7000000000, while an actual 9 wins over an
  // estimated 7. A model that does not say it is loaded is skipped. The id stays whole, including
  // the part before the slash.
  const std::string list = R"({"models":[
      {"id":"mlx-community/Qwen3","loaded":true,"actual_size":0,"estimated_size":7000000000,"model_context_length":40960},
      {"id":"off","loaded":false},{"id":"unsaid"},{"id":"big","loaded":true,"actual_size":9,"estimated_size":7}]})";
  struct Case {
    const char* status;
    bool asksList;
  };
  for (const Case& c : std::vector<Case>{{R"({"models_loaded":0})", false}, {R"({"models_loaded":2})", true}, {"{}", true}}) {
    // Both paths would answer, so the number of paths asked shows the reader's own choice.
    ScriptedPaths script{{{"/api/status", {200, c.status}}, {"/v1/models/status", {200, list}}}};
    const Reply reply = OMLXModels::read(script.get());
    EXPECT_EQ(script.asked.size(), c.asksList ? 2u : 1u) << c.status;
    EXPECT_EQ(reply, c.asksList ? RunnerModelsReply::of({model("mlx-community/Qwen3", 7000000000, 40960), model("big", 9)})
                                : RunnerModelsReply::of({}))
        << c.status;
  }
}

TEST(MLXVLMModelsTests, ReadsGroupsOrNames) {
  struct Case {
    const char* name;
    std::string body;
    Models models;
  };
  // Groups come in key order, so a's "y" precedes b's "x" although b is written first. The context
  // limit goes to the group without a kind, not to the vision one. "a/m.gguf" and "b/m" both
  // shorten to "m" and count once. A group that names no model gives an empty list, while a list
  // of numbers gives nullopt.
  const std::vector<Case> cases{
      {"names", R"({"loaded_models":["mlx-community/Qwen2.5-VL-7B-Instruct-4bit"],"loaded_context_size":8192})",
       Models{{model("Qwen2.5-VL-7B-Instruct-4bit", 0, 8192)}}},
      {"groups by key", R"({"loaded_models":{"b":{"model":"x"},"a":{"model":"y","model_kind":"vision"}},"effective_context_limit":4096})",
       Models{{model("y"), model("x", 0, 4096)}}},
      {"same file twice", R"({"loaded_models":["a/m.gguf","b/m"]})", Models{{model("m")}}},
      {"empty body", "{}", std::nullopt},
      {"neither shape", R"({"loaded_models":[1]})", std::nullopt},
      {"group without model", R"({"loaded_models":{"a":{"model_kind":"text_generation"}}})", Models{std::vector<OllamaModel>{}}},
  };
  for (const Case& c : cases) EXPECT_EQ(MLXVLMModels::models(c.body), c.models) << c.name;
}

TEST(RunnerModelReadersTests, NeverAsksOllamaOrARefusedPort) {
  ScriptedPaths script;
  // The script has no answers, so the result alone would not show that nothing was asked; the next
  // line checks that.
  EXPECT_EQ(readRunnerModels(RunnerModelTarget{RunnerKind::ollama, 11434}, script.get()), std::nullopt);
  EXPECT_TRUE(script.asked.empty());
  // 0 and 70000 lie outside the TCP port range. 8188 is a valid port number that is refused all
  // the same.
  for (const std::int64_t port : {8188LL, 0LL, 70000LL}) {
    EXPECT_EQ(readRunnerModels(RunnerModelTarget{RunnerKind::lmStudio, port}, std::stop_token()), std::nullopt) << port;
  }
}

// Runs the readers over real HTTP, so the paths, the status codes and the choice of address are
// tested along with the parsing.
TEST(RunnerModelReadersTests, ReadsStandInServersOverLoopback) {
  struct Case {
    RunnerKind kind;
    std::map<std::string, std::pair<int, std::string>> routes;
    Reply reply;
  };
  const std::vector<Case> cases{
      {RunnerKind::llamaServer, {{"/props", {200, R"({"n_ctx":2048})"}}, {"/v1/models", {200, R"({"data":[)" + kEntry + "]}"}}},
       RunnerModelsReply::of({model("Qwen3-8B-Q4_K_M", 5000000000, 2048)})},
      {RunnerKind::lmStudio, {{"/api/v1/models", {200, R"({"models":[{"key":"k","loaded_instances":[{}]}]})"}}},
       RunnerModelsReply::of({model("k")})},
      {RunnerKind::omlx, {{"/api/status", {200, R"({"models_loaded":0})"}}}, RunnerModelsReply::of({})},
      {RunnerKind::mlxVlm, {{"/health", {200, R"({"loaded_models":["m"]})"}}}, RunnerModelsReply::of({model("m")})},
      {RunnerKind::lmStudio, {{"/api/v1/models", {403, ""}}}, RunnerModelsReply::refused()},
      {RunnerKind::omlx, {{"/api/status", {500, ""}}}, std::nullopt},
  };
  for (const Case& c : cases) {
    // Each case runs on both loopback addresses, each time with a new server, so no route carries
    // over.
    for (const char* address : {"127.0.0.1", "::1"}) {
      testing::HttpFake fake(address);
      for (const auto& [path, answer] : c.routes) {
        // The handler runs later on a request, after this loop has moved on, so it takes its own
        // copy of the answer.
        fake.server.Get(path, [answer](const httplib::Request&, httplib::Response& response) {
          response.status = answer.first;
          response.set_content(answer.second, "application/json");
        });
      }
      // The routes are in place before the server starts, and the target takes its port from the
      // server afterwards.
      fake.start();
      // Of the two addresses only "::1" starts with a colon, which selects IPv6. The server
      // listens on that one address, so a read that went to the other would not get the expected
      // reply.
      const RunnerModelTarget target{c.kind, fake.port(), address[0] == ':' ? OllamaHost::ipv6 : OllamaHost::ipv4};
      EXPECT_EQ(readRunnerModels(target, std::stop_token()), c.reply) << rawValue(c.kind) << " on " << address;
    }
  }
}

}  // namespace
}  // namespace vorbel
