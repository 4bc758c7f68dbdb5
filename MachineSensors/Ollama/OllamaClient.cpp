/*
 * Asks an Ollama server on a loopback port for its loaded models, installed models and version,
 * and turns the JSON replies into checked values. Each query gets its text from `body`, through
 * the pinned server when there is one and a plain loopback fetch otherwise, then passes it to a
 * static decoder that needs no connection. A failed request or an unusable document gives none for
 * the whole query, while a bad detail inside a model entry costs only that detail.
 */
#include "MachineSensors/Ollama/OllamaClient.h"

#include <atomic>

#include "MachineSensors/LocalServers/LenientJson.h"
#include "MachineSensors/LocalServers/PrintableText.h"
#include "MachineSensors/Ollama/OllamaDetailsReader.h"
#include "Platform/Base/Json.h"
#include "Platform/Base/Log.h"
#include "Platform/Base/Rfc3339.h"

namespace vorbel {

namespace {

using nlohmann::json;
using LenientJson::member;

// Takes exactly 64 lowercase hex digits. Uppercase digits fail, and so does a "sha256:" prefix,
// which makes the text 71 characters long; the model is then kept without a digest.
bool isDigest(std::string_view text) {
  if (text.size() != 64) return false;
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// Only an entry that is no object or has no name is dropped. Sizes that cannot be read become 0,
// and a context length below 1 stays absent, so the caller can tell "unknown" from a real length.
std::optional<OllamaModel> modelOf(const json& entry) {
  if (!entry.is_object()) return std::nullopt;
  const auto name = LenientJson::string(entry, "name");
  if (!name) return std::nullopt;
  OllamaModel model;
  model.name = printablePart(*name, OllamaClient::maxNameCharacters);
  model.sizeBytes = LenientJson::whole<std::uint64_t>(entry, "size").value_or(0);
  model.vramBytes = LenientJson::whole<std::uint64_t>(entry, "size_vram").value_or(0);
  if (const auto expiry = LenientJson::string(entry, "expires_at")) model.expiresAt = OllamaClient::parseExpiry(*expiry);
  if (const auto context = LenientJson::whole<std::int64_t>(entry, "context_length"); context && *context >= 1) {
    model.contextLength = context;
  }
  if (const auto runner = LenientJson::string(entry, "runner")) model.runner = fromRawValue<OllamaRunner>(*runner);
  if (const json* details = member(entry, "details"); details && details->is_object()) {
    model.format = OllamaDetailsReader::cleanLabel(LenientJson::string(*details, "format"));
    model.family = OllamaDetailsReader::cleanLabel(LenientJson::string(*details, "family"));
    model.parameterSize = OllamaDetailsReader::cleanLabel(LenientJson::string(*details, "parameter_size"));
    model.quantization = OllamaDetailsReader::cleanLabel(LenientJson::string(*details, "quantization_level"));
  }
  if (const auto digest = LenientJson::string(entry, "digest"); digest && isDigest(*digest)) model.digest = digest;
  return model;
}

// Once per run: a server that lists too many models keeps doing so on every poll.
void logLeftOut(std::size_t limit) {
  // test_and_set returns the earlier value, so only the first caller gets past it, even with
  // several threads. The flag is shared by all lists: a warning about one also silences a later
  // one with another limit.
  static std::atomic_flag logged;
  if (logged.test_and_set()) return;
  static const Logger logger("ollama");
  logger.warning("Ollama listed more than {} models; the rest are left out", limit);
}

}  // namespace

// A label is kept whole or dropped, never shortened, so a cut-off name cannot pass for a real one.
std::optional<std::string> OllamaDetailsReader::cleanLabel(const std::optional<std::string>& label) {
  if (!label || !isPlainASCIIToken(*label, 16, "._-")) return std::nullopt;
  return label;
}

// A null "models" is a server with no models and gives an empty list; a missing key or another
// type gives none. The limit counts decoded models, not entries, so unusable entries take no
// place. With a limit of 3, three models pass silently, and a further entry of whatever kind ends
// the loop with the warning.
std::optional<std::vector<OllamaModel>> OllamaClient::decodeModels(std::string_view body, std::size_t limit) {
  const auto document = parseJson(body);
  if (!document || !document->is_object()) return std::nullopt;
  const auto models = document->find("models");
  if (models == document->end()) return std::nullopt;  // "No models key"
  std::vector<OllamaModel> found;
  if (models->is_null()) return found;
  if (!models->is_array()) return std::nullopt;
  for (const json& entry : *models) {
    if (found.size() == limit) {
      logLeftOut(limit);
      break;
    }
    if (auto model = modelOf(entry)) found.push_back(std::move(*model));
  }
  return found;
}

// Either remote field marks an entry as remote, and one without a name cannot be listed. A body
// that does not decode gives an empty set, so installedModels then filters nothing out.
std::set<std::string> OllamaClient::decodeRemoteNames(std::string_view body) {
  struct Entry {
    std::optional<std::string> name;
    bool remote = false;
  };
  const auto entries = decodeJson(body, [](const JsonObjectReader& r) {
    return r.optionalArray("models", [](const json& value, const std::string& path) -> std::optional<Entry> {
      if (value.is_null()) return std::nullopt;
      const JsonObjectReader entry(value, path);
      const auto remoteModel = entry.optional<std::string>("remote_model");
      const auto remoteHost = entry.optional<std::string>("remote_host");
      return Entry{entry.optional<std::string>("name"), remoteModel || remoteHost};
    });
  });
  std::set<std::string> names;
  if (!entries || !*entries) return names;
  for (const auto& entry : **entries) {
    if (entry && entry->remote && entry->name) names.insert(*entry->name);
  }
  return names;
}

std::optional<std::string> OllamaClient::decodeVersion(std::string_view body) {
  const auto document = parseJson(body);
  if (!document || !document->is_object()) return std::nullopt;
  const auto version = LenientJson::string(*document, "version");
  if (!version || !isPlainASCIIToken(*version, 32, ".-+")) return std::nullopt;
  return version;
}

// For "2024-06-04T14:38:31.83753-07:00" the first 19 characters are the date and time, the
// fraction becomes 837 ms, and "-07:00" is joined back on for the strict parser. Digits past the
// third are cut, not rounded. The shortest text, 20 characters, leaves one for the zone, such as
// "Z".
std::optional<WallTime> OllamaClient::parseExpiry(std::string_view text) {
  // "2024-06-04T14:38:31.83753-07:00": the fraction is taken apart, the rest read strictly.
  if (text.size() < 20 || text.size() > 64) return std::nullopt;
  std::string whole(text.substr(0, 19));
  std::string_view rest = text.substr(19);
  std::chrono::milliseconds fraction{0};
  if (rest.starts_with('.')) {
    rest.remove_prefix(1);
    std::size_t digits = 0;
    long long value = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') {
      // Only three digits enter the value, so a long fraction cannot overflow it.
      if (digits < 3) value = value * 10 + (rest[digits] - '0');
      ++digits;
    }
    if (digits == 0) return std::nullopt;
    // Pads a short fraction to milliseconds: ".5" gives 5, then 50, then 500.
    for (std::size_t i = digits; i < 3; ++i) value *= 10;
    fraction = std::chrono::milliseconds(value);
    rest.remove_prefix(digits);
  }
  // A zone written without its colon (+0200) is read as +02:00.
  if (rest.size() == 5 && (rest[0] == '+' || rest[0] == '-')) {
    whole += std::string(rest.substr(0, 3)) + ":" + std::string(rest.substr(3));
  } else {
    whole += rest;
  }
  const auto date = Rfc3339::parseWholeSeconds(whole);
  if (!date) return std::nullopt;
  return *date + fraction;
}

// A pinned client never falls back to the plain fetch: when the pinned request fails, the result
// is none. On the plain path, any status but 200 counts as a failure too.
std::optional<std::string> OllamaClient::body(OllamaRoute route, std::stop_token stop) const {
  if (pinned) {
    auto reply = pinned->get(route, FetchLimits{}.timeLimit, stop);
    if (!reply) return std::nullopt;
    return std::move(*reply);
  }
  auto answer = fetchLoopback(loopbackURL(host, port, rawValue(route)), stop);
  if (!answer || answer->status != 200) return std::nullopt;
  return std::move(answer->body);
}

std::optional<std::vector<OllamaModel>> OllamaClient::runningModels(std::stop_token stop) const {
  const auto reply = body(OllamaRoute::running, stop);
  return reply ? decodeModels(*reply, maxLoadedModels) : std::nullopt;
}

// Reads the same reply twice, once for the models and once for the remote names, so both come from
// one moment. The results carry only name and size; every other field keeps its default. `*reply`
// is valid after the check, because models exist only when there was a reply.
std::optional<std::vector<OllamaModel>> OllamaClient::installedModels(std::stop_token stop) const {
  const auto reply = body(OllamaRoute::tags, stop);
  auto models = reply ? decodeModels(*reply) : std::nullopt;
  if (!models) return std::nullopt;
  const std::set<std::string> remote = decodeRemoteNames(*reply);
  std::vector<OllamaModel> installed;
  for (OllamaModel& model : *models) {
    if (remote.contains(model.name)) continue;
    OllamaModel plain;
    plain.name = std::move(model.name);
    plain.sizeBytes = model.sizeBytes;
    installed.push_back(std::move(plain));
  }
  return installed;
}

std::optional<std::string> OllamaClient::version(std::stop_token stop) const {
  const auto reply = body(OllamaRoute::version, stop);
  return reply ? decodeVersion(*reply) : std::nullopt;
}

std::optional<OllamaClient> OllamaClient::pinnedTo(int port, const OllamaLocator& locate) {
  auto server = locate(port);
  if (!server) return std::nullopt;
  // Must be read before the server is moved into the shared pointer below. Copies of the client
  // then share that one server.
  const OllamaHost host = server->host();
  return OllamaClient{port, host, std::make_shared<const OllamaLocalServer>(std::move(*server))};
}

}  // namespace vorbel
