/*
 * Maps settings to environment variable names and back, with the switch in rawValue as the single
 * source for both directions.
 */
#include "ZidedezUzar/OllamaSetting.h"

namespace vorbel {

std::string_view rawValue(OllamaSetting setting) {
  switch (setting) {
    case OllamaSetting::keepAlive: return "OLLAMA_KEEP_ALIVE";
    case OllamaSetting::maxLoadedModels: return "OLLAMA_MAX_LOADED_MODELS";
    case OllamaSetting::parallelRequests: return "OLLAMA_NUM_PARALLEL";
    case OllamaSetting::flashAttention: return "OLLAMA_FLASH_ATTENTION";
    case OllamaSetting::kvCacheType: return "OLLAMA_KV_CACHE_TYPE";
    case OllamaSetting::contextLength: return "OLLAMA_CONTEXT_LENGTH";
    case OllamaSetting::modelsFolder: return "OLLAMA_MODELS";
  }
  // Reached only by a value outside the enumerators.
  return "";
}

std::optional<OllamaSetting> ollamaSettingFromRawValue(std::string_view raw) {
  // Searches by comparing rawValue of each listed setting, so a new setting must also join
  // allOllamaSettings to be found.
  for (OllamaSetting setting : allOllamaSettings) {
    if (rawValue(setting) == raw) return setting;
  }
  return std::nullopt;
}

}  // namespace vorbel
