#pragma once
// One reading of Ollama's startup settings from its launch environment.
#include <map>
#include <set>
#include <string>

#include "ZidedezUzar/LocalAI/OllamaSetting.h"

namespace vorbel {

struct OllamaSettingsReading {
  // Settings that are set, with their text less one trailing line break; never empty, no control
  // characters.
  std::map<OllamaSetting, std::string> values;
  // Settings whose reading failed. A setting is in at most one of the two.
  std::set<OllamaSetting> failed;

  // Nothing could be read: no values, every setting failed.
  static OllamaSettingsReading unreadable() {
    constexpr auto all = allCases<OllamaSetting>();
    return OllamaSettingsReading{{}, std::set<OllamaSetting>(all.begin(), all.end())};
  }

  bool operator==(const OllamaSettingsReading&) const = default;
};

}  // namespace vorbel
