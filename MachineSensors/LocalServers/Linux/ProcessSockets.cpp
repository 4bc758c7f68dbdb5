#include "MachineSensors/LocalServers/Linux/ProcessSockets.h"

#include "MachineSensors/LocalServers/Linux/ProcNetTcp.h"

namespace vorbel {

std::optional<std::vector<TcpSocket>> readSocketTable(std::int32_t pid, TcpStates states) {
  if (auto table = readTcpSockets(states)) return table;
  return readProcNetTcp(pid, states);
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

ListenerTable& ListenerTable::shared() {
  static ListenerTable table;
  return table;
}

std::vector<ListeningPort> ListenerTable::listeners(std::int32_t pid) {
  std::optional<std::vector<TcpSocket>> table;
  {
    std::lock_guard lock(mutex_);
    if (reading_ && clock_->now() - reading_->first < lifetime_) table = reading_->second;
  }
  if (!table) {
    // Without socket diagnostics each process's namespace is read afresh (nothing is kept).
    if (auto diagnosed = readTcpSockets(TcpStates::listening)) {
      std::lock_guard lock(mutex_);
      reading_.emplace(clock_->now(), *diagnosed);
      table = std::move(diagnosed);
    } else {
      table = readProcNetTcp(pid, TcpStates::listening);
    }
  }
  std::vector<ListeningPort> found;
  if (!table) return found;
  for (const TcpSocket& socket : socketsOf(pid, *table).value_or(std::vector<TcpSocket>{})) {
    if (const auto listener = ListeningPort::of(socket)) found.push_back(*listener);
  }
  return found;
}

}  // namespace vorbel
