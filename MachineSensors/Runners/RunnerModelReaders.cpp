/*
 * Turns the JSON of several kinds of runner into one common reply. The target's kind picks the
 * paths and the decoder, the HTTP status is judged in one place, and a decoder then walks the
 * body, skipping entries it cannot use instead of failing the whole list. Three results stay apart
 * all the way: no reply at all, a refusal, and a list that may be empty because nothing is loaded.
 */
#include "MachineSensors/Runners/RunnerModelReaders.h"

#include <set>

#include "MachineSensors/LocalServers/LenientJson.h"
#include "MachineSensors/LocalServers/PrintableText.h"
#include "MachineSensors/Ollama/OllamaDetailsReader.h"
#include "Platform/Base/TextTransform.h"

namespace vorbel {

namespace {

using nlohmann::json;

constexpr std::size_t kMaxNameCharacters = 200;

// The status rule every route follows: 200 goes on with the body, 401 and 403 are a refusal,
// anything else (or no answer) gives no reply.
struct Routed {
  // At most one of the two members is set. With neither set the read ends without a reply, so
  // callers can return `stop` as it is whenever there is no body.
  std::optional<RunnerModelsReply> stop;  // set when the read ends here with a reply
  std::optional<std::string> body;
};

Routed route(const std::optional<HttpAnswer>& answer) {
  if (!answer) return {};
  if (answer->status == 401 || answer->status == 403) return {RunnerModelsReply::refused(), std::nullopt};
  if (answer->status != 200) return {};
  return {std::nullopt, answer->body};
}

// The array member `key` of an object body; null when the body is no object or lacks it.
const json* requiredArray(const std::optional<json>& body, std::string_view key) {
  const json* array = body ? LenientJson::member(*body, key) : nullptr;
  return array && array->is_array() ? array : nullptr;
}
// The pointer returned above points into the document. Deleting the overload for temporaries makes
// a call with a freshly parsed value fail to compile, where it would otherwise leave a dangling
// pointer.
const json* requiredArray(std::optional<json>&& body, std::string_view key) = delete;

// Zero and negative lengths count as unknown, so a length that is set is at least 1.
std::optional<std::int64_t> contextLength(const json& object, std::string_view key) {
  const auto length = LenientJson::whole<std::int64_t>(object, key);
  return length && *length >= 1 ? length : std::nullopt;
}

std::optional<std::string> cleanLabel(const json& object, std::string_view key) {
  return OllamaDetailsReader::cleanLabel(LenientJson::string(object, key));
}

OllamaModel named(std::string name, std::uint64_t size, std::optional<std::int64_t> context) {
  OllamaModel model;
  model.name = std::move(name);
  model.sizeBytes = size;
  model.contextLength = context;
  return model;
}

// A body that does not decode gives no reply, while one that decodes to an empty list gives a
// reply with no models.
std::optional<RunnerModelsReply> listReply(const Routed& routed,
                                           std::optional<std::vector<OllamaModel>> (*decode)(std::string_view)) {
  if (!routed.body) return routed.stop;
  auto models = decode(*routed.body);
  if (!models) return std::nullopt;
  return RunnerModelsReply::of(std::move(*models));
}

}  // namespace

// With trimming, "/models/a/Tiny.GGUF" becomes "Tiny". The path goes first, then the ending, then
// unprintable characters, and the length limit applies to what is left.
std::optional<std::string> cleanModelName(const std::optional<std::string>& name, bool trimsFilePath) {
  if (!name) return std::nullopt;
  std::string text = *name;
  if (trimsFilePath) {
    if (text.find('/') != std::string::npos) {
      std::vector<std::string_view> pieces = splitText(text, '/');
      // Empty pieces come from doubled or trailing slashes: "a/b/" gives "b", and "/" alone leaves
      // nothing, hence no name.
      std::erase(pieces, std::string_view());
      // The pieces are views into `text`, so the last one is copied out before `text` is
      // overwritten.
      text = pieces.empty() ? std::string() : std::string(pieces.back());
    }
    if (asciiLowercased(text).ends_with(".gguf")) text.resize(text.size() - 5);
  }
  text = printablePart(text, kMaxNameCharacters);
  if (text.empty()) return std::nullopt;
  return text;
}

// The context length comes from the first answer and is handed to every model of the second, since
// the list is decoded with a single length for the whole server.
std::optional<RunnerModelsReply> LlamaServerModels::read(const RunnerPathGet& get) {
  const Routed props = route(get("/props"));
  if (!props.body) return props.stop;
  const auto settings = LenientJson::parse(*props.body);
  if (!settings || !settings->is_object()) return std::nullopt;
  std::optional<std::int64_t> context = LenientJson::whole<std::int64_t>(*settings, "n_ctx");
  // A missing or non-positive top-level value falls back to the default settings: 0 at the top and
  // 4096 there gives 4096.
  if (!context || *context <= 0) {
    const json* defaults = LenientJson::member(*settings, "default_generation_settings");
    context = defaults ? contextLength(*defaults, "n_ctx") : std::nullopt;
  }
  // Only an explicit true counts as sleeping; without the flag the list is asked.
  if (LenientJson::boolean(*settings, "is_sleeping") == true) return RunnerModelsReply::of({});
  const Routed list = route(get("/v1/models"));
  if (!list.body) return list.stop;
  auto found = models(*list.body, context);
  if (!found) return std::nullopt;
  return RunnerModelsReply::of(std::move(*found));
}

// None means the body has no "data" array; entries without a usable name or a "meta" object are
// merely skipped.
std::optional<std::vector<OllamaModel>> LlamaServerModels::models(std::string_view body,
                                                                  std::optional<std::int64_t> contextLength) {
  const auto document = LenientJson::parse(body);
  const json* data = requiredArray(document, "data");
  if (!data) return std::nullopt;
  std::vector<OllamaModel> found;
  for (const json& entry : *data) {
    const auto name = cleanModelName(LenientJson::string(entry, "id"), true);
    const json* meta = LenientJson::member(entry, "meta");
    if (!name || !meta || !meta->is_object()) continue;
    // An entry without a status, or with one that holds no readable value, still counts as loaded.
    // Only a value other than "loaded" drops it.
    if (const json* status = LenientJson::member(entry, "status")) {
      const auto value = LenientJson::string(*status, "value");
      if (value && *value != "loaded") continue;
    }
    found.push_back(named(*name, LenientJson::whole<std::uint64_t>(*meta, "size").value_or(0), contextLength));
  }
  return found;
}

// Gives one record for each loaded instance, not for each model: a model loaded twice with
// contexts 4096 and 8192 appears twice under the same name, and one with no instances does not
// appear.
std::optional<std::vector<OllamaModel>> LMStudioModels::models(std::string_view body) {
  const auto document = LenientJson::parse(body);
  const json* entries = requiredArray(document, "models");
  if (!entries) return std::nullopt;
  std::vector<OllamaModel> found;
  for (const json& entry : *entries) {
    const auto display = LenientJson::string(entry, "display_name");
    // The key stands in only when there is no display name to read. Slashes and file endings stay,
    // as neither is treated as a file path here.
    const auto name = cleanModelName(display ? display : LenientJson::string(entry, "key"), false);
    const json* instances = LenientJson::member(entry, "loaded_instances");
    if (!name || !instances || !instances->is_array()) continue;
    // A list with anything but instance objects does not decode: not loaded.
    if (std::any_of(instances->begin(), instances->end(), [](const json& i) { return !i.is_object(); })) continue;
    OllamaModel model = named(*name, LenientJson::whole<std::uint64_t>(entry, "size_bytes").value_or(0), std::nullopt);
    if (const json* quantization = LenientJson::member(entry, "quantization")) {
      model.quantization = cleanLabel(*quantization, "name");
    }
    model.parameterSize = cleanLabel(entry, "params_string");
    model.format = cleanLabel(entry, "format");
    for (const json& instance : *instances) {
      const json* config = LenientJson::member(instance, "config");
      // Assigned for every instance, even to none, because the record is reused and would
      // otherwise carry over the length of the instance before.
      model.contextLength = config ? contextLength(*config, "context_length") : std::nullopt;
      found.push_back(model);
    }
  }
  return found;
}

std::optional<RunnerModelsReply> OMLXModels::read(const RunnerPathGet& get) {
  const Routed status = route(get("/api/status"));
  if (!status.body) return status.stop;
  const auto state = LenientJson::parse(*status.body);
  if (!state || !state->is_object()) return std::nullopt;
  // Only a count of exactly zero ends the read here. A missing count goes on to the list, which
  // then decides.
  if (LenientJson::whole<std::int64_t>(*state, "models_loaded") == 0) return RunnerModelsReply::of({});
  return listReply(route(get("/v1/models/status")), &OMLXModels::models);
}

std::optional<std::vector<OllamaModel>> OMLXModels::models(std::string_view body) {
  const auto document = LenientJson::parse(body);
  const json* entries = requiredArray(document, "models");
  if (!entries) return std::nullopt;
  std::vector<OllamaModel> found;
  for (const json& entry : *entries) {
    const auto name = cleanModelName(LenientJson::string(entry, "id"), false);
    // A missing "loaded" flag counts as not loaded.
    if (!name || LenientJson::boolean(entry, "loaded") != true) continue;
    const auto actual = LenientJson::whole<std::uint64_t>(entry, "actual_size");
    // A zero actual size is treated like a missing one: actual 0 and estimated 4000 gives 4000,
    // and with neither the size is 0.
    const std::uint64_t size = actual && *actual != 0 ? *actual : LenientJson::whole<std::uint64_t>(entry, "estimated_size").value_or(0);
    found.push_back(named(*name, size, contextLength(entry, "model_context_length")));
  }
  return found;
}

std::optional<std::vector<OllamaModel>> MLXVLMModels::models(std::string_view body) {
  const auto document = LenientJson::parse(body);
  const json* loaded = document && document->is_object() ? LenientJson::member(*document, "loaded_models") : nullptr;
  if (!loaded) return std::nullopt;  // "No loaded_models"
  // Groups: an object of group objects (taken in key order), else a list of model names.
  std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> groups;  // model, kind
  const auto isObject = [](const json& value) { return value.is_object(); };
  const auto isString = [](const json& value) { return value.is_string(); };
  // An empty object or array passes these checks and leads to an empty list, meaning nothing is
  // loaded. A single member of the wrong type rejects the whole body.
  if (loaded->is_object() && std::all_of(loaded->begin(), loaded->end(), isObject)) {
    for (const auto& [key, group] : loaded->items()) {
      groups.emplace_back(LenientJson::string(group, "model"), LenientJson::string(group, "model_kind"));
    }
  } else if (loaded->is_array() && std::all_of(loaded->begin(), loaded->end(), isString)) {
    for (const json& model : *loaded) groups.emplace_back(model.get<std::string>(), std::nullopt);
  } else {
    return std::nullopt;
  }
  std::optional<std::int64_t> context = LenientJson::whole<std::int64_t>(*document, "effective_context_limit");
  // The loaded context size is used only when the effective limit is missing or not positive.
  if (!context || *context <= 0) context = contextLength(*document, "loaded_context_size");
  std::vector<OllamaModel> found;
  std::set<std::string> taken;
  for (const auto& [model, kind] : groups) {
    const auto name = cleanModelName(model, true);
    // Duplicates are judged by the cleaned name: "/a/m" and "/b/m" both become "m", and only the
    // first group is kept, with its kind.
    if (!name || !taken.insert(*name).second) continue;
    // A group without a kind is taken as text generation; other kinds get no context length. The
    // size stays 0 because none is read from this body.
    const bool text = !kind || *kind == "text_generation";
    found.push_back(named(*name, 0, text ? context : std::nullopt));
  }
  return found;
}

std::optional<RunnerModelsReply> readRunnerModels(const RunnerModelTarget& target, const RunnerPathGet& get) {
  switch (target.kind) {
    case RunnerKind::ollama: return std::nullopt;
    case RunnerKind::llamaServer: return LlamaServerModels::read(get);
    case RunnerKind::lmStudio: return listReply(route(get("/api/v1/models")), &LMStudioModels::models);
    case RunnerKind::omlx: return OMLXModels::read(get);
    case RunnerKind::mlxVlm: return listReply(route(get("/health")), &MLXVLMModels::models);
  }
  return std::nullopt;
}

std::optional<RunnerModelsReply> readRunnerModels(const RunnerModelTarget& target, std::stop_token stop) {
  // The lambda holds `target` and `stop` by reference, which is enough because the readers call it
  // only before they return.
  return readRunnerModels(target, [&](std::string_view path) {
    return liveLoopbackGet(loopbackURL(target.host, target.port, path), stop);
  });
}

}  // namespace vorbel
