#pragma once
// The TCP sockets a process holds: the socket table (socket diagnostics, else the process's own
// /proc/PID/net tables) matched against the socket inodes behind its descriptors.
#include <cstdint>
#include <optional>
#include <vector>

#include "MachineSensors/LocalServers/Linux/SocketDiag.h"
#include "MachineSensors/LocalServers/LoopbackSockets.h"

namespace vorbel {

// The machine's sockets in the given states: socket diagnostics, else the tables of the
// namespace that `pid` lives in; none when neither can be read.
std::optional<std::vector<TcpSocket>> readSocketTable(std::int32_t pid, TcpStates states);

// The sockets that can be the server end of the loopback connection from `peerPort` to `port`:
// looked up one by one in the kernel's tables, else the whole table in both states.
std::optional<std::vector<TcpSocket>> readConnectionTable(std::int32_t pid, std::uint16_t port,
                                                          std::uint16_t peerPort);

// The process's sockets among `table`; none when its descriptors cannot be listed.
std::optional<std::vector<TcpSocket>> socketsOf(std::int32_t pid, const std::vector<TcpSocket>& table);

// The listening sockets of a process, from a reading of the listeners alone (far fewer than
// all sockets).
std::vector<ListeningPort> listeningSocketsOf(std::int32_t pid);

}  // namespace vorbel
