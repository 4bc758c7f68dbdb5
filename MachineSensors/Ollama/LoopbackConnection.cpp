#include "MachineSensors/Ollama/LoopbackConnection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <thread>

namespace vorbel {

namespace {

// The loopback address of `host`'s family at `port`, and its length.
std::pair<sockaddr_storage, socklen_t> loopbackAddress(OllamaHost host, std::uint16_t port) {
  sockaddr_storage storage{};
  if (host == OllamaHost::ipv6) {
    auto& address = reinterpret_cast<sockaddr_in6&>(storage);
    address.sin6_family = AF_INET6;
    address.sin6_port = htons(port);
    address.sin6_addr = in6addr_loopback;
    return {storage, sizeof(sockaddr_in6)};
  }
  auto& address = reinterpret_cast<sockaddr_in&>(storage);
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return {storage, sizeof(sockaddr_in)};
}

std::uint16_t portOf(const sockaddr_storage& address) {
  if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
  if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
  return 0;
}

}  // namespace

std::optional<std::pair<FileDescriptor, std::uint16_t>> connectLoopback(int port, Duration sendLimit, OllamaHost host) {
  if (port < 1 || port > 65535) return std::nullopt;
  const auto [address, length] = loopbackAddress(host, static_cast<std::uint16_t>(port));
  FileDescriptor fd(::socket(address.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd) return std::nullopt;
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(sendLimit).count();
  timeval limit{static_cast<time_t>(micros / 1'000'000), static_cast<suseconds_t>(micros % 1'000'000)};
  if (::setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) != 0) return std::nullopt;
  int connected = -1;
  do {
    connected = ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), length);
  } while (connected != 0 && errno == EINTR);
  if (connected != 0) return std::nullopt;
  sockaddr_storage local{};
  socklen_t localLength = sizeof local;
  if (::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&local), &localLength) != 0) return std::nullopt;
  const std::uint16_t localPort = portOf(local);
  if (localPort == 0) return std::nullopt;
  return std::make_pair(std::move(fd), localPort);
}

bool sendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

PinOutcome awaitPin(const PinChecks& checks, int fd, std::uint16_t peerPort, const Clock& clock, Instant deadline,
                    const std::function<bool()>& stopped) {
  // The accepting process lists its descriptor only as its accept call returns, and a busy
  // machine may hold that thread off the processor for a while. Nothing is sent before the
  // owner is seen, so waiting longer only delays the failure when another process took it.
  constexpr int kChecksOnceAccepted = 200;
  constexpr auto kPause = std::chrono::milliseconds(5);
  // A server that has not accepted within the first quarter second is busy: asking 40 times a
  // second is enough then.
  constexpr int kQuickChecks = 50;
  constexpr auto kLongPause = std::chrono::milliseconds(25);
  int acceptedChecks = 0;
  for (int check = 0;; ++check) {
    if (stopped()) return PinOutcome::stopped;
    if (checks.owns(peerPort)) return PinOutcome::pinned;
    if (!checks.awaitsAccept(peerPort)) {
      if (++acceptedChecks == kChecksOnceAccepted || clock.now() >= deadline) {
        return stopped() ? PinOutcome::stopped : PinOutcome::notPinned;
      }
      std::this_thread::sleep_for(kPause);
      continue;
    }
    if (clock.now() >= deadline) return PinOutcome::timedOut;
    // The pause ends early when the connection ends: a server that went away never accepts.
    pollfd ended{fd, POLLRDHUP, 0};
    if (::poll(&ended, 1, static_cast<int>((check < kQuickChecks ? kPause : kLongPause).count())) > 0 &&
        (ended.revents & (POLLHUP | POLLERR | POLLRDHUP)) != 0) {
      return PinOutcome::connectionLost;
    }
  }
}

}  // namespace vorbel
