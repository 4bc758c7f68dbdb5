#pragma once
// When Ollama last answered, and how many models it had loaded then.
#include "Platform/Base/WallTime.h"

namespace vorbel {

struct OllamaLastSeen {
  WallTime at;
  int modelCount = 0;

  bool operator==(const OllamaLastSeen&) const = default;
};

}  // namespace vorbel
