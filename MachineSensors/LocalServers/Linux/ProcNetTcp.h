#pragma once
// The kernel's text table of a network namespace's TCP sockets (/proc/PID/net/tcp and tcp6), read
// when socket diagnostics cannot be asked. The table carries no IPv6-only flag, so a wildcard
// IPv6 listener counts as dual-stack, the kernel's default.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "MachineSensors/LocalServers/Linux/SocketDiag.h"

namespace vorbel {

// The sockets in the given states among the table's lines; a malformed line is skipped.
std::vector<TcpSocket> parseProcNetTcp(std::string_view table, bool ipv6, TcpStates states);

// Both tables of the namespace that the process lives in; none when neither can be read.
std::optional<std::vector<TcpSocket>> readProcNetTcp(std::int32_t pid, TcpStates states,
                                                     const std::filesystem::path& root = "/");

}  // namespace vorbel
