// The kernel asked about one loopback connection at a time: it must find the server end of a real
// connection made in this process, over IPv4, IPv6 and a dual-stack listener, and nothing else.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "MachineSensors/LocalServers/Linux/SocketDiag.h"
#include "Platform/Base/FileDescriptor.h"

namespace vorbel {
namespace {

// A listener, a client connected to it and the server end the listener accepted.
struct LoopbackPair {
  // All three descriptors stay open as long as the pair lives, so the connection is still
  // established when the kernel is asked about it. Closing any of them earlier would change the
  // states the test looks for.
  FileDescriptor listener, client, server;
  // Both are in host byte order: port is the listener's, peerPort the one the kernel gave the
  // client.
  std::uint16_t port = 0, peerPort = 0;
};

// Starts from a zeroed address, so the IPv6 flow label and scope stay zero. The caller passes a
// port in host order; port 0 lets the kernel pick a free one at bind.
sockaddr_storage addressOf(int family, const char* text, std::uint16_t port) {
  sockaddr_storage address{};
  if (family == AF_INET) {
    auto* ipv4 = reinterpret_cast<sockaddr_in*>(&address);
    ipv4->sin_family = AF_INET;
    ipv4->sin_port = htons(port);
    ::inet_pton(AF_INET, text, &ipv4->sin_addr);
  } else {
    auto* ipv6 = reinterpret_cast<sockaddr_in6*>(&address);
    ipv6->sin6_family = AF_INET6;
    ipv6->sin6_port = htons(port);
    ::inet_pton(AF_INET6, text, &ipv6->sin6_addr);
  }
  return address;
}

// Asks the kernel for the socket's own address, the only way to learn a port it picked itself.
// That works for the listener once bound and for the client once connected.
std::uint16_t portOf(int fd) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  return ntohs(address.ss_family == AF_INET ? reinterpret_cast<sockaddr_in*>(&address)->sin_port
                                            : reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
}

// Needs no second thread: the kernel completes the handshake into the listener's backlog, so the
// client's connect returns before accept4 is called. Gives nullopt when bind, listen or connect
// fails, for example on a machine without IPv6.
std::optional<LoopbackPair> connect(int listenFamily, const char* listenAddress, int clientFamily,
                                    const char* clientAddress) {
  LoopbackPair pair;
  pair.listener = FileDescriptor(::socket(listenFamily, SOCK_STREAM | SOCK_CLOEXEC, 0));
  const int no = 0;
  if (listenFamily == AF_INET6) ::setsockopt(pair.listener.get(), IPPROTO_IPV6, IPV6_V6ONLY, &no, sizeof no);
  const sockaddr_storage bound = addressOf(listenFamily, listenAddress, 0);
  if (::bind(pair.listener.get(), reinterpret_cast<const sockaddr*>(&bound), sizeof bound) != 0 ||
      ::listen(pair.listener.get(), 1) != 0) {
    return std::nullopt;
  }
  pair.port = portOf(pair.listener.get());
  pair.client = FileDescriptor(::socket(clientFamily, SOCK_STREAM | SOCK_CLOEXEC, 0));
  const sockaddr_storage target = addressOf(clientFamily, clientAddress, pair.port);
  if (::connect(pair.client.get(), reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) return std::nullopt;
  pair.peerPort = portOf(pair.client.get());
  pair.server = FileDescriptor(::accept4(pair.listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
  return pair;
}

// The inode of a socket descriptor is the number by which the kernel's socket tables name that
// socket, so it tells the server end from any other socket with the same ports.
std::uint64_t inodeOf(int fd) {
  struct stat status {};
  ::fstat(fd, &status);
  return status.st_ino;
}

TEST(LoopbackConnectionTests, FindsTheServerEndOfARealConnection) {
  struct Case {
    const char* what;
    int listenFamily;
    const char* listenAddress;
    int clientFamily;
    const char* clientAddress;
  };
  const Case cases[] = {
      {"IPv4", AF_INET, "127.0.0.1", AF_INET, "127.0.0.1"},
      {"IPv6", AF_INET6, "::1", AF_INET6, "::1"},
      {"IPv4 client of a dual-stack listener", AF_INET6, "::", AF_INET, "127.0.0.1"},
  };
  for (const Case& c : cases) {
    const auto pair = connect(c.listenFamily, c.listenAddress, c.clientFamily, c.clientAddress);
    if (!pair) {
      ADD_FAILURE() << c.what << ": no loopback connection could be made";
      // The remaining address families are still tried after one that cannot connect.
      continue;
    }
    const auto found = readLoopbackConnection(pair->port, pair->peerPort);
    ASSERT_TRUE(found) << c.what << ": the kernel could not be asked";
    // Where the other loopback address has no such connection the kernel may name the listener.
    std::vector<TcpSocket> connections;
    std::copy_if(found->begin(), found->end(), std::back_inserter(connections),
                 [](const TcpSocket& socket) { return socket.state == TcpSocket::State::established; });
    ASSERT_EQ(connections.size(), 1u) << c.what;
    const TcpSocket& socket = connections.front();
    // Seen from the server end, the local port is the listener's and the remote one the client's.
    // The client's own socket has them the other way round, so it must not be in the answer.
    EXPECT_EQ(socket.localPort, pair->port) << c.what;
    EXPECT_EQ(socket.remotePort, pair->peerPort) << c.what;
    EXPECT_EQ(socket.inode, inodeOf(pair->server.get())) << c.what;

    // A peer port nobody connects from: at most the listener, which no connection check accepts.
    const auto none = readLoopbackConnection(pair->port, static_cast<std::uint16_t>(pair->peerPort ^ 1));
    // Flipping the lowest bit gives a neighbouring port that always differs and stays in range:
    // 50000 becomes 50001, and 50001 becomes 50000.
    ASSERT_TRUE(none) << c.what;
    for (const TcpSocket& other : *none) EXPECT_NE(other.state, TcpSocket::State::established) << c.what;
  }
}

}  // namespace
}  // namespace vorbel
