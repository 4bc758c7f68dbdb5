#pragma once
// Every way a pinned request to the user's Ollama can fail, with the text the user reads.
#include <optional>
#include <string>
#include <string_view>

namespace vorbel {

struct OllamaServerError {
  enum class Kind { status, noServer, unusablePort, connectionFailed, notPinned, timedOut, tooLarge, badReply, cancelled };

  Kind kind = Kind::badReply;
  int code = 0;                        // the status, for `status`
  std::optional<std::string> message;  // Ollama's own error text, for `status`

  static OllamaServerError status(int code, std::optional<std::string> message) {
    return {Kind::status, code, std::move(message)};
  }
  static OllamaServerError of(Kind kind) { return {kind, 0, std::nullopt}; }

  std::string description() const;

  bool operator==(const OllamaServerError&) const = default;
};

// Ollama's error text from the body of a failed reply ({"error": "..."}): kept only when it is
// 1 to 200 printable ASCII characters; never cut or cleaned.
std::optional<std::string> errorMessage(std::string_view body);

}  // namespace vorbel
