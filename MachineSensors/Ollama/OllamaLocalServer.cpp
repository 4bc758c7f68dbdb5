/*
 * Finds the process that serves Ollama's port and exchanges HTTP/1.0 requests with it, one
 * connection for each. Every request goes through exchange(), which checks the process, connects,
 * checks again who accepted, and only then sends and hands the body to a sink piece by piece.
 * reply() collects those pieces for get() and post(), while stream() cuts them into lines on a
 * worker and passes them through a channel. Failures travel as error values, and one deadline
 * covers the whole exchange.
 */
#include "MachineSensors/Ollama/OllamaLocalServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

#include "MachineSensors/LocalServers/Linux/SocketDiag.h"
#include "MachineSensors/Ollama/HttpHead.h"
#include "MachineSensors/Ollama/Linux/OllamaProcesses.h"
#include "MachineSensors/Ollama/LoopbackConnection.h"
#include "MachineSensors/Ollama/OllamaEndpoint.h"
#include "MachineSensors/Sampling/ProcessFilter.h"
#include "Platform/Base/FileDescriptor.h"
#include "Platform/Base/TextTransform.h"

namespace vorbel {

namespace {

using Kind = OllamaServerError::Kind;

Unexpected<OllamaServerError> failure(Kind kind) { return unexpected(OllamaServerError::of(kind)); }

std::string requestText(std::string_view method, std::string_view path, OllamaHost host, int port,
                        const std::optional<std::string>& body) {
  // HTTP/1.0 with "Connection: close" keeps the reply simple to read: the body ends at its
  // Content-Length or when the server closes, with no chunked encoding to undo.
  std::string request = std::string(method) + " " + std::string(path) + " HTTP/1.0\r\nHost: " +
                        std::string(rawValue(host)) + ":" + std::to_string(port) + "\r\n";
  if (body) {
    request += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body->size()) + "\r\n";
  }
  request += "Connection: close\r\n\r\n";
  if (body) request += *body;
  return request;
}

}  // namespace

std::optional<OllamaLocalServer> OllamaLocalServer::locate(
    int port, const std::vector<std::pair<std::int32_t, RunnerProcessInfo>>& processes,
    std::shared_ptr<const LoopbackIdentity> identity, const Clock& clock) {
  if (!isUsableOllamaPort(port)) return std::nullopt;
  std::vector<std::int32_t> candidates = ollamaProcessTree(processes);
  // With the pids in ascending order the lowest one that qualifies wins, so the same processes
  // give the same choice on each call.
  std::sort(candidates.begin(), candidates.end());
  for (const std::int32_t pid : candidates) {
    if (const auto host = identity->usersOllamaHost(pid, port)) return OllamaLocalServer(pid, port, identity, clock, *host);
  }
  return std::nullopt;
}

std::optional<OllamaLocalServer> OllamaLocalServer::locate(int port) {
  if (!isUsableOllamaPort(port)) return std::nullopt;
  // With nothing listening on the port, the usual case while Ollama is not running, there is no
  // server to find: one question to the kernel spares a walk through the user's processes at
  // every poll. When the kernel cannot be asked, the walk decides.
  if (const auto listening = readTcpSockets(TcpStates::listening);
      listening && !loopbackHostListening(*listening, port, true)) {
    return std::nullopt;
  }
  auto identity = std::make_shared<const LoopbackIdentity>(LoopbackIdentity::live());
  // Excluded accounts looked up now: a failed lookup locates nothing.
  ProcessFilter filter{{"studio"}, &ProcessFilter::lookUpUser, std::nullopt};
  filter.resolveExcludedUIDs();
  if (!filter.excludedUIDs) return std::nullopt;
  // Only processes of these accounts are examined: the current user's and, where there is one, the
  // service's. The set merges them if they are the same.
  std::set<std::uint32_t> accounts{identity->currentUID};
  if (identity->serviceUID) accounts.insert(*identity->serviceUID);
  const RunnerProcessSystem system = liveRunnerProcessSystem();
  const auto processes = system.processes(pidsOfAccounts(accounts), filter.excludedUIDs);
  return locate(port, processes, std::move(identity));
}

// False when the process no longer holds the port, and also when it now answers on the other
// address family.
bool OllamaLocalServer::stillListens() const { return identity_->usersOllamaHost(pid_, port_) == host_; }

