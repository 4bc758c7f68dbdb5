#pragma once
// A placed widget's stored configuration (each choice's raw value under its parameter's name)
// and how the configuration editor offers one choice.
#include "Platform/Base/RawValueEnum.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorbel {

using WidgetConfiguration = std::map<std::string, std::string>;

struct IntentOption {
  std::string rawValue;
  std::string displayName;
  bool operator==(const IntentOption&) const = default;
};

struct IntentParameter {
  std::string name;   // the key in the stored configuration
  std::string title;  // the editor's label
  std::string typeTitle;
  std::string defaultValue;  // a raw value
  std::vector<IntentOption> options;
  bool operator==(const IntentParameter&) const = default;
};

// The parameter of one choice list, with every case offered in order.
template <RawValueEnum E>
IntentParameter intentParameter(std::string name, std::string title, E defaultValue) {
  IntentParameter parameter{std::move(name), std::move(title), std::string(typeDisplayName(defaultValue)),
                            std::string(rawValue(defaultValue)), {}};
  for (E choice : allCases<E>()) parameter.options.push_back({std::string(rawValue(choice)), std::string(displayName(choice))});
  return parameter;
}

// The stored choice under `name`: the default when nothing is stored, none when the stored text
// is no raw value of the list (raw values are compared exactly).
template <RawValueEnum E>
std::optional<E> storedChoice(const WidgetConfiguration& configuration, const std::string& name, E defaultValue) {
  const auto found = configuration.find(name);
  if (found == configuration.end()) return defaultValue;
  return fromRawValue<E>(found->second);
}

}  // namespace vorbel
