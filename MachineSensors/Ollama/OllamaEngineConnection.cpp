/*
 * Sends one GET to a local engine process and returns the status and body only when the connection
 * is shown to belong to that process. The order matters: check the port's owner, connect, check
 * who accepted the connection, and only then send. isCurrent is asked again between the steps, so
 * an outdated fetch ends with nothing.
 */
#include "MachineSensors/Ollama/OllamaEngineConnection.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

#include "MachineSensors/Ollama/HttpHead.h"
#include "MachineSensors/Ollama/LoopbackConnection.h"

namespace vorbel {

std::optional<HttpAnswer> OllamaEngineConnection::fetch(Route route) const {
  const std::optional<int> target = route == Route::residency ? server.supervisorPort : server.port;
  if (!target || *target > 65535 || !isCurrent()) return std::nullopt;
  const auto owns = [&](std::uint16_t peer) {
    if (route == Route::residency && server.supervisor) return identity->isUsersOllama(*server.supervisor, *target, peer);
    return identity->isUsersEngine(server, peer);
  };
  // No connection exists yet, so the peer port is given as 0; a port with the wrong owner is not
  // even connected to.
  if (!owns(0)) return std::nullopt;
  auto connection = connectLoopback(*target, budget);
  // The pin check and the whole reply share this deadline; connecting was given the budget
  // separately.
  const Instant deadline = clock->now() + budget;
  if (!connection || !isCurrent()) return std::nullopt;
  const int fd = connection->first.get();
  // A busy server may accept late, within the fetch's own second.
  const PinChecks checks{owns, [&](std::uint16_t peer) { return identity->awaitsAccept(*target, peer); }};
  if (awaitPin(checks, fd, connection->second, *clock, deadline, [&] { return !isCurrent(); }) != PinOutcome::pinned ||
      !isCurrent()) {
    return std::nullopt;
  }
  const std::string request = "GET /" + std::string(rawValue(route)) + " HTTP/1.0\r\nHost: 127.0.0.1:" +
                              std::to_string(*target) + "\r\nConnection: close\r\n\r\n";
  // A partial send counts as failure, and MSG_NOSIGNAL turns a closed peer into an error instead
  // of a SIGPIPE that could end the program.
  if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
    return std::nullopt;
  }

  std::string reply;
  char buffer[16384];
  while (true) {
    if (!isCurrent()) return std::nullopt;
    const Instant now = clock->now();
    if (deadline <= now) return std::nullopt;
    pollfd ready{fd, POLLIN, 0};
    // Rounded up, so 0.4 ms left waits 1 ms rather than spinning on a zero timeout.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
    const int polled = ::poll(&ready, 1, static_cast<int>(left));
    if (polled < 0 && errno != EINTR) return std::nullopt;
    if (polled <= 0) continue;  // the clock alone says when the time is up
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got < 0) return std::nullopt;
    // The request asks for the connection to be closed, so its end marks the end of the reply.
    if (got == 0) break;
    reply.append(buffer, static_cast<std::size_t>(got));
    if (reply.size() > maxReplyBytes) return std::nullopt;
  }
  if (!isCurrent()) return std::nullopt;
  const std::size_t headEnd = reply.find("\r\n\r\n");
  if (headEnd == std::string::npos) return std::nullopt;
  const auto head = HttpHead::parse(std::string_view(reply).substr(0, headEnd));
  std::string body = reply.substr(headEnd + 4);
  // A reply cut short is refused: 100 bytes announced and 80 received gives nothing. Without a
  // stated length, whatever came before the close is the body.
  if (!head || (head->contentLength && *head->contentLength != body.size())) return std::nullopt;
  return HttpAnswer{head->status, std::move(body)};
}

}  // namespace vorbel
