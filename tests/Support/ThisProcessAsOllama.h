#pragma once
// The test process itself plays the user's Ollama: its own sockets are the server's, and its
// name is read as "ollama". Pinned connections to a loopback peer inside the test then pass.
#include <unistd.h>

#include <memory>

#include "MachineSensors/Ollama/LoopbackIdentity.h"
#include "MachineSensors/Ollama/Linux/OllamaProcesses.h"
#include "MachineSensors/Ollama/OllamaLocalServer.h"

namespace vorbel::testing {

// Without `seesConnections`, the process shows only its listening sockets, so an accepted
// connection looks like another process's.
inline std::shared_ptr<const LoopbackIdentity> thisProcessAsOllama(bool seesConnections = true) {
  LoopbackIdentity identity = LoopbackIdentity::live();
  identity.info = [](std::int32_t pid) {
    auto info = readRunnerProcessInfo(pid);
    if (info) info->name = "ollama";
    return info;
  };
  if (!seesConnections) {
    identity.sockets = [sockets = identity.sockets](std::int32_t pid, int port, std::uint16_t peerPort) {
      auto held = sockets(pid, port, peerPort);
      std::erase_if(held, [](const TcpSocket& s) { return s.state != TcpSocket::State::listening; });
      return held;
    };
  }
  return std::make_shared<const LoopbackIdentity>(std::move(identity));
}

// Locates the test process itself as the user's Ollama on any port it listens on.
inline OllamaLocator thisProcessLocated() {
  return [identity = thisProcessAsOllama()](int port) -> std::optional<OllamaLocalServer> {
    const auto self = identity->info(::getpid());
    if (!self) return std::nullopt;
    return OllamaLocalServer::locate(port, {{::getpid(), *self}}, identity);
  };
}

}  // namespace vorbel::testing
