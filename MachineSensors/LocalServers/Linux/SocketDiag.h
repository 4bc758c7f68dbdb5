#pragma once
// The machine's TCP sockets from the kernel's socket diagnostics (netlink sock_diag), and the
// sockets a process holds, found through its descriptors in /proc.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "MachineSensors/LocalServers/LoopbackSockets.h"

namespace vorbel {

enum class TcpStates { listening, listeningAndConnected };

// Every IPv4 and IPv6 TCP socket in the given states; none when the kernel cannot be asked.
std::optional<std::vector<TcpSocket>> readTcpSockets(TcpStates states = TcpStates::listeningAndConnected);

// The server end, on 127.0.0.1 or [::1], of the loopback connection from `peerPort` to `port`:
// the kernel looks each one up in its tables instead of listing every socket, which on a machine
// with a large connection table costs far less. Empty when there is no such connection; none
// when the kernel cannot be asked.
std::optional<std::vector<TcpSocket>> readLoopbackConnection(std::uint16_t port, std::uint16_t peerPort);

// The sockets of one netlink reply (a run of inet_diag messages); stops at the end marker or the
// first malformed message. Exposed for the fuzz target.
std::vector<TcpSocket> parseSocketDiagReply(std::string_view reply, bool& done);

// The socket inodes behind a process's descriptors; none when they cannot be listed (the process
// ended or belongs to someone we may not look into).
std::optional<std::set<std::uint64_t>> socketInodes(std::int32_t pid,
                                                    const std::filesystem::path& root = "/");

}  // namespace vorbel
