/*
 * Matches the machine's TCP sockets with the socket inodes behind one process's descriptors,
 * taking the table first and the descriptors second.
 */
#include "MachineSensors/LocalServers/Linux/ProcessSockets.h"

#include "MachineSensors/LocalServers/Linux/ProcNetTcp.h"

namespace vorbel {

std::optional<std::vector<TcpSocket>> readSocketTable(std::int32_t pid, TcpStates states) {
  // An empty list is an answer as well; only nullopt leads to the /proc tables.
  if (auto table = readTcpSockets(states)) return table;
  return readProcNetTcp(pid, states);
}

std::optional<std::vector<TcpSocket>> readConnectionTable(std::int32_t pid, std::uint16_t port,
                                                          std::uint16_t peerPort) {
  // The fallback is the whole table, so the result can hold sockets that have nothing to do with
  // these two ports.
  if (auto connection = readLoopbackConnection(port, peerPort)) return connection;
  return readSocketTable(pid, TcpStates::listeningAndConnected);
}

std::optional<std::vector<TcpSocket>> socketsOf(std::int32_t pid, const std::vector<TcpSocket>& table) {
  const auto inodes = socketInodes(pid);
  if (!inodes) return std::nullopt;
  std::vector<TcpSocket> held;
  for (const TcpSocket& socket : table) {
    if (inodes->contains(socket.inode)) held.push_back(socket);
  }
  return held;
}

std::vector<ListeningPort> listeningSocketsOf(std::int32_t pid) {
  std::vector<ListeningPort> found;
  const auto table = readSocketTable(pid, TcpStates::listening);
  if (!table) return found;
  // Descriptors that cannot be listed end as an empty result, the same as a process without
  // listeners.
  for (const TcpSocket& socket : socketsOf(pid, *table).value_or(std::vector<TcpSocket>{})) {
    if (const auto listener = ListeningPort::of(socket)) found.push_back(*listener);
  }
  return found;
}

}  // namespace vorbel