OllamaLocator rememberingLocator(OllamaLocator locate) {
  struct Memory {
    std::mutex mutex;
    std::optional<OllamaLocalServer> found;
  };
  // The memory is shared because a std::function must be copyable and a mutex is not; copies of
  // the locator therefore share one remembered server.
  return [locate = std::move(locate), memory = std::make_shared<Memory>()](int port) {
    // Held during the search as well, so callers arriving together wait for one result instead of
    // each walking the processes.
    std::lock_guard lock(memory->mutex);
    const bool stillThere = memory->found && memory->found->port() == port && memory->found->stillListens();
    // A failed search overwrites the old server with none, so the next call searches again.
    if (!stillThere) memory->found = locate(port);
    return memory->found;
  };
}

Expected<int, OllamaServerError> OllamaLocalServer::exchange(std::string_view path, std::string_view method,
                                                             const std::optional<std::string>& body,
                                                             Instant deadline, std::stop_token stop,
                                                             const Sink& sink) const {
  if (!isUsableOllamaPort(port_)) return failure(Kind::unusablePort);
  // Asked before connecting, with 0 as the peer port because there is no connection yet. It avoids
  // opening a connection when the located process no longer holds the port.
  if (!identity_->isUsersOllama(pid_, port_, 0, host_)) return failure(Kind::noServer);
  auto connection = connectLoopback(port_, sendTimeout, host_);
  if (!connection) return failure(Kind::connectionFailed);
  const int fd = connection->first.get();

  // The process that accepted must be the located one; a busy Ollama may accept late, within
  // the request's own time.
  const PinChecks checks{[&](std::uint16_t peer) { return identity_->isUsersOllama(pid_, port_, peer, host_); },
                         [&](std::uint16_t peer) { return identity_->awaitsAccept(port_, peer); }};
  // Nothing is sent before the pin succeeds, so the request body cannot reach a different process
  // that took over the port in the meantime.
  switch (awaitPin(checks, fd, connection->second, *clock_, deadline, [&] { return stop.stop_requested(); })) {
    case PinOutcome::pinned: break;
    case PinOutcome::notPinned: return failure(Kind::notPinned);
    case PinOutcome::stopped: return failure(Kind::cancelled);
    case PinOutcome::timedOut: return failure(Kind::timedOut);
    case PinOutcome::connectionLost: return failure(Kind::connectionFailed);
  }
  if (stop.stop_requested()) return failure(Kind::cancelled);
  if (!sendAll(fd, requestText(method, path, host_, port_, body))) return failure(Kind::connectionFailed);
  if (stop.stop_requested()) return failure(Kind::cancelled);

  std::string head;
  std::optional<HttpHead> parsed;
  // The body bytes still to come. Empty after the head means that no length was given and the body
  // runs until the server closes.
  std::optional<std::uint64_t> owed;
  char buffer[receiveBytes];
  while (true) {
    const Instant now = clock_->now();
    if (deadline <= now) return failure(Kind::timedOut);
    // Rounded up so that the last fraction counts: 0.4 ms left waits 1 ms, where rounding down
    // would give 0 and spin until the deadline.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
    pollfd ready{fd, POLLIN, 0};
    // Waits one slice at most, so a stop request is noticed even while the server is silent. An
    // interrupted poll just goes round again and rechecks the deadline.
    const int polled = ::poll(&ready, 1, static_cast<int>(std::min(left, std::chrono::milliseconds(pollSlice)).count()));
    if (polled < 0 && errno != EINTR) return failure(Kind::connectionFailed);
    if (polled > 0) {
      const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
      if (got < 0 && errno != EINTR && errno != EAGAIN) return failure(Kind::connectionFailed);
      if (got == 0) {
        // A close is a proper end only after a complete head and with no promised bytes
        // outstanding; if 10 were announced and 6 came, the reply is bad.
        if (parsed && (!owed || *owed == 0)) return parsed->status;
        return failure(Kind::badReply);
      }
      if (got > 0) {
        std::string_view piece(buffer, static_cast<std::size_t>(got));
        if (!parsed) {
          head.append(piece);
          if (head.size() > maxHeadBytes) return failure(Kind::tooLarge);
          // Searches all that was gathered, not just the new piece, because the blank line can be
          // split between two receives.
          const std::size_t end = head.find("\r\n\r\n");
          if (end != std::string::npos) {
            parsed = HttpHead::parse(std::string_view(head).substr(0, end));
            if (!parsed) return failure(Kind::badReply);
            owed = parsed->contentLength;
            // Body bytes that came along with the head are passed on at once. The view points into
            // head, which no longer grows once the head is parsed.
            piece = std::string_view(head).substr(end + 4);
          } else {
            piece = {};
          }
        }
        if (parsed) {
          if (owed) {
            // Bytes beyond the announced length are dropped: with 5 owed and 8 received, 5 go to
            // the sink and 0 remain owed.
            piece = piece.substr(0, static_cast<std::size_t>(std::min<std::uint64_t>(*owed, piece.size())));
            *owed -= piece.size();
          }
          if (!piece.empty()) {
            if (auto error = sink(parsed->status, piece)) return unexpected(std::move(*error));
          }
          // Ends without waiting for the server to close. It stands outside the test for an empty
          // piece so that a length of 0 finishes right after the head.
          if (owed && *owed == 0) return parsed->status;
        }
      }
    }
    if (stop.stop_requested()) return failure(Kind::cancelled);
  }
}

