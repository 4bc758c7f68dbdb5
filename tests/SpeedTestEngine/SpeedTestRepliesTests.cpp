/*
 * Checks how Ollama's JSON replies are turned into values: stream lines into frames, the tags list
 * into an installed model, and the show reply into a model card. Malformed input is expected to
 * surface as a thrown SpeedTestError naming the route, which a small helper turns into a
 * comparable value. Most checks are tables of input and expected output, so a new rule usually
 * means a new row. The last test pins the error messages and the shape of the fixed prompts.
 */
#include "SpeedTestEngine/SpeedTestReplies.h"

#include <gtest/gtest.h>

#include "SpeedTestEngine/SpeedTestPrompts.h"
#include "SpeedTestFakes.h"

namespace vorbel {
namespace {

using namespace vorbel::testing;
using SpeedTestReplies::Frame;

// Returns the SpeedTestError that the call throws, or nothing if it returns normally, so a missing
// throw shows up as a failed comparison. Other exception types pass through and fail the test.
std::optional<SpeedTestError> thrown(const std::function<void()>& read) {
  try {
    read();
  } catch (const SpeedTestError& error) {
    return error;
  }
  return std::nullopt;
}

TEST(SpeedTestReplies, StreamedLinesBecomeFrames) {
  const std::string m = R"("model":"llama3.2:3b")";
  // An error key wins over everything else, even when it is empty and the model is a different
  // one. Text counts only if it holds more than whitespace, and null reads like an absent key. The
  // last row numbers its fields to show where each lands: load 1, prompt count 2, cached 0, prompt
  // time 3, output count 4, output time 5. A cached count of 0 stays 0 instead of becoming absent.
  const std::vector<std::pair<std::string, Frame>> cases{
      {R"({"error":"x"})", Frame::error()},
      {R"({"error":"","model":"other"})", Frame::error()},
      {"{" + m + R"(,"done":false,"response":" \n "})", Frame::text(false)},
      {"{" + m + R"(,"done":false,"response":"word"})", Frame::text(true)},
      {"{" + m + R"(,"done":false})", Frame::text(false)},
      {"{" + m + R"(,"done":false,"response":null,"eval_count":null})", Frame::text(false)},
      {"{" + m + R"(,"done":true,"done_reason":"stop","eval_count":5})",
       Frame::finished({"stop", false, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 5, std::nullopt})},
      {"{" + m + R"(,"done":true,"response":"end","load_duration":1,"prompt_eval_count":2,"prompt_eval_cached_count":0,)"
                 R"("prompt_eval_duration":3,"eval_count":4,"eval_duration":5,"unknown":[1]})",
       Frame::finished({std::nullopt, true, 1, 2, 0, 3, 4, 5})},
  };
  for (const auto& [line, frame] : cases) EXPECT_EQ(SpeedTestReplies::frame(line, kModel), frame) << line;

  // A usable line needs a boolean done and exactly the requested model name, so llama3.2 does not
  // pass for llama3.2:3b. A remote host, a negative or fractional number, and anything but a JSON
  // object are refused as well.
  const std::vector<std::string> bad{
      "{" + m + "}",
      R"({"done":false})",
      R"({"model":"llama3.2","done":false})",
      "{" + m + R"(,"done":false,"remote_host":"https://ollama.com"})",
      "{" + m + R"(,"done":true,"eval_count":-1})",
      "{" + m + R"(,"done":true,"prompt_eval_cached_count":-3})",
      "{" + m + R"(,"done":true,"eval_duration":-1})",
      "{" + m + R"(,"done":"yes"})",
      "{" + m + R"(,"done":true,"eval_count":1.5})",
      "not json",
      "[]",
      "",
  };
  for (const std::string& line : bad) {
    // The returned frame is dropped because the throw is what counts.
    EXPECT_EQ(thrown([&] { SpeedTestReplies::frame(line, kModel); }), SpeedTestError::badReply(OllamaRoute::generate))
        << line;
  }
}

TEST(SpeedTestReplies, TheNamedModelMustBeListedExactlyLocallyAndWithADigest) {
  // The wanted model comes second, so taking the first entry would fail.
  const std::string tags = modelsBody({modelEntry("qwen3:8b"), modelEntry(kModel, std::string(64, 'f'))});
  const auto found = SpeedTestReplies::installed(tags, kModel);
  // The outer parentheses keep the macro from splitting the braced list at its commas. The digest
  // comes back at its full 64 characters.
  EXPECT_EQ(found, (SpeedTestReplies::Installed{kModel, std::string(64, 'f'), 4'550'000'000u, "Q4_K_M", "3.2B"}));

  struct Case {
    std::string tags;
    std::string model;
    SpeedTestError error;
  };
  // A name without its tag does not match qwen3:8b. A listed model can still fail, either as a
  // cloud model or because its entry has no digest.
  const std::vector<Case> cases{
      {tags, "qwen3", SpeedTestError::of(SpeedTestError::Kind::modelNotInstalled)},
      {modelsBody({modelEntry("big:cloud", kDigest, R"(,"remote_host":"https://ollama.com")")}), "big:cloud",
       SpeedTestError::of(SpeedTestError::Kind::cloudModel)},
      {modelsBody({R"({"name":"llama3.2:3b","size":1})"}), kModel, SpeedTestError::badReply(OllamaRoute::tags)},
      {R"({"nothing":[]})", kModel, SpeedTestError::badReply(OllamaRoute::tags)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(thrown([&] { SpeedTestReplies::installed(c.tags, c.model); }), c.error) << c.tags;
  }
}

TEST(SpeedTestReplies, TheModelCardSaysWhatTheModelCanDo) {
  using Card = SpeedTestReplies::ModelCard;
  // The first flag turns false only when capabilities is a list without completion; a missing or
  // mistyped value counts as able. The third stays empty without model_info content, and is true
  // for 2 of 8 experts used but false for 8 of 8. In the last row, a parser that sorts keys, as
  // plain nlohmann::json does, would meet a.expert_count first and give true.
  const std::vector<std::pair<std::string, Card>> cases{
      {"{}", {true, false, std::nullopt}},
      {R"({"capabilities":"completion"})", {true, false, std::nullopt}},
      {R"({"capabilities":["completion"]})", {true, false, std::nullopt}},
      {R"({"capabilities":["completion","thinking",7]})", {true, true, std::nullopt}},
      {R"({"capabilities":["vision"]})", {false, false, std::nullopt}},
      {R"({"details":{"runner":"mlx","quantization_level":"Q4_K_M_LONGER_THAN","parameter_size":"8 B"}})",
       {true, false, std::nullopt, "mlx"}},
      {R"({"model_info":{}})", {true, false, std::nullopt}},
      {R"({"model_info":{"q.expert_count":8,"q.expert_used_count":2}})", {true, false, true}},
      {R"({"model_info":{"q.expert_count":8.0,"q.expert_used_count":8}})", {true, false, false}},
      {R"({"model_info":{"q.expert_count":1,"q.expert_used_count":0}})", {true, false, false}},
      {R"({"model_info":{"q.expert_count":8}})", {true, false, false}},
      {R"({"model_info":{"general.arch":"llama"}})", {true, false, false}},
      // The first qualifying key in the reply's own order decides.
      {R"({"model_info":{"z.expert_count":8,"z.expert_used_count":8,"a.expert_count":8,"a.expert_used_count":2}})",
       {true, false, false}},
  };
  for (const auto& [body, card] : cases) EXPECT_EQ(SpeedTestReplies::modelCard(body), card) << body;
  // Missing fields are tolerated, but a reply that is not a JSON object is an error.
  EXPECT_EQ(thrown([] { SpeedTestReplies::modelCard("[1]"); }), SpeedTestError::badReply(OllamaRoute::show));
}

TEST(SpeedTestReplies, ErrorTextsAndPrompts) {
  using Kind = SpeedTestError::Kind;
  EXPECT_EQ(SpeedTestError::badReply(OllamaRoute::running).message(), "Ollama's /api/ps reply could not be read.");
  EXPECT_EQ(SpeedTestError::warmUpFailed("The reply ended before Ollama finished.").message(),
            "The warm-up did not finish. The reply ended before Ollama finished.");
  EXPECT_EQ(SpeedTestError::serverFailed(OllamaServerError::status(500, "no")).message(), "Ollama answered 500: no");
  EXPECT_EQ(SpeedTestError::of(Kind::cloudModel).message(), "That is a cloud model. The test only runs models on this computer.");
  EXPECT_EQ(SpeedTestError::of(Kind::modelChanged).message(), "The loaded model is not the installed one.");

  // The texts are fixed: their lengths, paragraphs and ends are part of the prompt set.
  struct Shape {
    const SpeedTestPrompt& prompt;
    std::size_t bytes;
    std::string_view opening;
  };
  const auto& measured = SpeedTestPrompts::measured();
  const std::vector<Shape> shapes{
      {SpeedTestPrompts::warmUp(), 145, "Morning check before a longer task."},
      {measured[0], 2167, "Fog lay over the river when the first ferry of the day left the eastern bank."},
      {measured[1], 2115, "Ask most people where their tap water comes from"},
      {measured[2], 2173, "Long before the street lamps switch off, the bakery on the corner is already warm."},
      {SpeedTestPrompts::spare(), 2154, "Up a narrow road that switches back and forth across a dry hillside"},
  };
  for (const Shape& shape : shapes) {
    // The size is in bytes and must match exactly, so even a small edit to a prompt fails here.
    EXPECT_EQ(shape.prompt.text.size(), shape.bytes) << shape.prompt.id;
    EXPECT_TRUE(shape.prompt.text.starts_with(shape.opening)) << shape.prompt.id;
    // 145 is the warm-up's size, so this picks out the measured and spare prompts, which share a
    // layout of six newlines and a common closing instruction.
    if (shape.bytes > 145) {
      EXPECT_EQ(std::count(shape.prompt.text.begin(), shape.prompt.text.end(), '\n'), 6) << shape.prompt.id;
      EXPECT_TRUE(shape.prompt.text.ends_with("and do not stop early.")) << shape.prompt.id;
    }
  }
  // Prompt ids count from one, so index 2 carries number 3.
  EXPECT_EQ(measured[2].id, "vorbel-speed-v1/measured-3");
}

}  // namespace
}  // namespace vorbel
