#pragma once
// One llama-server process as the runner scan reports it; Ollama's engines carry the Ollama
// server that started them.
#include <cstdint>
#include <optional>
#include <string>

#include "MachineSensors/LocalServers/OllamaHost.h"

namespace vorbel {

struct LlamaServerProcess {
  std::int32_t pid = 0;
  std::optional<int> port;  // absent when none was found
  bool sleepsWhenIdle = false;
  std::optional<std::int32_t> supervisor;  // Ollama's engines: the Ollama process
  std::optional<int> supervisorPort;       // Ollama's engines: Ollama's port
  std::uint64_t startedAt = 0;             // microseconds since 1970
  std::uint64_t session = 0;
  std::optional<std::uint64_t> watchRevision;
  std::optional<std::string> modelDigest;
  OllamaHost host = OllamaHost::ipv4;

  bool operator==(const LlamaServerProcess&) const = default;
};

}  // namespace vorbel
