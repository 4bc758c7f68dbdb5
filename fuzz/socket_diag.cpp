// links: machine_sensors
// Feeds arbitrary bytes to the socket-diagnostics reply reader, the /proc/PID/net/tcp table
// reader, and the process stat and command-line readers.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "MachineSensors/LocalServers/Linux/ProcNetTcp.h"
#include "MachineSensors/LocalServers/Linux/SocketDiag.h"
#include "MachineSensors/Ollama/Linux/OllamaProcesses.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  bool done = false;
  (void)vorbel::parseSocketDiagReply(bytes, done);
  (void)vorbel::parseRunnerProcessInfo(bytes, 1'700'000'000, 100);
  (void)vorbel::parseProcessArguments(bytes);
  for (const bool ipv6 : {false, true}) {
    for (const vorbel::TcpSocket& socket : vorbel::parseProcNetTcp(bytes, ipv6, vorbel::TcpStates::listening)) {
      if (socket.state != vorbel::TcpSocket::State::listening) __builtin_trap();
    }
  }
  return 0;
}
