#pragma once
// What the AI models page reads of the local Ollama server beyond the once-a-second sample, and
// what it asks for: a small interface so the page and its tests do not depend on how the
// details are read. Main thread only; reading the details registers an observation.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "ZidedezUzar/LocalAI/KVCacheShape.h"
#include "ZidedezUzar/LocalAI/OllamaSettingsReading.h"
#include "ZidedezUzar/Snapshot/OllamaStats.h"

namespace vorbel {

struct OllamaDetailsReading {
  static constexpr std::int64_t defaultPort = 11434;

  std::optional<std::string> version;
  std::optional<OllamaStats> installed;
  std::map<std::string, KVCacheShape> installedCaches;
  std::optional<OllamaSettingsReading> settings;
  std::int64_t port = defaultPort;
  std::optional<std::string> portNote;  // why OLLAMA_HOST was not followed

  bool operator==(const OllamaDetailsReading&) const = default;
};

class OllamaDetailsSource {
 public:
  virtual ~OllamaDetailsSource() = default;
  virtual OllamaDetailsReading reading() const = 0;
  // Reads the server's settings and endpoint again unless such a read runs already.
  virtual void askSettings() = 0;
  // Reads the installed list when allowed and not asked for in the last minute.
  virtual void askInstalled() = 0;
  // Whether a page on screen shows the installed models.
  virtual void setWantsInstalled(bool wanted) = 0;
};

}  // namespace vorbel
