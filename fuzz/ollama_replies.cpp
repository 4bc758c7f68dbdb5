// links: machine_sensors
// Feeds arbitrary bytes to every decoder of what Ollama and its environment hand us: reply
// bodies, error bodies, the probe's telling routes, manifests, OLLAMA_HOST values, systemd
// environments and help texts. Kept model names must be short printable text or empty.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "MachineSensors/LocalServers/PrintableText.h"
#include "MachineSensors/Ollama/OllamaClient.h"
#include "MachineSensors/Ollama/OllamaEndpoint.h"
#include "MachineSensors/Ollama/OllamaEngineDefault.h"
#include "MachineSensors/Ollama/OllamaEnvironment.h"
#include "MachineSensors/Ollama/OllamaModelFiles.h"
#include "MachineSensors/Ollama/OllamaProbe.h"
#include "MachineSensors/Ollama/OllamaServerError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vorbel;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto models = OllamaClient::decodeModels(text)) {
    for (const OllamaModel& model : *models) {
      // An entry is never dropped for its name: a name of nothing printable is kept empty.
      if (!model.name.empty() && !isShortPrintableText(model.name, OllamaClient::maxNameCharacters)) __builtin_trap();
    }
  }
  (void)OllamaClient::decodeRemoteNames(text);
  (void)OllamaClient::decodeVersion(text);
  (void)OllamaClient::parseExpiry(text);
  (void)errorMessage(text);
  (void)OllamaProbe::isKobold(200, text);
  (void)OllamaProbe::listsAppleFoundationModel(200, text);
  (void)OllamaModelFiles::blobPath(text, "/m");
  (void)OllamaModelFiles::manifestPaths(text, "/m");
  const OllamaEndpoint endpoint = OllamaEndpoint::fromHostValue(std::string(text));
  if (!isUsableOllamaPort(endpoint.port)) __builtin_trap();
  (void)OllamaEnvironment::Output{std::string(text), 0}.text();
  (void)OllamaEngineDefault::defaultSleepValue(text);
  (void)OllamaEngineDefault::environmentConfirms(text, "/home/me");
  return 0;
}
