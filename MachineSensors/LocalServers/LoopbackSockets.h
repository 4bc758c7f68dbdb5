#pragma once
// TCP sockets as the kernel lists them, and the listening ones as local runners use them: on
// which port, bound to which local address, and whether IPv4 clients can connect. An IPv6
// socket whose address is IPv4-mapped (::ffff:a.b.c.d) is the IPv4 socket it stands for.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "MachineSensors/LocalServers/OllamaHost.h"
#include "MachineSensors/Sampling/ProcessFilter.h"

namespace vorbel {

struct TcpSocket {
  // `handshaking`: a connection the kernel has not finished setting up for its listener yet.
  enum class State { listening, established, handshaking, other };

  State state = State::other;
  bool ipv6Family = false;  // an AF_INET6 socket (IPv4-mapped addresses included)
  // Addresses in IPv6 form; an IPv4 address is stored IPv4-mapped.
  std::array<std::uint8_t, 16> localAddress{};
  std::array<std::uint8_t, 16> remoteAddress{};
  std::uint16_t localPort = 0;
  std::uint16_t remotePort = 0;
  bool v6Only = false;
  std::uint32_t uid = 0;
  std::uint64_t inode = 0;

  static std::array<std::uint8_t, 16> mapped(std::array<std::uint8_t, 4> ipv4);
  // The IPv4 address of an IPv4-mapped address; none for a real IPv6 address.
  static std::optional<std::array<std::uint8_t, 4>> ipv4Of(const std::array<std::uint8_t, 16>& address);

  bool operator==(const TcpSocket&) const = default;
};

struct ListeningPort {
  enum class Reach { loopback, anyAddress, otherAddress };

  int port = 0;
  Reach reach = Reach::otherAddress;
  bool isIPv4 = false;  // IPv4 clients can connect (an IPv4 socket, or a dual-stack IPv6 one)

  // The listening port of a socket; none when it is not listening.
  static std::optional<ListeningPort> of(const TcpSocket& socket);

  bool operator==(const ListeningPort&) const = default;
  auto operator<=>(const ListeningPort&) const = default;
};

struct PortOwner {
  std::int32_t pid = 0;
  ListeningPort listener;

  // The listening sockets of the given processes, in order, leaving out processes whose owners
  // are unknown or excluded; nothing at all while the excluded set is unknown.
  static std::vector<PortOwner> listeners(
      const std::vector<std::int32_t>& pids, const std::optional<std::set<std::uint32_t>>& excluding,
      const std::function<std::optional<ProcessOwner>(std::int32_t)>& owners,
      const std::function<std::vector<ListeningPort>(std::int32_t)>& listeners);

  bool operator==(const PortOwner&) const = default;
};

// Whether one of `sockets` on `port` is reached on the loopback address `host` and is, with no
// peer port (0), listening on it (or, when `acceptsAnyAddress`, on the wildcard address that
// takes that family's clients); with a peer port, the server end of an established connection
// from that loopback address at that peer port to it.
bool ownsLoopbackSocket(const std::vector<TcpSocket>& sockets, int port, std::uint16_t peerPort,
                        bool acceptsAnyAddress, OllamaHost host = OllamaHost::ipv4);

// The loopback address on which one of `sockets` listens on `port`, as `ownsLoopbackSocket`
// with no peer port tells: 127.0.0.1 whenever IPv4 clients are taken, else [::1]; none when
// neither is.
std::optional<OllamaHost> loopbackHostListening(const std::vector<TcpSocket>& sockets, int port,
                                                bool acceptsAnyAddress);

}  // namespace vorbel
