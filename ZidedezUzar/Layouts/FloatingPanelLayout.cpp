/*
 * Turns panel layouts into JSON and back, and supplies the built-in ones. Reading goes through
 * small helpers, one per kind of member, that give nothing or a default for a missing or mistyped
 * key, so a bad optional value costs only its own setting. Item lists read from JSON pass through
 * withoutRepeats, which keeps each cell unique within a layout.
 */
#include "ZidedezUzar/Layouts/FloatingPanelLayout.h"

#include "Platform/Base/Json.h"

#include <algorithm>
#include <unordered_set>

namespace vorbel {

namespace {

using Special = FloatingPanelItem::Special;
FloatingPanelItem stat(MenuBarItem item) { return FloatingPanelItem::stat(item); }

// The pointer refers to text inside `object`, so it may be used only while that JSON value lives
// unchanged.
const std::string* stringMember(const nlohmann::json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return nullptr;
  return &found->get_ref<const std::string&>();
}

// The raw value of a string member, if it names a case.
template <RawValueEnum E>
std::optional<E> enumMember(const nlohmann::json& object, const char* key) {
  const std::string* text = stringMember(object, key);
  if (!text) return std::nullopt;
  return fromRawValue<E>(*text);
}

std::optional<bool> boolMember(const nlohmann::json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_boolean()) return std::nullopt;
  return found->get<bool>();
}

// Strings that name no cell are skipped one by one, unlike elements of another type. ["warnings",
// "?", "warnings"] gives a single cell, while ["warnings", 3] gives an empty list.
std::vector<FloatingPanelItem> itemsMember(const nlohmann::json& object) {
  const auto found = object.find("items");
  if (found == object.end() || !found->is_array()) return {};
  std::vector<FloatingPanelItem> items;
  for (const nlohmann::json& element : *found) {
    if (!element.is_string()) return {};  // not all strings: no items at all
    if (auto item = FloatingPanelItem::fromID(element.get_ref<const std::string&>())) {
      items.push_back(*item);
    }
  }
  return withoutRepeats(items);
}

FloatingPanelSize sizeMember(const nlohmann::json& object) {
  const auto found = object.find("size");
  // A number written with a decimal point, even 120.0, is held as floating point and so reads as
  // the standard size.
  if (found == object.end() || !found->is_number_integer()) return FloatingPanelSize::standard;
  return FloatingPanelSize::fromSaved(&*found);
}

}  // namespace

std::vector<FloatingPanelItem> withoutRepeats(const std::vector<FloatingPanelItem>& items) {
  std::vector<FloatingPanelItem> kept;
  std::unordered_set<FloatingPanelItem> seen;
  for (const FloatingPanelItem& item : items) {
    // The insert reports false for a cell already seen, so the kept cells stay in the order of
    // their first appearance.
    if (seen.insert(item).second) kept.push_back(item);
  }
  return kept;
}

// A new field that the user can edit must be added to this comparison, or a change to it would
// still count as the same content.
bool FloatingPanelLayout::hasSameContent(const FloatingPanelLayout& other) const {
  return name == other.name && items == other.items && shape == other.shape &&
         size == other.size && labels == other.labels && showsName == other.showsName &&
         heatFilter == other.heatFilter;
}

bool FloatingPanelLayout::canMove(const FloatingPanelItem& item, int offset) const {
  const auto found = std::find(items.begin(), items.end(), item);
  if (found == items.end()) return false;
  // Widened before adding, so an extreme offset cannot overflow int. For the first of three items,
  // offsets 0 to 2 are allowed, while -1 and 3 are not.
  const long long target = (found - items.begin()) + static_cast<long long>(offset);
  return target >= 0 && target < static_cast<long long>(items.size());
}

nlohmann::json FloatingPanelLayout::jsonObject() const {
  nlohmann::json itemIDs = nlohmann::json::array();
  for (const FloatingPanelItem& item : items) itemIDs.push_back(item.id());
  nlohmann::json object = {
      {"id", id},
      {"name", name},
      {"items", std::move(itemIDs)},
      {"shape", rawValue(shape)},
      {"size", size.percent()},
      {"labels", rawValue(labels)},
      {"showsName", showsName},
      {"isEdited", isEdited},
  };
  // Leaving the key out loses nothing, since fromJsonObject reads a missing one as `all`.
  if (heatFilter != HeatFilter::all) object["heatFilter"] = rawValue(heatFilter);
  if (builtIn) object["builtIn"] = rawValue(*builtIn);
  return object;
}

std::optional<FloatingPanelLayout> FloatingPanelLayout::fromJsonObject(const nlohmann::json& object) {
  if (!object.is_object()) return std::nullopt;
  const std::string* id = stringMember(object, "id");
  const std::string* name = stringMember(object, "name");
  // Only presence and type are checked, so an empty text or an id that another layout also uses is
  // accepted here.
  if (!id || !name) return std::nullopt;

  FloatingPanelLayout layout;
  layout.id = *id;
  layout.name = *name;
  layout.items = itemsMember(object);
  layout.shape = enumMember<FloatingPanelShape>(object, "shape").value_or(FloatingPanelShape::row);
  layout.size = sizeMember(object);
  layout.labels = enumMember<LabelMode>(object, "labels").value_or(LabelMode::both);
  layout.showsName = boolMember(object, "showsName").value_or(true);
  layout.heatFilter = enumMember<HeatFilter>(object, "heatFilter").value_or(HeatFilter::all);
  // A text that matches no built-in leaves this empty, and the layout then counts as the user's
  // own. It has to be set before isEdited, which depends on it.
  layout.builtIn = enumMember<FloatingPanelBuiltIn>(object, "builtIn");
  // Only a built-in can be edited; a user layout always reads as unedited.
  layout.isEdited = layout.builtIn && boolMember(object, "isEdited").value_or(false);
  return layout;
}

// Fields not set here keep the struct's defaults: a row, both labels, the name shown, the heat
// filter at `all`, and not edited. The order of `items` is part of the definition, because
// hasSameContent compares the lists in order.
FloatingPanelLayout definition(FloatingPanelBuiltIn builtIn) {
  FloatingPanelLayout layout;
  layout.id = std::string(rawValue(builtIn));
  layout.builtIn = builtIn;
  switch (builtIn) {
    case FloatingPanelBuiltIn::localAI:
      layout.name = "AI models";
      layout.items = {Special::modelAndContext, Special::runnerState, Special::runnerSpeed,
                      stat(MenuBarItem::gpuMemory), stat(MenuBarItem::memoryPressure),
                      Special::warnings};
      layout.shape = FloatingPanelShape::column;
      break;
    case FloatingPanelBuiltIn::general:
      layout.name = "General";
      layout.items = {Special::thermalPressure, stat(MenuBarItem::memoryPressure),
                      stat(MenuBarItem::cpuLoad), stat(MenuBarItem::gpuLoad),
                      stat(MenuBarItem::power)};
      break;
    case FloatingPanelBuiltIn::onBattery:
      layout.name = "On battery";
      layout.items = {stat(MenuBarItem::batteryPower), Special::timeLeft, Special::lowPowerMode,
                      stat(MenuBarItem::cpuLoad)};
      break;
    case FloatingPanelBuiltIn::heat:
      layout.name = "Heat";
      layout.items = {Special::thermalPressure, stat(MenuBarItem::fans), Special::hottestTemp,
                      stat(MenuBarItem::power)};
      break;
  }
  return layout;
}

}  // namespace vorbel
