#pragma once
// What a local Ollama says, as test data: model entries of /api/tags and /api/ps, and the
// NDJSON lines of one streamed generation.
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Base/Json.h"

namespace vorbel::testing {

inline const std::string kModel = "llama3.2:3b";
inline const std::string kDigest = std::string(64, 'a');

inline std::string modelEntry(const std::string& name, const std::string& digest = kDigest,
                              const std::string& extra = "") {
  return R"({"name":")" + name + R"(","size":4550000000,"size_vram":4550000000,"digest":")" + digest +
         R"(","details":{"quantization_level":"Q4_K_M","parameter_size":"3.2B"})" + extra + "}";
}

inline std::string modelsBody(const std::vector<std::string>& entries) {
  std::string body = R"({"models":[)";
  for (std::size_t i = 0; i < entries.size(); ++i) body += (i ? "," : "") + entries[i];
  return body + "]}";
}

// One generation's lines: a visible token, then the final line with Ollama's counters.
inline std::vector<std::string> generation(std::int64_t evalCount, std::uint64_t evalNs = 4'000'000'000u,
                                           const std::string& model = kModel) {
  nlohmann::json token{{"model", model}, {"response", "Hello"}, {"done", false}};
  nlohmann::json done{{"model", model},           {"response", ""},
                      {"done", true},             {"done_reason", "length"},
                      {"load_duration", 1'500'000'000u}, {"prompt_eval_count", 300},
                      {"prompt_eval_duration", 500'000'000u}, {"eval_count", evalCount},
                      {"eval_duration", evalNs}};
  return {token.dump(), done.dump()};
}

}  // namespace vorbel::testing