OllamaReplyBody OllamaLocalServer::reply(OllamaRoute route, std::string_view method,
                                         const std::optional<std::string>& body, Duration timeout,
                                         std::stop_token stop) const {
  std::string collected;
  // The timeout starts here and includes connecting and waiting for the server to accept.
  const auto status = exchange(rawValue(route), method, body, clock_->now() + timeout, stop,
                               [&](int, std::string_view piece) -> std::optional<OllamaServerError> {
                                 collected.append(piece);
                                 if (collected.size() > maxReplyBytes) return OllamaServerError::of(Kind::tooLarge);
                                 return std::nullopt;
                               });
  if (!status) return unexpected(status.error());
  // The body of a refused request is collected like any other, because the error message is taken
  // from it.
  if (*status != 200) return unexpected(OllamaServerError::status(*status, errorMessage(collected)));
  return collected;
}

OllamaReplyBody OllamaLocalServer::get(OllamaRoute route, Duration timeout, std::stop_token stop) const {
  return reply(route, "GET", std::nullopt, timeout, stop);
}

OllamaReplyBody OllamaLocalServer::post(OllamaRoute route, const std::string& body, Duration timeout,
                                        std::stop_token stop) const {
  return reply(route, "POST", body, timeout, stop);
}

OllamaLineStream OllamaLocalServer::stream(OllamaRoute route, std::string body, Duration timeout) const {
  auto channel = UnboundedChannel<OllamaLineStream::Element>::make();
  // Fixed before the worker starts, so a delay in starting it uses up the request's time and does
  // not extend it.
  const Instant deadline = clock_->now() + timeout;
  // The worker holds its own copy of the server and does not depend on the object that stream()
  // was called on.
  Task worker([server = *this, route, body = std::move(body), deadline,
               sender = std::move(channel.sender)](std::stop_token stop) mutable {
    // The consumer going away stops the exchange.
    std::stop_source own;
    // Joins the two reasons to stop, the task's own token and the consumer leaving, into the
    // single token that exchange() watches. A stop requested before this point takes effect at
    // once.
    std::stop_callback forward(stop, [&] { own.request_stop(); });
    sender.onTermination([&] { own.request_stop(); });
    std::string lines, errorBody;
    std::size_t total = 0;
    const auto status = server.exchange(
        rawValue(route), "POST", body, deadline, own.get_token(),
        [&](int code, std::string_view piece) -> std::optional<OllamaServerError> {
          // Counts the whole body, error replies included, so neither kind can grow without limit.
          total += piece.size();
          if (total > maxStreamBytes) return OllamaServerError::of(Kind::tooLarge);
          if (code != 200) {
            errorBody.append(piece);
            return std::nullopt;
          }
          lines.append(piece);
          std::size_t start = 0;
          // Pieces do not end where lines do. With "ab" kept from before and "c\n\nde" arriving,
          // "abc" is sent, the empty line is skipped and "de" stays for the next piece.
          for (std::size_t end; (end = lines.find('\n', start)) != std::string::npos; start = end + 1) {
            if (end - start > maxLineBytes) return OllamaServerError::of(Kind::tooLarge);
            if (end > start) sender.send(lines.substr(start, end - start));
          }
          lines.erase(0, start);
          // Checked on the unfinished rest too, or a line without a line feed could keep growing
          // up to the limit for the whole stream.
          if (lines.size() > maxLineBytes) return OllamaServerError::of(Kind::tooLarge);
          return std::nullopt;
        });
    if (!status) {
      sender.send(unexpected(status.error()));
    } else if (*status != 200) {
      sender.send(unexpected(OllamaServerError::status(*status, errorMessage(errorBody))));
    } else if (!lines.empty()) {
      // Text left over after a 200 means the reply broke off within a line. The complete lines
      // have already been sent, and the error follows them.
      sender.send(unexpected(OllamaServerError::of(Kind::badReply)));
    }
    // Runs after success and failure alike, so the reader gets an end in either case, with an
    // error as the last element before it.
    sender.finish();
  });
  return OllamaLineStream(std::move(channel.receiver), std::move(worker));
}

}  // namespace vorbel
