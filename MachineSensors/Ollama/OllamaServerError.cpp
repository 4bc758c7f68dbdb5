/*
 * Puts a failed request into the sentence the user reads, and takes the server's own error text
 * out of a reply body. Only the status sentence has room for such a text.
 */
#include "MachineSensors/Ollama/OllamaServerError.h"

#include "Platform/Base/Json.h"

namespace vorbel {

std::string OllamaServerError::description() const {
  switch (kind) {
    case Kind::status:
      // Code 404 with the message "no such model" gives "Ollama answered 404: no such model";
      // without a message it gives "Ollama answered 404."
      return "Ollama answered " + std::to_string(code) + (message ? ": " + *message : std::string("."));
    case Kind::noServer: return "No Ollama of yours is listening on 127.0.0.1.";
    case Kind::unusablePort: return "Ollama's port can't be used.";
    case Kind::connectionFailed: return "Could not connect to Ollama.";
    case Kind::notPinned: return "Something other than Ollama took the connection.";
    case Kind::timedOut: return "Ollama took too long to answer.";
    case Kind::tooLarge: return "Ollama's reply was too large.";
    case Kind::badReply: return "Ollama's reply could not be read.";
    case Kind::cancelled: return "Stopped.";
  }
  return {};
}

std::optional<std::string> errorMessage(std::string_view body) {
  const auto document = parseJson(body);
  if (!document || !document->is_object()) return std::nullopt;
  const auto error = document->find("error");
  if (error == document->end() || !error->is_string()) return std::nullopt;
  std::string text = error->get<std::string>();
  if (text.empty() || text.size() > 200) return std::nullopt;
  for (const char c : text) {
    // Bytes outside ASCII fail whether char is signed (below 0x20) or unsigned (above 0x7e).
    if (c < 0x20 || c > 0x7e) return std::nullopt;
  }
  return text;
}

}  // namespace vorbel
