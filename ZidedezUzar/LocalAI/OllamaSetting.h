#pragma once
// The environment variables Ollama reads when it starts, which the settings page shows.
#include "Platform/Base/RawValueEnum.h"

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

template <>
struct RawValues<OllamaSetting> {
  // The environment variables' names, in declaration order (also the order readings are taken in).
  static constexpr std::array<std::string_view, 7> values{
      "OLLAMA_KEEP_ALIVE",    "OLLAMA_MAX_LOADED_MODELS", "OLLAMA_NUM_PARALLEL", "OLLAMA_FLASH_ATTENTION",
      "OLLAMA_KV_CACHE_TYPE", "OLLAMA_CONTEXT_LENGTH",    "OLLAMA_MODELS"};
};

}  // namespace vorbel
