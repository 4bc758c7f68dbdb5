// links: machine_sensors
// Feeds arbitrary bytes to the socket-diagnostics reply reader and the process stat reader.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "MachineSensors/LocalServers/Linux/SocketDiag.h"
#include "MachineSensors/Ollama/Linux/OllamaProcesses.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  bool done = false;
  (void)vorbel::parseSocketDiagReply(bytes, done);
  (void)vorbel::parseRunnerProcessInfo(bytes, 1'700'000'000, 100);
  return 0;
}
