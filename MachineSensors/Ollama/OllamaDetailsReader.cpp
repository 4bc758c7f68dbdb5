/*
 * Finds the user's own Ollama on the current port, then runs a single request against it under a
 * time limit; the version and the installed models share this path and differ only in the client
 * call they pass in.
 */
#include "MachineSensors/Ollama/OllamaDetailsReader.h"

#include "MachineSensors/LocalServers/TimedRace.h"
#include "MachineSensors/Ollama/OllamaClient.h"
#include "MachineSensors/Ollama/OllamaEndpoint.h"

namespace vorbel {

namespace {

constexpr Duration kTimeLimit = std::chrono::seconds(1);

template <class Read>
auto readWithinASecond(Read read, const Clock& clock) {
  // Located first: the launch environment and the process scan can take a second themselves.
  const auto client = OllamaClient::pinnedTo(currentOllamaEndpoint().port,
                                             [](int port) { return OllamaLocalServer::locate(port); });
  using Answer = decltype(read(*client, std::stop_token()));
  // Without a pinned client there is nobody to ask, so the answer is empty and no race is started.
  if (!client) return Answer();
  auto answer = raceAgainstClock(kTimeLimit, [&](std::stop_token stop) { return read(*client, stop); }, clock);
  // The race wraps the read's own optional in another; an empty outer one and an empty inner one
  // both reach the caller as nothing.
  return answer ? std::move(*answer) : std::nullopt;
}

}  // namespace

std::optional<std::string> OllamaDetailsReader::version(const Clock& clock) {
  return readWithinASecond([](const OllamaClient& client, std::stop_token stop) { return client.version(stop); },
                           clock);
}

std::optional<std::vector<OllamaModel>> OllamaDetailsReader::installedModels(const Clock& clock) {
  return readWithinASecond(
      [](const OllamaClient& client, std::stop_token stop) { return client.installedModels(stop); }, clock);
}

}  // namespace vorbel
