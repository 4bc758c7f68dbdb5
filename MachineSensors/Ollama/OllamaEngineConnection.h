#pragma once
// Asks one of Ollama's engines (or the Ollama server that supervises it) for one route over a
// raw HTTP/1.0 connection to 127.0.0.1, pinned to the expected process, within one second.
#include <functional>
#include <memory>
#include <optional>

#include "MachineSensors/LocalServers/LoopbackFetch.h"
#include "MachineSensors/Ollama/LlamaServerProcess.h"
#include "MachineSensors/Ollama/LoopbackIdentity.h"
#include "Platform/Base/Clock.h"
#include "Platform/Base/RawValueEnum.h"

namespace vorbel {

struct OllamaEngineConnection {
  // The request path is "/" and the raw value; the method is always GET.
  enum class Route { health, props, slots, residency };

  static constexpr std::size_t maxReplyBytes = 4'194'304;
  static constexpr Duration budget = std::chrono::seconds(1);

  LlamaServerProcess server;
  // Asked at fixed points of a fetch, from the fetching thread; false abandons the fetch.
  std::function<bool()> isCurrent = [] { return true; };
  std::shared_ptr<const LoopbackIdentity> identity = std::make_shared<const LoopbackIdentity>(LoopbackIdentity::live());
  const Clock* clock = &ContinuousClock::shared();

  // The status and body; nothing on any failure. Blocks the calling thread for at most about
  // a second, the wait for the server to accept included.
  std::optional<HttpAnswer> fetch(Route route) const;
};

template <>
struct RawValues<OllamaEngineConnection::Route> {
  static constexpr std::array<std::string_view, 4> values{"health", "props", "slots", "api/ps"};
};

}  // namespace vorbel
