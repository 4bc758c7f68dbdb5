/*
 * Picks the loopback address for requests by looking at which sockets the Ollama processes hold on
 * a port. host() answers from a cache of one entry under the mutex, and resolve() does the scan
 * without touching that cache.
 */
#include "MachineSensors/Ollama/OllamaHostResolver.h"

#include <algorithm>

#include "MachineSensors/LocalServers/LoopbackSockets.h"
#include "MachineSensors/Ollama/Linux/OllamaProcesses.h"

namespace vorbel {

OllamaHostResolver& OllamaHostResolver::shared() {
  static OllamaHostResolver resolver(liveRunnerProcessSystem(), ProcessFilter::standard());
  return resolver;
}

OllamaHost OllamaHostResolver::host(int port, Time now) {
  {
    std::lock_guard lock(mutex_);
    // There is one entry for all ports, so asking for two ports in turn scans each time.
    if (cache_ && std::get<0>(*cache_) == port && now - std::get<1>(*cache_) < lifetime) {
      return std::get<2>(*cache_);
    }
  }
  const OllamaHost host = resolve(port);
  std::lock_guard lock(mutex_);
  // Stamped with the time the caller passed in, so the scan's own duration counts towards the
  // lifetime.
  cache_ = std::make_tuple(port, now, host);
  return host;
}

OllamaHost OllamaHostResolver::resolve(int port) const {
  std::optional<std::set<std::uint32_t>> excluded = filter_.excludedUIDs;
  if (!excluded) {
    // The lookup fills in a copy, because this method is const and may run on several threads at
    // once.
    ProcessFilter lookup = filter_;
    lookup.resolveExcludedUIDs();
    if (!lookup.excludedUIDs) return OllamaHost::ipv4;
    excluded = std::move(lookup.excludedUIDs);
  }
  const std::vector<std::int32_t> pids = system_.listPIDs();
  if (!system_.mayBeNamed(pids, "ollama")) return OllamaHost::ipv4;  // no Ollama to listen on IPv6 only
  const auto processes = system_.processes(pids, excluded);
  const auto owners = PortOwner::listeners(ollamaProcessTree(processes), excluded, system_.owners,
                                           system_.listeners);
  bool anyIPv6 = false;
  for (const PortOwner& owner : owners) {
    if (owner.listener.port != port || owner.listener.reach == ListeningPort::Reach::otherAddress) continue;
    if (owner.listener.isIPv4) return OllamaHost::ipv4;
    anyIPv6 = true;
  }
  return anyIPv6 ? OllamaHost::ipv6 : OllamaHost::ipv4;
}

}  // namespace vorbel
