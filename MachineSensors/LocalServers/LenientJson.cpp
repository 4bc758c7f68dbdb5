/*
 * Gets typed members out of parsed JSON; `string` and `boolean` both go through `member`, so
 * absent, null and mistyped values all end as nullopt.
 */
#include "MachineSensors/LocalServers/LenientJson.h"

#include "Platform/Base/Json.h"

namespace vorbel::LenientJson {

std::optional<nlohmann::json> parse(std::string_view body, std::size_t maxBytes) {
  auto document = parseJson(body, JsonLimits{.maxBytes = maxBytes});
  if (!document) return std::nullopt;
  return std::move(*document);
}

// The pointer refers into `object`, so it is good only while that document lives and the member
// stays in place. For {"a":null}, `member` gives nullptr for "a" while `hasKey` gives true.
const nlohmann::json* member(const nlohmann::json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  return found == object.end() || found->is_null() ? nullptr : &*found;
}

bool hasKey(const nlohmann::json& object, std::string_view key) {
  return object.is_object() && object.find(key) != object.end();
}

std::optional<std::string> string(const nlohmann::json& object, std::string_view key) {
  const nlohmann::json* value = member(object, key);
  if (!value || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

std::optional<bool> boolean(const nlohmann::json& object, std::string_view key) {
  const nlohmann::json* value = member(object, key);
  if (!value || !value->is_boolean()) return std::nullopt;
  return value->get<bool>();
}

}  // namespace vorbel::LenientJson
