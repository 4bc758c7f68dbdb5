#pragma once
// A fake Ollama on 127.0.0.1 (a free port, never Ollama's own) that answers by route over raw
// sockets: version, tags, show and ps replies, and one scripted NDJSON generation per streamed
// request in turn. With the test process playing Ollama (ThisProcessAsOllama.h), the pinned
// client talks to it for real.
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Support/LoopbackPeers.h"
#include "Support/OllamaLines.h"

namespace vorbel::testing {

inline const std::string kHead = "HTTP/1.0 200 OK\r\nContent-Type: application/json\r\n\r\n";

inline std::string lines(const std::vector<std::string>& each) {
  std::string text;
  for (const std::string& line : each) text += line + "\n";
  return text;
}

// Answers by route; every generation streams one script in turn (the last one repeats).
class FakeOllama {
 public:
  std::string tags = modelsBody({modelEntry(kModel)});
  std::string show = R"({"capabilities":["completion"]})";
  std::vector<std::string> running{modelsBody({}), modelsBody({modelEntry(kModel)})};
  std::vector<ScriptServer::Script> generations{{{kHead, lines(generation(256))}}};
  std::optional<ScriptServer::Script> tagsReply;

  int port() const { return server_.port(); }
  std::vector<std::string> requests() const { return server_.requests(); }

 private:
  static ScriptServer::Script ok(const std::string& body) { return {{kHead + body}}; }

  ScriptServer::Script respond(const std::string& request) {
    std::lock_guard lock(mutex_);
    if (request.starts_with("GET /api/version")) return ok(R"({"version":"0.12.3"})");
    if (request.starts_with("GET /api/tags")) return tagsReply.value_or(ok(tags));
    if (request.starts_with("POST /api/show")) return ok(show);
    if (request.starts_with("GET /api/ps")) return ok(running[std::min(psReads_++, running.size() - 1)]);
    if (request.find("\"keep_alive\"") != std::string::npos) return ok("{}");
    return generations[std::min(generationsSent_++, generations.size() - 1)];
  }

  std::mutex mutex_;
  std::size_t psReads_ = 0;
  std::size_t generationsSent_ = 0;
  ScriptServer server_{[this](const std::string& request) { return respond(request); }};
};

}  // namespace vorbel::testing
