#pragma once
// Reads the local Ollama server's HTTP API: the running models ("/api/ps"), the installed ones
// ("/api/tags") and the version ("/api/version"). Every field kept is cleaned first; any failure
// gives nothing, which callers take as Ollama not being there.
//
// The monitoring reads use the pinned client: they go only to the user's own Ollama process
// found listening on the port, over a connection checked to be accepted by it, so another
// program holding Ollama's port never feeds the readings.
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "MachineSensors/LocalServers/LoopbackFetch.h"
#include "MachineSensors/LocalServers/OllamaHost.h"
#include "MachineSensors/Ollama/OllamaLocalServer.h"
#include "Platform/Base/WallTime.h"
#include "ZidedezUzar/Snapshot/OllamaModel.h"

namespace vorbel {

struct OllamaClient {
  int port = 11434;
  OllamaHost host = OllamaHost::ipv4;
  // When present, every read goes over this connection instead of a plain GET to host and port.
  std::shared_ptr<const OllamaTransport> pinned;

  // Model names reach the user interface, notifications and files: a name is cleaned to its
  // printable characters, at most this many.
  static constexpr std::size_t maxNameCharacters = 200;
  // A reply lists at most this many models; entries past it are left out. Every loaded model
  // holds memory (Ollama keeps three per GPU by default), so dozens is already beyond any
  // machine; every installed one takes gigabytes of disk, so a thousand would fill terabytes.
  // Longer lists only come from a broken or hostile server, and each entry costs every poll.
  static constexpr std::size_t maxLoadedModels = 64;
  static constexpr std::size_t maxInstalledModels = 1024;

  // The running models, possibly none; nothing when the server did not answer them.
  std::optional<std::vector<OllamaModel>> runningModels(std::stop_token stop = {}) const;
  // The installed models with only their names and sizes; cloud models, which only name a
  // model run elsewhere, are left out.
  std::optional<std::vector<OllamaModel>> installedModels(std::stop_token stop = {}) const;
  std::optional<std::string> version(std::stop_token stop = {}) const;

  // The client pinned to the user's own Ollama listening on `port`; none when no such process
  // listens there, so nothing at all is sent to whatever holds the port.
  static std::optional<OllamaClient> pinnedTo(int port, const OllamaLocator& locate);

  // The models of a "/api/ps" or "/api/tags" body. One bad entry never spoils the list: an entry
  // without a usable name is left out, other unusable fields stay absent (sizes 0). Models past
  // `limit` are left out (logged once).
  static std::optional<std::vector<OllamaModel>> decodeModels(std::string_view body,
                                                              std::size_t limit = maxInstalledModels);
  // The names of the entries of a "/api/tags" body that stand for a model run elsewhere (they
  // name a remote model or host). Never fails: an unreadable body names none.
  static std::set<std::string> decodeRemoteNames(std::string_view body);
  // The version of a "/api/version" body: 1 to 32 ASCII letters, digits, ".", "-" or "+".
  static std::optional<std::string> decodeVersion(std::string_view body);
  // An ISO 8601 date with a time zone, with or without fractional seconds.
  static std::optional<WallTime> parseExpiry(std::string_view text);

 private:
  std::optional<std::string> body(OllamaRoute route, std::stop_token stop) const;
};

}  // namespace vorbel
