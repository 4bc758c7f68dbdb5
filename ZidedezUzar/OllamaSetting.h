#pragma once
// The environment variables Ollama reads when it starts, which the settings page shows.
#include <array>
#include <optional>
#include <string_view>

namespace vorbel {

enum class OllamaSetting {
  keepAlive,
  maxLoadedModels,
  parallelRequests,
  flashAttention,
  kvCacheType,
  contextLength,
  modelsFolder,
};

// Declaration order, which is also the order in which readings are taken.
inline constexpr std::array<OllamaSetting, 7> allOllamaSettings{
    OllamaSetting::keepAlive,   OllamaSetting::maxLoadedModels, OllamaSetting::parallelRequests,
    OllamaSetting::flashAttention, OllamaSetting::kvCacheType,  OllamaSetting::contextLength,
    OllamaSetting::modelsFolder};

// The environment variable's name.
std::string_view rawValue(OllamaSetting setting);
// Exact, case-sensitive match of a variable name.
std::optional<OllamaSetting> ollamaSettingFromRawValue(std::string_view raw);

}  // namespace vorbel
