#pragma once
// Asks one llama-server its "health", "props" and "slots" routes and reads only what tells its
// state: whether it is healthy, asleep or locked, and what each slot is doing. An engine that
// Ollama supervises is asked strictly, and only while Ollama still serves its model.
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "MachineSensors/LocalServers/LoopbackFetch.h"
#include "MachineSensors/Ollama/OllamaEngineConnection.h"

namespace vorbel {

struct LlamaSlot {
  std::int64_t id = 0;
  bool isProcessing = false;
  std::int64_t decoded = 0;  // tokens generated so far for the current task, never negative
  std::optional<std::int64_t> taskID;
  // An idle slot always has one; a busy one when the server sent a count of 0 or more.
  bool hasCounter = true;
  bool operator==(const LlamaSlot&) const = default;
};

struct LlamaSlotsReply {
  enum class Kind { slots, locked, closed };  // closed: the route answered 501
  Kind kind = Kind::slots;
  std::vector<LlamaSlot> slots;
  bool operator==(const LlamaSlotsReply&) const = default;
};

struct LlamaPropsReply {
  enum class Kind { awakeWithSlots, sleeping, awake, locked };
  Kind kind = Kind::awake;
  std::int64_t totalSlots = 0;  // for awakeWithSlots
  bool operator==(const LlamaPropsReply&) const = default;
};

struct LlamaServerClient {
  using Route = OllamaEngineConnection::Route;
  using Fetch = std::function<std::optional<HttpAnswer>(Route, std::stop_token)>;

  Fetch fetch;
  bool supervised = false;
  // The model digest the supervising Ollama must report (supervised engines only).
  std::optional<std::string> expectedDigest;

  bool health(std::stop_token stop = {}) const;
  std::optional<LlamaPropsReply> props(std::stop_token stop = {}) const;
  std::optional<LlamaSlotsReply> slots(std::stop_token stop = {}) const;

  // The slots of a "slots" body, each invalid element as none; none when the body is no array.
  static std::optional<std::vector<std::optional<LlamaSlot>>> decodeSlots(std::string_view body);
  // Whether an "api/ps" body lists exactly one model, run by llama.cpp, with this digest.
  static bool servesOnly(std::string_view residencyBody, const std::string& digest);
};

}  // namespace vorbel
