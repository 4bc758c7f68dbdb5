/*
 * Turns test requests into JSON and Ollama's replies into small typed values, throwing
 * SpeedTestError for a reply that cannot be used. A tags reply yields the installed model or the
 * names of the local ones, a show reply yields the model's abilities and labels, and each line of
 * a generation passes through Wire, where every key is optional, before frame checks it and sorts
 * it into text, final line or error. The functions keep no state between calls, so joining lines
 * into a run is left to the caller.
 */
#include "SpeedTestEngine/SpeedTestReplies.h"

#include <algorithm>
#include <cmath>

#include "MachineSensors/Ollama/OllamaDetailsReader.h"
#include "MachineSensors/Ollama/OllamaReplies.h"
#include "Platform/Base/Json.h"

namespace vorbel {

std::string GenerateBody::json() const {
  nlohmann::json options_ = JsonObjectWriter()
                                .set("num_ctx", options.numCtx)
                                .set("num_predict", options.numPredict)
                                .set("temperature", options.temperature)
                                .set("seed", options.seed)
                                .json();
  nlohmann::json body = JsonObjectWriter()
                            .set("model", model)
                            .set("prompt", prompt)
                            .set("stream", stream)
                            .set("think", think)
                            .json();
  // Ollama expects the sampling settings in a nested object, so they are built apart and moved in
  // last.
  body["options"] = std::move(options_);
  // A body that cannot be encoded becomes an empty object instead of an error.
  return encodeJson(body).value_or("{}");
}

std::string UnloadBody::json() const {
  return encodeJson(JsonObjectWriter().set("model", model).set("keep_alive", keepAlive).json()).value_or("{}");
}

namespace SpeedTestReplies {
namespace {

using nlohmann::json;

// A streamed line, every key optional; a present key of another type fails the whole line.
struct Wire {
  std::optional<std::string> model;
  std::optional<std::string> response;
  std::optional<bool> done;
  std::optional<std::string> doneReason;
  std::optional<std::string> error;
  std::optional<std::string> remoteHost;
  std::optional<std::uint64_t> loadDuration;
  // Counts are signed so that frame can see a negative number and refuse the line.
  std::optional<std::int64_t> promptEvalCount;
  std::optional<std::int64_t> promptEvalCachedCount;
  std::optional<std::uint64_t> promptEvalDuration;
  std::optional<std::int64_t> evalCount;
  std::optional<std::uint64_t> evalDuration;
};

Wire decodeWire(const JsonObjectReader& r) {
  Wire w;
  w.model = r.optional<std::string>("model");
  w.response = r.optional<std::string>("response");
  w.done = r.optional<bool>("done");
  w.doneReason = r.optional<std::string>("done_reason");
  w.error = r.optional<std::string>("error");
  w.remoteHost = r.optional<std::string>("remote_host");
  w.loadDuration = r.optional<std::uint64_t>("load_duration");
  w.promptEvalCount = r.optional<std::int64_t>("prompt_eval_count");
  w.promptEvalCachedCount = r.optional<std::int64_t>("prompt_eval_cached_count");
  w.promptEvalDuration = r.optional<std::uint64_t>("prompt_eval_duration");
  w.evalCount = r.optional<std::int64_t>("eval_count");
  w.evalDuration = r.optional<std::uint64_t>("eval_duration");
  return w;
}

bool isWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Anything other than white space and newlines (Unicode spaces count as text: rare, harmless).
bool isVisible(const std::optional<std::string>& text) {
  return text && std::any_of(text->begin(), text->end(), [](char c) { return !isWhiteSpace(c); });
}

bool notNegative(const std::optional<std::int64_t>& count) { return !count || *count >= 0; }

std::vector<OllamaModel> installedList(std::string_view tagsBody) {
  auto models = OllamaReplies::models(tagsBody);
  if (!models) throw SpeedTestError::badReply(OllamaRoute::tags);
  return std::move(*models);
}

// The whole number a JSON number holds (8 and 8.0 alike); none otherwise.
std::optional<std::int64_t> integerValue(const nlohmann::ordered_json& value) {
  if (value.is_number_integer()) {
    // Clamped, because converting a larger unsigned value to a signed one would turn it negative.
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) return INT64_MAX;
    return value.get<std::int64_t>();
  }
  if (value.is_number_float()) {
    const double number = value.get<double>();
    // The bound of 9e18 lies just under 2^63, about 9.22e18, so the cast below cannot overflow.
    // 8.0 passes, while 8.5 fails the floor comparison.
    if (std::isfinite(number) && number == std::floor(number) && std::abs(number) < 9e18) {
      return static_cast<std::int64_t>(number);
    }
  }
  return std::nullopt;
}

// A model that reads only some of its experts per token: the first key ending in
// ".expert_count" above 1 whose sibling "expert_used_count" is smaller decides.
std::optional<bool> mixtureOfExperts(std::string_view showBody) {
  // An ordered document keeps the keys as the reply lists them, which is what makes "first"
  // meaningful; the default json type would sort them. Parsing without exceptions gives a
  // discarded value for malformed text.
  const auto document = nlohmann::ordered_json::parse(showBody, nullptr, false);
  if (document.is_discarded() || !document.is_object()) return std::nullopt;
  const auto info = document.find("model_info");
  // Without usable model information the answer is unknown, not false. False is kept for a model
  // whose information is there but names no expert count above 1.
  if (info == document.end() || !info->is_object() || info->empty()) return std::nullopt;
  constexpr std::string_view suffix = "expert_count";
  for (const auto& [key, value] : info->items()) {
    if (!std::string_view(key).ends_with(".expert_count")) continue;
    const auto experts = integerValue(value);
    if (!experts || *experts <= 1) continue;
    // The suffix has no leading dot, so the dot stays in the prefix: "llama.expert_count" is cut
    // to "llama." and becomes "llama.expert_used_count".
    const std::string sibling = key.substr(0, key.size() - suffix.size()) + "expert_used_count";
    const auto used = info->find(sibling);
    const auto usedCount = used == info->end() ? std::nullopt : integerValue(*used);
    // With 8 experts, 2 used gives true and 8 used gives false. A missing or fractional used count
    // also gives false, and later keys are not looked at.
    return usedCount && *usedCount < *experts;
  }
  return false;
}

std::optional<std::string> label(const json& details, const char* key) {
  const auto member = details.find(key);
  if (member == details.end() || !member->is_string()) return std::nullopt;
  return OllamaDetailsReader::cleanLabel(member->get<std::string>());
}

}  // namespace

Frame frame(std::string_view line, std::string_view model) {
  const auto wire = decodeJson(line, decodeWire);
  if (!wire) throw SpeedTestError::badReply(OllamaRoute::generate);
  // Tested before the other fields, because an error line may carry neither model nor done and
  // would otherwise be refused as a bad reply.
  if (wire->error) return Frame::error();
  // An absent model compares unequal and fails, as does a line that names a remote host. Absent
  // counters pass; only negative ones are refused.
  const bool wellFormed = wire->done && wire->model == model && !wire->remoteHost && notNegative(wire->promptEvalCount) &&
                          notNegative(wire->promptEvalCachedCount) && notNegative(wire->evalCount);
  if (!wellFormed) throw SpeedTestError::badReply(OllamaRoute::generate);
  const bool visible = isVisible(wire->response);
  if (!*wire->done) return Frame::text(visible);
  return Frame::finished({wire->doneReason, visible, wire->loadDuration, wire->promptEvalCount,
                          wire->promptEvalCachedCount, wire->promptEvalDuration, wire->evalCount, wire->evalDuration});
}

Installed installed(std::string_view tagsBody, std::string_view model) {
  const std::vector<OllamaModel> models = installedList(tagsBody);
  // The name must match exactly, tag included.
  const auto match = std::find_if(models.begin(), models.end(), [&](const OllamaModel& m) { return m.name == model; });
  if (match == models.end()) throw SpeedTestError::of(SpeedTestError::Kind::modelNotInstalled);
  if (OllamaReplies::remoteNames(tagsBody).contains(match->name)) throw SpeedTestError::of(SpeedTestError::Kind::cloudModel);
  // Checked last, so a missing or remote model is reported as such even when its digest is absent
  // too.
  if (!match->digest) throw SpeedTestError::badReply(OllamaRoute::tags);
  return {match->name, *match->digest, match->sizeBytes, match->quantization, match->parameterSize};
}

std::vector<std::string> localModelNames(std::string_view tagsBody) {
  const std::vector<OllamaModel> models = installedList(tagsBody);
  // The same body is read a second time, since the remote names come from a separate reader.
  const std::set<std::string> remote = OllamaReplies::remoteNames(tagsBody);
  std::vector<std::string> names;
  for (const OllamaModel& model : models) {
    if (!remote.contains(model.name)) names.push_back(model.name);
  }
  return names;
}

ModelCard modelCard(std::string_view showBody) {
  const auto document = parseJson(showBody);
  if (!document || !document->is_object()) throw SpeedTestError::badReply(OllamaRoute::show);
  ModelCard card;
  if (const auto capabilities = document->find("capabilities");
      capabilities != document->end() && capabilities->is_array()) {
    // Runs only when the reply has a capabilities array. Without one the defaults stand, so the
    // model counts as able to generate but not to think; an empty array clears both.
    const auto has = [&](std::string_view wanted) {
      return std::any_of(capabilities->begin(), capabilities->end(),
                         [&](const json& c) { return c.is_string() && c.get<std::string>() == wanted; });
    };
    card.canGenerate = has("completion");
    card.canThink = has("thinking");
  }
  if (const auto details = document->find("details"); details != document->end() && details->is_object()) {
    card.runner = label(*details, "runner");
    card.quantization = label(*details, "quantization_level");
    card.parameterSize = label(*details, "parameter_size");
  }
  // Takes the raw text again because it needs the keys in their original order.
  card.mixtureOfExperts = mixtureOfExperts(showBody);
  return card;
}

}  // namespace SpeedTestReplies
}  // namespace vorbel
