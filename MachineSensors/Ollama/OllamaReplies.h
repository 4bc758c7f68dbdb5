#pragma once
// The decoders the speed test applies to what the pinned client returns.
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "MachineSensors/Ollama/OllamaClient.h"

namespace vorbel::OllamaReplies {

// The models of a "/api/tags" or "/api/ps" body, by the client's rules.
inline std::optional<std::vector<OllamaModel>> models(std::string_view body) {
  return OllamaClient::decodeModels(body);
}
// The cloud entries of a "/api/tags" body, by the client's rules.
inline std::set<std::string> remoteNames(std::string_view body) { return OllamaClient::decodeRemoteNames(body); }
// The version of a "/api/version" body, by the client's rules.
inline std::optional<std::string> version(std::string_view body) { return OllamaClient::decodeVersion(body); }

}  // namespace vorbel::OllamaReplies
