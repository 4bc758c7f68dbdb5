#pragma once
// The loopback address a local server is reached on. The Ollama client names this type its
// Host; runner discovery records it with each candidate.
#include "Platform/Base/RawValueEnum.h"

namespace vorbel {

enum class OllamaHost { ipv4, ipv6 };

template <>
struct RawValues<OllamaHost> {
  static constexpr std::array<std::string_view, 2> values{"127.0.0.1", "[::1]"};
};

}  // namespace vorbel
