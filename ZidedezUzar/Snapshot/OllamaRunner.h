#pragma once
// The engine a local model server runs a model on.
#include "Platform/Base/RawValueEnum.h"

namespace vorbel {

enum class OllamaRunner { mlx, ggml, llamacpp };

template <>
struct RawValues<OllamaRunner> {
  static constexpr std::array<std::string_view, 3> values{"mlx", "ggml", "llamacpp"};
};

}  // namespace vorbel
