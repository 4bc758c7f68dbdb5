#include "MachineSensors/Ollama/LoopbackConnection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <thread>

namespace vorbel {

std::optional<std::pair<FileDescriptor, std::uint16_t>> connectLoopback(int port, Duration sendLimit) {
  if (port < 1 || port > 65535) return std::nullopt;
  FileDescriptor fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd) return std::nullopt;
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(sendLimit).count();
  timeval limit{static_cast<time_t>(micros / 1'000'000), static_cast<suseconds_t>(micros % 1'000'000)};
  if (::setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) != 0) return std::nullopt;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int connected = -1;
  do {
    connected = ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
  } while (connected != 0 && errno == EINTR);
  if (connected != 0) return std::nullopt;
  sockaddr_in local{};
  socklen_t length = sizeof local;
  if (::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&local), &length) != 0 || ntohs(local.sin_port) == 0) {
    return std::nullopt;
  }
  return std::make_pair(std::move(fd), ntohs(local.sin_port));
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

PinOutcome awaitPin(const std::function<bool(std::uint16_t)>& owns, std::uint16_t peerPort,
                    const std::function<bool()>& stopped) {
  constexpr int kChecks = 5;
  constexpr auto kPause = std::chrono::milliseconds(5);
  for (int check = 0;; ++check) {
    if (stopped()) return PinOutcome::stopped;
    if (owns(peerPort)) return PinOutcome::pinned;
    if (check + 1 == kChecks) return stopped() ? PinOutcome::stopped : PinOutcome::notPinned;
    std::this_thread::sleep_for(kPause);
  }
}

}  // namespace vorbel
