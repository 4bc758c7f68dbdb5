#pragma once
// The two request bodies a speed test sends and the readers of Ollama's replies: which
// installed model is meant (/api/tags), what it can do (/api/show), and what each streamed
// line of a generation says (/api/generate). Only the keys named here are sent or read.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "SpeedTestEngine/SpeedTestError.h"

namespace vorbel {

struct GenerateBody {
  struct Options {
    std::int64_t numCtx = 0;
    std::int64_t numPredict = 0;
    double temperature = 0;
    std::int64_t seed = 0;
  };
  std::string model;
  std::string_view prompt;
  bool stream = true;
  std::optional<bool> think;  // left out unless set
  Options options;

  std::string json() const;
};

struct UnloadBody {
  std::string model;
  std::int64_t keepAlive = 0;

  std::string json() const;
};

namespace SpeedTestReplies {

// The counters of a generation's final line; absent counters stay absent.
struct Done {
  std::optional<std::string> stopReason;
  bool visible = false;  // the final line's own text holds more than white space
  std::optional<std::uint64_t> loadNs;
  std::optional<std::int64_t> promptCount;
  std::optional<std::int64_t> promptCachedCount;
  std::optional<std::uint64_t> promptNs;
  std::optional<std::int64_t> evalCount;
  std::optional<std::uint64_t> evalNs;
  bool operator==(const Done&) const = default;
};

// One streamed line: text (visible or not), the final line, or a reported error.
struct Frame {
  enum class Kind { text, done, error };
  Kind kind = Kind::text;
  bool visible = false;      // text
  std::optional<Done> done;  // done

  static Frame text(bool visible) { return {Kind::text, visible, std::nullopt}; }
  static Frame finished(Done done) { return {Kind::done, done.visible, std::move(done)}; }
  static Frame error() { return {Kind::error, false, std::nullopt}; }
  bool operator==(const Frame&) const = default;
};

struct ModelCard {
  bool canGenerate = true;
  bool canThink = false;
  std::optional<bool> mixtureOfExperts;
  std::optional<std::string> runner;
  std::optional<std::string> quantization;
  std::optional<std::string> parameterSize;
  bool operator==(const ModelCard&) const = default;
};

struct Installed {
  std::string name;
  std::string digest;
  std::uint64_t sizeBytes = 0;
  std::optional<std::string> quantization;
  std::optional<std::string> parameterSize;
  bool operator==(const Installed&) const = default;
};

// Each reader throws SpeedTestError (badReply with its route, modelNotInstalled, cloudModel).
Frame frame(std::string_view line, std::string_view model);
Installed installed(std::string_view tagsBody, std::string_view model);
ModelCard modelCard(std::string_view showBody);
std::vector<std::string> localModelNames(std::string_view tagsBody);

}  // namespace SpeedTestReplies

}  // namespace vorbel
