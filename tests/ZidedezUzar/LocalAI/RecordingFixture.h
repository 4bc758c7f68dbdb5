/*
 * Holds one valid version 2 recording as editable JSON rows and turns it into file text. Tests
 * change or erase fields first and then call text, or take the rows, rearrange them and join them
 * themselves.
 */
#pragma once
// Builds recorder files (JSONL) line by line for the recorded-request tests.
#include <string>
#include <vector>

#include "Platform/Base/Json.h"

namespace vorbel::testing {

struct Recording {
  nlohmann::json start = {
      {"type", "start"},  {"formatVersion", 2},          {"source", "real"},
      {"startTime", "2024-05-01T10:00:00Z"}, {"chip", "M3 Max"}, {"osVersion", "15.1"}, {"ramGiB", 64},
      {"benchmark",
       {{"promptID", "p1"}, {"modelDigest", "abc123"}, {"quantization", "Q4_K_M"}, {"ollamaVersion", "0.5.1"},
        {"residencyBefore", "warm"}, {"thinkingSetting", "off"}, {"requestedContext", 8192},
        {"contextBefore", 8192}}}};
  nlohmann::json request = {{"type", "request"}, {"elapsedMs", 1000}};
  // Output appears 500 ms after the request.
  nlohmann::json firstVisible = {{"type", "firstVisible"}, {"elapsedMs", 1500}};
  // 400 tokens in 10 s: 40 tokens per second.
  nlohmann::json completion = {{"type", "completion"},     {"elapsedMs", 11000},       {"eval_count", 400},
                               {"eval_duration", 1e10},    {"prompt_eval_count", 412}, {"prompt_eval_cached_count", 0},
                               {"load_duration", 2.5e6},   {"prompt_eval_duration", 3e8},
                               {"stopReason", "stop"}};
  // The sample count is a fixed value, so a test that adds or removes samples must set it as well,
  // or the file becomes invalid.
  nlohmann::json end = {{"type", "end"},           {"elapsedMs", 11500}, {"reason", "completed"},
                        {"observedContext", 8192}, {"sampleCount", 2}};
  std::vector<nlohmann::json> samples = {
      {{"type", "sample"}, {"elapsedMs", 2000}, {"lowPowerMode", false}, {"thermalPressure", "nominal"}},
      {{"type", "sample"}, {"elapsedMs", 5000}, {"lowPowerMode", false}}};

  // Works backwards from the 400 tokens in the completion row to a duration in nanoseconds: a rate
  // of 20 gives 20 s, or 2e10. A changed token count would make the rate come out differently.
  void setRate(double tokensPerSecond) { completion["eval_duration"] = 400 / tokensPerSecond * 1e9; }

  std::vector<nlohmann::json> rows() const {
    std::vector<nlohmann::json> rows{start, request, firstVisible};
    rows.insert(rows.end(), samples.begin(), samples.end());
    rows.push_back(completion);
    rows.push_back(end);
    return rows;
  }

  std::string text() const { return join(rows()); }

  static std::string join(const std::vector<nlohmann::json>& rows) {
    std::string text;
    // Every row ends with an LF, the last one too.
    for (const nlohmann::json& row : rows) text += row.dump() + "\n";
    return text;
  }
};

}  // namespace vorbel::testing
