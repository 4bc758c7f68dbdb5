/*
 * Turns the text of OLLAMA_HOST into a local port and keeps the result for a while. Parsing strips
 * spaces, a scheme and a path, then splits host from port; a host elsewhere or a port that is not
 * allowed gives the default port with the reason attached. The cache is handed its reader by the
 * caller, and currentOllamaEndpoint passes one for the live environment.
 */
#include "MachineSensors/Ollama/OllamaEndpoint.h"

#include <array>
#include <cstdint>

#include "Platform/Base/TextTransform.h"
#include "ZidedezUzar/LocalAI/ExtraRunnerPorts.h"

namespace vorbel {

namespace {

// Unicode space separators (general category Zs) and the tab, as UTF-8; line breaks are kept.
constexpr std::array<std::string_view, 18> kSpaces{
    " ",      "\t",     "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004",
    "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200A", "\u202F", "\u205F", "\u3000"};

std::string_view trimSpaces(std::string_view text) {
  bool trimmed = true;
  // Repeats until a whole pass removes nothing, since separators can be mixed: for a tab followed
  // by a space, the first pass has already tried the space when it takes the tab, so the second
  // takes the space.
  while (trimmed && !text.empty()) {
    trimmed = false;
    for (std::string_view space : kSpaces) {
      if (text.starts_with(space)) {
        text.remove_prefix(space.size());
        trimmed = true;
      }
      if (text.ends_with(space)) {
        text.remove_suffix(space.size());
        trimmed = true;
      }
    }
  }
  return text;
}

}  // namespace

bool OllamaEndpoint::isLocalHost(std::string_view host) {
  const std::string lower = asciiLowercased(host);
  return lower == "127.0.0.1" || lower == "::1" || lower == "localhost" || lower == "0.0.0.0" ||
         lower == "::";
}

OllamaEndpoint OllamaEndpoint::fromHostValue(const std::optional<std::string>& hostValue) {
  if (!hostValue) return {};
  std::string_view text = trimSpaces(*hostValue);
  if (text.empty()) return {};
  for (std::string_view prefix : {std::string_view("http://"), std::string_view("https://")}) {
    if (asciiLowercased(text.substr(0, prefix.size())) == prefix) text.remove_prefix(prefix.size());
  }
  text = text.substr(0, text.find('/'));

  std::string_view host = text;
  std::optional<std::string_view> portText;
  const std::size_t close = text.find(']');
  // Brackets keep the colons of an IPv6 host apart from the port's: "[::1]:11500" gives host "::1"
  // and port text "11500".
  if (text.starts_with('[') && close != std::string_view::npos) {
    host = text.substr(1, close - 1);
    const std::string_view rest = text.substr(close + 1);
    if (rest.starts_with(':')) portText = rest.substr(1);
  } else if (const std::size_t colon = text.find(':'); colon != std::string_view::npos) {
    // Only a single colon splits off a port; a bare "::1" has more, so all of it is the host.
    if (text.find(':', colon + 1) == std::string_view::npos) {
      host = text.substr(0, colon);
      portText = text.substr(colon + 1);
    }
  }

  // An empty host passes, so ":11500" still sets the port. The host is judged first, so the port
  // of another machine is never looked at.
  if (!host.empty() && !isLocalHost(host)) return {defaultPort, Ignored::otherHost};
  if (portText && !portText->empty()) {
    const auto port = ExtraRunnerPorts::allowedPort(*portText);
    if (!port) return {defaultPort, Ignored::unusablePort};
    return {static_cast<int>(*port), std::nullopt};
  }
  return {};
}

std::optional<std::string_view> OllamaEndpoint::ignoredNote() const {
  if (!ignored) return std::nullopt;
  switch (*ignored) {
    case Ignored::otherHost: return "OLLAMA_HOST names another machine, so it is ignored.";
    case Ignored::unusablePort: return "OLLAMA_HOST has a port Vorbel cannot use, so it is ignored.";
  }
  return std::nullopt;
}

OllamaEndpointCache& OllamaEndpointCache::shared() {
  static OllamaEndpointCache cache;
  return cache;
}

OllamaEndpoint OllamaEndpointCache::current(bool refresh, Time now, const ReadHost& readHost) {
  if (!refresh) {
    std::lock_guard lock(mutex_);
    if (reading_ && now - reading_->first < lifetime) return reading_->second;
  }
  std::optional<std::string> value;
  // A reading that could not be made leaves the value unset, and the resulting default endpoint is
  // stored like any other.
  if (const auto output = readHost()) value = output->text();
  const OllamaEndpoint endpoint = OllamaEndpoint::fromHostValue(value);
  // Callers that read at the same time each store their result, and the last one to get the lock
  // stays.
  std::lock_guard lock(mutex_);
  reading_ = std::make_pair(now, endpoint);
  return endpoint;
}

OllamaEndpoint currentOllamaEndpoint() {
  return OllamaEndpointCache::shared().current(false, std::chrono::system_clock::now(), [] {
    return OllamaEnvironment::live().getenv("OLLAMA_HOST");
  });
}

}  // namespace vorbel
