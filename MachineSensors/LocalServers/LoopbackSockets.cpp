/*
 * Turns kernel socket entries into listening ports and answers which loopback address a port is
 * served on. Addresses are compared in their 16-byte IPv6 form, with IPv4 recognised by its mapped
 * prefix, so one code path classifies both families. The ownership check works on a list of
 * sockets the caller has already gathered, either for a listener or for one established
 * connection, and the host lookup runs its listener form once for each family.
 */
#include "MachineSensors/LocalServers/LoopbackSockets.h"

#include <algorithm>

namespace vorbel {

namespace {

constexpr std::array<std::uint8_t, 4> kLoopback4{127, 0, 0, 1};
constexpr std::array<std::uint8_t, 4> kAny4{0, 0, 0, 0};

bool isAllZero(const std::array<std::uint8_t, 16>& address) {
  return std::all_of(address.begin(), address.end(), [](std::uint8_t b) { return b == 0; });
}

bool isLoopback6(const std::array<std::uint8_t, 16>& address) {
  return std::all_of(address.begin(), address.end() - 1, [](std::uint8_t b) { return b == 0; }) &&
         address[15] == 1;
}

// A listener that takes the clients of `host`'s family on its loopback address.
bool listensFor(const TcpSocket& socket, OllamaHost host, bool acceptsAnyAddress) {
  const auto listener = ListeningPort::of(socket);
  if (!listener) return false;
  const bool reached = listener->reach == ListeningPort::Reach::loopback ||
                       (acceptsAnyAddress && listener->reach == ListeningPort::Reach::anyAddress);
  // A dual-stack socket on :: counts for IPv4 here, since its `isIPv4` is set, but only when the
  // caller accepts wildcard addresses.
  if (host == OllamaHost::ipv4) return reached && listener->isIPv4;
  // An IPv6 socket: bound to ::1 or ::, dual stack or not.
  return reached && !TcpSocket::ipv4Of(socket.localAddress);
}

bool connectsLoopbackToItself(const TcpSocket& socket, OllamaHost host) {
  if (host == OllamaHost::ipv4) {
    return TcpSocket::ipv4Of(socket.localAddress) == kLoopback4 && TcpSocket::ipv4Of(socket.remoteAddress) == kLoopback4;
  }
  return isLoopback6(socket.localAddress) && isLoopback6(socket.remoteAddress);
}

}  // namespace

std::array<std::uint8_t, 16> TcpSocket::mapped(std::array<std::uint8_t, 4> ipv4) {
  return {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, ipv4[0], ipv4[1], ipv4[2], ipv4[3]};
}

std::optional<std::array<std::uint8_t, 4>> TcpSocket::ipv4Of(const std::array<std::uint8_t, 16>& address) {
  const bool isMapped =
      std::all_of(address.begin(), address.begin() + 10, [](std::uint8_t b) { return b == 0; }) &&
      address[10] == 0xff && address[11] == 0xff;
  if (!isMapped) return std::nullopt;
  return std::array<std::uint8_t, 4>{address[12], address[13], address[14], address[15]};
}

std::optional<ListeningPort> ListeningPort::of(const TcpSocket& socket) {
  if (socket.state != TcpSocket::State::listening) return std::nullopt;
  ListeningPort listener;
  listener.port = socket.localPort;
  if (const auto ipv4 = TcpSocket::ipv4Of(socket.localAddress)) {
    listener.isIPv4 = true;
    listener.reach = *ipv4 == kAny4 ? Reach::anyAddress : *ipv4 == kLoopback4 ? Reach::loopback : Reach::otherAddress;
  } else {
    const bool any = isAllZero(socket.localAddress);
    // Only the wildcard :: can take IPv4 clients, and only while the socket is not limited to
    // IPv6. A socket on ::1 is never marked as IPv4.
    listener.isIPv4 = any && !socket.v6Only;
    listener.reach = any ? Reach::anyAddress : isLoopback6(socket.localAddress) ? Reach::loopback : Reach::otherAddress;
  }
  return listener;
}

std::vector<PortOwner> PortOwner::listeners(
    const std::vector<std::int32_t>& pids, const std::optional<std::set<std::uint32_t>>& excluding,
    const std::function<std::optional<ProcessOwner>(std::int32_t)>& owners,
    const std::function<std::vector<ListeningPort>(std::int32_t)>& listenersOf) {
  std::vector<PortOwner> found;
  if (!excluding) return found;
  for (const std::int32_t pid : pids) {
    const auto owner = owners(pid);
    if (!owner) continue;
    // One excluded uid among the owner's is enough to leave the process out, and its sockets are
    // then not asked for.
    const bool excluded = std::any_of(owner->uids.begin(), owner->uids.end(),
                                      [&](std::uint32_t uid) { return excluding->contains(uid); });
    if (excluded) continue;
    for (const ListeningPort& listener : listenersOf(pid)) found.push_back({pid, listener});
  }
  return found;
}

bool ownsLoopbackSocket(const std::vector<TcpSocket>& sockets, int port, std::uint16_t peerPort,
                        bool acceptsAnyAddress, OllamaHost host) {
  for (const TcpSocket& socket : sockets) {
    // The local port picks the server's end. For a server on port 5000 and a client on 40000, the
    // server's socket has local 5000 and remote 40000; the client's has them swapped and is passed
    // over.
    if (socket.localPort != port) continue;
    if (peerPort == 0) {
      if (listensFor(socket, host, acceptsAnyAddress)) return true;
    } else if (socket.state == TcpSocket::State::established && socket.remotePort == peerPort &&
               connectsLoopbackToItself(socket, host)) {
      return true;
    }
  }
  return false;
}

std::optional<OllamaHost> loopbackHostListening(const std::vector<TcpSocket>& sockets, int port,
                                                bool acceptsAnyAddress) {
  // IPv4 is asked first, so a wildcard dual-stack listener that answers for both families is
  // reported as 127.0.0.1.
  for (const OllamaHost host : {OllamaHost::ipv4, OllamaHost::ipv6}) {
    if (ownsLoopbackSocket(sockets, port, 0, acceptsAnyAddress, host)) return host;
  }
  return std::nullopt;
}

}  // namespace vorbel
