#pragma once
// A plain GET to a server on this machine's loopback address, over libcurl: no proxy, no
// redirect followed (a redirect is the final answer), plain HTTP only, the body capped and the
// whole request limited in time. Cancelling the stop token ends the request at once.
#include <chrono>
#include <cstddef>
#include <optional>
#include <stop_token>
#include <string>

#include "MachineSensors/LocalServers/OllamaHost.h"
#include "ZidedezUzar/LocalAI/ExtraRunnerPorts.h"

namespace vorbel {

struct HttpAnswer {
  long status = 0;
  std::string body;
  bool operator==(const HttpAnswer&) const = default;
};

struct FetchLimits {
  std::size_t maxBodyBytes = 4'194'304;
  std::chrono::milliseconds timeLimit{10'000};
};

// Whether a local server may be asked on a port at all: 1...65535 and not the refused port,
// which belongs to another well-known local server.
constexpr bool isUsableLocalPort(long long port) {
  return port >= 1 && port <= 65535 && port != ExtraRunnerPorts::refusedPort;
}

// "http://" + host + ":" + port + path for a port in 1...65535 other than the refused port;
// none for any other port.
std::optional<std::string> loopbackURL(OllamaHost host, long long port, std::string_view path);

// The status and body of a GET, or nothing when there is no URL, the request fails, runs past
// its limits, is cancelled, the answer is not HTTP, or the answer's URL is not the one asked.
std::optional<HttpAnswer> fetchLoopback(const std::optional<std::string>& url, std::stop_token stop = {},
                                        const FetchLimits& limits = {});

}  // namespace vorbel
