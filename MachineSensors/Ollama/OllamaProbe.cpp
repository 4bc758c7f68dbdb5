/*
 * Reads the running models from the located Ollama process and withholds them when the port turns
 * out to belong to another kind of server. A successful read on an unjudged port triggers two
 * extra requests, whose verdict is stored by port under a mutex; later reads reuse it, and a
 * failed read erases it. The mutex guards just that map and is not held during requests. Whether a
 * port is ruled out is answered from the stored verdict alone, so it reflects the last fetch.
 */
#include "MachineSensors/Ollama/OllamaProbe.h"

#include "MachineSensors/LocalServers/LoopbackFetch.h"
#include "MachineSensors/Ollama/OllamaClient.h"
#include "MachineSensors/Ollama/OllamaHostResolver.h"
#include "Platform/Base/Json.h"
#include "Platform/Base/Task.h"
#include "Platform/Base/TextTransform.h"

namespace vorbel {

// The endpoint function runs anew on each use, so a changed port is picked up by the next call.
std::shared_ptr<OllamaProbe> OllamaProbe::live() {
  return std::make_shared<OllamaProbe>(
      [] { return currentOllamaEndpoint(); },
      [](int port) { return OllamaHostResolver::shared().host(port, std::chrono::system_clock::now()); },
      rememberingLocator([](int port) { return OllamaLocalServer::locate(port); }));
}

// The port is taken once, so the models and the verdict concern the same port even if the endpoint
// changes meanwhile.
std::optional<std::vector<OllamaModel>> OllamaProbe::fetchModels(std::stop_token stop) {
  const int port = endpoint_().port;
  const auto client = OllamaClient::pinnedTo(port, locate_);
  auto models = client ? client->runningModels(stop) : std::nullopt;
  if (!models) {
    std::lock_guard lock(mutex_);
    // Forgetting the verdict makes the next successful read judge the port again, as another
    // program may have taken it over.
    verdicts_.erase(port);
    return std::nullopt;
  }
  {
    std::lock_guard lock(mutex_);
    if (const auto known = verdicts_.find(port); known != verdicts_.end()) {
      if (known->second == Verdict::notOllama) return std::nullopt;
      return models;
    }
  }
  const auto judged = verdict(port, host_(port), stop);
  // Neither route answered, so the models are passed on unjudged and nothing is stored; the next
  // read asks again.
  if (!judged) return models;
  std::lock_guard lock(mutex_);
  verdicts_[port] = *judged;
  if (*judged == Verdict::notOllama) return std::nullopt;
  return models;
}

bool OllamaProbe::isRuledOut() {
  const int port = endpoint_().port;
  std::lock_guard lock(mutex_);
  const auto known = verdicts_.find(port);
  return known != verdicts_.end() && known->second == Verdict::notOllama;
}

bool OllamaProbe::isOllamaListening() const { return locate_(endpoint_().port).has_value(); }

std::optional<OllamaProbe::Verdict> OllamaProbe::verdict(int port, OllamaHost host, std::stop_token stop) {
  std::optional<HttpAnswer> version, models;
  {
    // The version request follows this source instead of its task's own token, so only the
    // caller's stop reaches it. The source and the callback are declared before the task and so
    // outlive it.
    std::stop_source versionStop;
    std::stop_callback forward(stop, [&] { versionStop.request_stop(); });
    Task versionRequest([&](std::stop_token) {
      version = fetchLoopback(loopbackURL(host, port, "/api/extra/version"), versionStop.get_token());
    });
    models = fetchLoopback(loopbackURL(host, port, "/v1/models"), stop);
  }  // waits for the other request
  // One answer is enough to judge, and only a positive sign rules a server out: two 404 replies
  // still give ollama.
  if (!version && !models) return std::nullopt;
  if (version && isKobold(version->status, version->body)) return Verdict::notOllama;
  if (models && listsAppleFoundationModel(models->status, models->body)) return Verdict::notOllama;
  return Verdict::ollama;
}

bool OllamaProbe::isKobold(long status, std::string_view body) {
  if (status != 200) return false;
  const auto document = parseJson(body);
  if (!document || !document->is_object()) return false;
  const auto result = document->find("result");
  if (result == document->end() || !result->is_string()) return false;
  return lowercasedText(result->get<std::string>()).find("kobold") != std::string::npos;
}

// Entries of an unexpected form are skipped, so one odd entry does not hide a match further on.
bool OllamaProbe::listsAppleFoundationModel(long status, std::string_view body) {
  if (status != 200) return false;
  const auto document = parseJson(body);
  if (!document || !document->is_object()) return false;
  const auto data = document->find("data");
  if (data == document->end() || !data->is_array()) return false;
  for (const auto& entry : *data) {
    if (!entry.is_object()) continue;
    const auto id = entry.find("id");
    if (id != entry.end() && id->is_string() && id->get<std::string>() == "apple-foundationmodel") return true;
  }
  return false;
}

}  // namespace vorbel
