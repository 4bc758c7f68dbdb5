/*
 * Asks a llama-server for its health, properties and slots through the supplied fetch function,
 * and turns each reply into a small value or nothing. A supervised engine must first be shown to
 * serve the expected model, and a single bad slot refuses its whole reply; for a stand-alone
 * server bad slots are just left out. The calls keep nothing between them.
 */
#include "MachineSensors/Runners/LlamaServerClient.h"

#include <set>

#include "MachineSensors/LocalServers/LenientJson.h"

namespace vorbel {

namespace {

using nlohmann::json;

// Such a server is there but denies access, so the callers report it as locked and not as a
// missing answer.
bool refused(long status) { return status == 401 || status == 403; }

// A member that is present must have the right type, or the whole reply is refused.
template <class Check>
bool wellTyped(const json& object, std::string_view key, Check check) {
  const json* value = LenientJson::member(object, key);
  return !value || check(*value);
}

// An element without a valid id or busy flag gives nothing. A busy slot whose first next_token
// entry has n_decoded 12 gets decoded 12; with -1 or no count it gets decoded 0 and hasCounter
// false, which keeps an unknown count apart from a real zero.
std::optional<LlamaSlot> slotOf(const json& element) {
  const auto id = LenientJson::whole<std::int64_t>(element, "id");
  const auto processing = LenientJson::boolean(element, "is_processing");
  if (!id || !processing) return std::nullopt;
  LlamaSlot slot;
  slot.id = *id;
  slot.isProcessing = *processing;
  slot.taskID = LenientJson::whole<std::int64_t>(element, "id_task");
  std::optional<std::int64_t> count;
  if (const json* next = LenientJson::member(element, "next_token"); next && next->is_array() && !next->empty()) {
    count = LenientJson::whole<std::int64_t>(next->front(), "n_decoded");
  }
  slot.decoded = count && *count > 0 ? *count : 0;
  slot.hasCounter = !slot.isProcessing || (count && *count >= 0);
  return slot;
}

// The strict reading of an engine's slots: complete, distinct ids, every busy slot counted.
bool isStrictlyValid(const std::vector<std::optional<LlamaSlot>>& elements) {
  if (elements.empty()) return false;
  std::set<std::int64_t> ids;
  for (const auto& slot : elements) {
    // The insertion fails for an id already seen, so ids 0, 1, 1 refuse the reply.
    if (!slot || slot->id < 0 || !ids.insert(slot->id).second) return false;
    if (slot->isProcessing && (!slot->taskID || *slot->taskID < 0 || !slot->hasCounter)) return false;
  }
  return true;
}

}  // namespace

bool LlamaServerClient::health(std::stop_token stop) const {
  const auto answer = fetch(Route::health, stop);
  if (!answer || answer->status != 200) return false;
  const auto body = LenientJson::parse(answer->body);
  return body && LenientJson::string(*body, "status") == "ok";
}

std::optional<LlamaPropsReply> LlamaServerClient::props(std::stop_token stop) const {
  const auto answer = fetch(Route::props, stop);
  if (!answer) return std::nullopt;
  if (refused(answer->status)) return LlamaPropsReply{LlamaPropsReply::Kind::locked};
  if (answer->status != 200) return std::nullopt;
  const auto body = LenientJson::parse(answer->body);
  // An absent member passes here, but one of the wrong type, such as "is_sleeping": "yes", refuses
  // the reply.
  if (!body || !body->is_object() || !wellTyped(*body, "is_sleeping", [](const json& v) { return v.is_boolean(); }) ||
      !wellTyped(*body, "total_slots", [](const json& v) { return LenientJson::whole<std::int64_t>(v).has_value(); })) {
    return std::nullopt;
  }
  const auto sleeping = LenientJson::boolean(*body, "is_sleeping");
  // Decided before the slot count is demanded, so a sleeping engine needs none.
  if (sleeping == true) return LlamaPropsReply{LlamaPropsReply::Kind::sleeping};
  if (!supervised) return LlamaPropsReply{LlamaPropsReply::Kind::awake};
  const auto total = LenientJson::whole<std::int64_t>(*body, "total_slots");
  // A supervised engine must say outright that it isn't sleeping and have at least one slot; a
  // stand-alone server has already passed as awake without either.
  if (!sleeping || !total || *total < 1) return std::nullopt;
  return LlamaPropsReply{LlamaPropsReply::Kind::awakeWithSlots, *total};
}

std::optional<LlamaSlotsReply> LlamaServerClient::slots(std::stop_token stop) const {
  // Checked anew before every slots request, because the supervisor may have changed models since
  // the last one. Without an expected digest nothing is asked.
  if (supervised) {
    if (!expectedDigest) return std::nullopt;
    const auto residency = fetch(Route::residency, stop);
    if (!residency || residency->status != 200 || !servesOnly(residency->body, *expectedDigest)) return std::nullopt;
  }
  const auto answer = fetch(Route::slots, stop);
  if (!answer) return std::nullopt;
  if (refused(answer->status)) return LlamaSlotsReply{LlamaSlotsReply::Kind::locked, {}};
  if (answer->status == 501) return LlamaSlotsReply{LlamaSlotsReply::Kind::closed, {}};
  if (answer->status != 200) return std::nullopt;
  const auto elements = decodeSlots(answer->body);
  if (!elements) return std::nullopt;
  // This must come before the loop below, which drops the invalid elements that the strict check
  // looks for.
  if (supervised && !isStrictlyValid(*elements)) return std::nullopt;
  LlamaSlotsReply reply;
  for (const auto& slot : *elements) {
    if (slot) reply.slots.push_back(*slot);
  }
  // An empty array, or one with only invalid elements, counts as no answer, so a reply of kind
  // slots has at least one slot.
  if (reply.slots.empty()) return std::nullopt;
  return reply;
}

std::optional<std::vector<std::optional<LlamaSlot>>> LlamaServerClient::decodeSlots(std::string_view body) {
  const auto document = LenientJson::parse(body);
  if (!document || !document->is_array()) return std::nullopt;
  std::vector<std::optional<LlamaSlot>> slots;
  slots.reserve(document->size());
  for (const json& element : *document) slots.push_back(slotOf(element));
  return slots;
}

bool LlamaServerClient::servesOnly(std::string_view residencyBody, const std::string& digest) {
  const auto body = LenientJson::parse(residencyBody);
  // The pointer leads into the parsed body, which must stay alive while it is used.
  const json* models = body ? LenientJson::member(*body, "models") : nullptr;
  if (!models || !models->is_array()) return false;
  for (const json& model : *models) {  // every entry must carry both texts, or the reply is refused
    if (!LenientJson::string(model, "runner") || !LenientJson::string(model, "digest")) return false;
  }
  // An empty list gets through the loop, so the size is tested before front() is called. Two
  // models fail even when one has the right digest.
  return models->size() == 1 && LenientJson::string(models->front(), "runner") == "llamacpp" &&
         LenientJson::string(models->front(), "digest") == digest;
}

}  // namespace vorbel
