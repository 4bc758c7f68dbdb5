/*
 * Decides from process and socket facts, fetched through the struct's function members, whether a
 * loopback port belongs to the user's Ollama or to one of its engines. The checks narrow step by
 * step: the current account, the account the process runs under, its name, and last its sockets.
 * An engine is accepted only through its supervisor, whose account it must share. Nothing is kept
 * between calls, so each check asks for the facts anew.
 */
#include "MachineSensors/Ollama/LoopbackIdentity.h"

#include <algorithm>

#include "MachineSensors/Ollama/OllamaEndpoint.h"
#include "Platform/Base/TextTransform.h"

namespace vorbel {

std::vector<ListeningPort> listeningPorts(const std::vector<TcpSocket>& sockets) {
  std::vector<ListeningPort> ports;
  for (const TcpSocket& socket : sockets) {
    if (const auto listener = ListeningPort::of(socket)) ports.push_back(*listener);
  }
  return ports;
}

// While the excluded accounts are unknown this is false, and with it every check for an Ollama
// server or engine.
bool LoopbackIdentity::userAllowed() const {
  return excludedUIDs && !excludedUIDs->contains(currentUID);
}

// With current account 1000 and service account 998, a process whose two ids are 1000 passes on
// them alone, one under 998 also needs its executable to pass, and one under 1001 gives none.
// Excluded accounts are refused before either case.
std::optional<std::uint32_t> LoopbackIdentity::trustedAccount(std::int32_t pid) const {
  const auto owner = owners(pid);
  if (!owner || owner->uids.size() != 2 || owner->uids[0] != owner->uids[1]) return std::nullopt;
  const std::uint32_t uid = owner->uids[0];
  if (excludedUIDs && excludedUIDs->contains(uid)) return std::nullopt;
  if (uid == currentUID) return uid;
  if (serviceUID && uid == *serviceUID && executableTrusted && executableTrusted(pid)) return uid;
  return std::nullopt;
}

bool LoopbackIdentity::isUsersOllamaProcess(std::int32_t pid, int port) const {
  if (pid <= 0 || port == 0 || port == OllamaEndpoint::refusedPort || !userAllowed()) return false;
  if (!trustedAccount(pid)) return false;
  const auto process = info(pid);
  return process && asciiLowercased(process->name) == "ollama";
}

bool LoopbackIdentity::isUsersOllama(std::int32_t pid, int port, std::uint16_t peerPort, OllamaHost host) const {
  return isUsersOllamaProcess(pid, port) && ownsLoopbackSocket(sockets(pid, port, peerPort), port, peerPort, true, host);
}

std::optional<OllamaHost> LoopbackIdentity::usersOllamaHost(std::int32_t pid, int port) const {
  if (!isUsersOllamaProcess(pid, port)) return std::nullopt;
  return loopbackHostListening(sockets(pid, port, 0), port, true);
}

// An empty list gives true, since all_of holds when there are no entries. One established end with
// a nonzero inode is enough for false: some process has a file for it.
bool LoopbackIdentity::awaitsAccept(int port, std::uint16_t peerPort) const {
  const auto ends = serverEnds ? serverEnds(port, peerPort) : std::nullopt;
  if (!ends) return false;
  return std::all_of(ends->begin(), ends->end(), [](const TcpSocket& end) {
    return end.state == TcpSocket::State::handshaking || (end.state == TcpSocket::State::established && end.inode == 0);
  });
}

std::vector<int> LoopbackIdentity::enginePorts(std::int32_t pid) const {
  std::vector<int> ports;
  for (const ListeningPort& listener : listeningPorts(sockets(pid, 0, 0))) {
    if (listener.isIPv4 && listener.reach != ListeningPort::Reach::otherAddress) ports.push_back(listener.port);
  }
  return ports;
}

bool LoopbackIdentity::isUsersEngine(const LlamaServerProcess& engine, std::uint16_t peerPort) const {
  if (!engine.supervisor || !engine.port || !engine.supervisorPort ||
      *engine.port == OllamaEndpoint::refusedPort || *engine.supervisorPort == OllamaEndpoint::refusedPort ||
      !userAllowed()) {
    return false;
  }
  const auto account = trustedAccount(*engine.supervisor);
  const auto engineOwner = owners(engine.pid);
  if (!account || !engineOwner || engineOwner->uids.empty() ||
      std::any_of(engineOwner->uids.begin(), engineOwner->uids.end(),
                  [&](std::uint32_t uid) { return uid != *account; })) {
    return false;
  }
  const auto process = info(engine.pid);
  // The start time tells the reported engine from a later process that was given the same pid, and
  // the parent must still be the reported supervisor.
  if (!process || process->startedAt != engine.startedAt || process->parent != *engine.supervisor ||
      process->name != "llama-server") {
    return false;
  }
  const auto supervisor = info(*engine.supervisor);
  if (!supervisor || supervisor->name != "ollama") return false;
  const auto ports = enginePorts(*engine.supervisor);
  // Only IPv4 listeners are in this list, so an engine is refused when its supervisor listens on
  // IPv6 alone.
  if (std::find(ports.begin(), ports.end(), *engine.supervisorPort) == ports.end()) return false;
  const int port = std::clamp(*engine.port, 0, 65535);
  return ownsLoopbackSocket(sockets(engine.pid, port, peerPort), port, peerPort, false);
}

}  // namespace vorbel
